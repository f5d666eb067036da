#include "libreoffice/OfficeUndoStep.h"

namespace tintwick {

bool OfficeUndoStep::add(Change change) {
    const std::lock_guard lock(mutex_);
    if (undone_) {
        return false;
    }
    changes_.push_back(std::move(change));
    return true;
}

std::vector<OfficeUndoStep::Change> OfficeUndoStep::snapshot() {
    const std::lock_guard lock(mutex_);
    return changes_;
}

// A shape deleted since the Set cannot take its colours back; the others
// still do, so one failure does not stop the rest.
void OfficeUndoStep::undo() {
    {
        const std::lock_guard lock(mutex_);
        undone_ = true;
    }
    const std::vector<Change> changes = snapshot();
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        try {
            change->shape->setPropertyValues(change->names, change->before);
        } catch (const css::uno::Exception&) {
        }
    }
}

void OfficeUndoStep::redo() {
    for (const Change& change : snapshot()) {
        try {
            change.shape->setPropertyValues(change.names, change.after);
        } catch (const css::uno::Exception&) {
        }
    }
}

}  // namespace tintwick
