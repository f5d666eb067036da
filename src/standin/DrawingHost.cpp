/*
 * Owns the open documents in the order they were opened and passes their changes, along with its
 * own, to the listeners. Each document reports through a notifier that leads to notify(), so one
 * listener hears of them all. Document ids start at 1, which leaves 0 free to mean that none is
 * current.
 */
#include "standin/DrawingHost.h"

#include <algorithm>
#include <utility>

namespace tintwick {

DrawingDocument& DrawingHost::newDocument(std::u16string name) {
    const DocumentId id = nextDocumentId_++;
    // Capturing `this` holds because the host can be neither copied nor moved and owns the
    // document that keeps the notifier.
    documents_.push_back(std::make_unique<DrawingDocument>(
        id, std::move(name), [this](const HostChange& change) { notify(change); }));
    current_ = id;
    notify({HostChange::Kind::DocumentOpened, id, 0});
    notify({HostChange::Kind::CurrentDocumentChanged, id, 0});
    return *documents_.back();
}

bool DrawingHost::closeDocument(DocumentId id) {
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [id](const auto& doc) { return doc->id() == id; });
    if (it == documents_.end()) {
        return false;
    }
    documents_.erase(it);
    // If this was the current document, current_ still has its id during this call, and
    // currentDocument() gives null.
    notify({HostChange::Kind::DocumentClosed, id, 0});
    if (current_ == id) {
        // With 1, 2 and 3 open, closing a current 3 makes 2 current; closing the last one leaves
        // 0.
        current_ = documents_.empty() ? 0 : documents_.back()->id();
        notify({HostChange::Kind::CurrentDocumentChanged, current_, 0});
    }
    return true;
}

bool DrawingHost::setCurrentDocument(DocumentId id) {
    if (!document(id)) {
        return false;
    }
    if (current_ != id) {
        current_ = id;
        notify({HostChange::Kind::CurrentDocumentChanged, id, 0});
    }
    return true;
}

DrawingDocument* DrawingHost::currentDocument() {
    return current_ == 0 ? nullptr : document(current_);
}

DrawingDocument* DrawingHost::document(DocumentId id) {
    for (const auto& doc : documents_) {
        if (doc->id() == id) {
            return doc.get();
        }
    }
    return nullptr;
}

std::vector<DocumentId> DrawingHost::documentIds() const {
    std::vector<DocumentId> ids;
    for (const auto& doc : documents_) {
        ids.push_back(doc->id());
    }
    return ids;
}

void DrawingHost::setVisible(bool visible) {
    if (visible_ != visible) {
        visible_ = visible;
        notify({HostChange::Kind::VisibilityChanged, 0, 0});
    }
}

int DrawingHost::addListener(Listener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void DrawingHost::removeListener(int token) {
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void DrawingHost::notify(const HostChange& change) {
    if (listeners_.empty()) {
        return;
    }
    // A listener may add or remove listeners while it runs.
    const auto listeners = listeners_;
    // Going through the copy, a listener removed during this round is still called in it, and one
    // added waits for the next change.
    for (const auto& entry : listeners) {
        entry.second(change);
    }
}

}  // namespace tintwick
