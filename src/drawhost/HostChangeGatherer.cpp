/*
 * Gathers the host's change notices into one batch and hands it to the views in a single signal,
 * so that a burst of changes costs one refresh. hostChanged records what concerns the document
 * shown and starts a one-shot timer; refresh sends the batch and times the receivers. That time,
 * plus what addRefreshCost reports afterwards, sets the wait before the next refresh.
 */
#include "drawhost/HostChangeGatherer.h"

#include <algorithm>

namespace tintwick {

HostChangeGatherer::HostChangeGatherer(std::shared_ptr<DrawingHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &HostChangeGatherer::refresh);
    listener_ = host_->addListener([this](const HostChange& change) { hostChanged(change); });
}

HostChangeGatherer::~HostChangeGatherer() {
    host_->removeListener(listener_);
}

void HostChangeGatherer::addRefreshCost(std::chrono::nanoseconds cost) {
    cost_ += cost;
}

void HostChangeGatherer::hostChanged(const HostChange& change) {
    using Kind = HostChange::Kind;
    const DrawingDocument* shown = host_->currentDocument();
    const bool ofShown = shown && change.document == shown->id();
    switch (change.kind) {
        case Kind::CurrentDocumentChanged:
            pending_.documentSwitched = true;
            break;
        case Kind::ShapeAdded:
        case Kind::ShapeRemoved:
            if (!ofShown) {
                return;
            }
            pending_.shapesAddedOrRemoved = true;
            break;
        case Kind::ShapeChanged:
            if (!ofShown) {
                return;
            }
            pending_.changedShapes.insert(change.shape);
            break;
        case Kind::SelectionChanged:
            if (!ofShown) {
                return;
            }
            pending_.selectionChanged = true;
            break;
        case Kind::DocumentOpened:  // followed by CurrentDocumentChanged
        case Kind::DocumentClosed:  // the current one: followed by CurrentDocumentChanged
        case Kind::VisibilityChanged:
            return;
    }
    schedule();
}

void HostChangeGatherer::schedule() {
    // Restarting the timer here would let a steady stream of changes put the refresh off without
    // end.
    if (timer_.isActive()) {
        return;
    }
    using std::chrono::milliseconds;
    // The latest cost may still lack painting not yet reported, so the one before it counts too.
    const auto cost = std::max(lastCost_, cost_);
    const auto gap = std::clamp(std::chrono::duration_cast<milliseconds>(cost * kCostFactor),
                                kMinimumGap, kMaximumGap);
    const auto since =
        milliseconds(sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : gap.count());
    // Time already passed counts: a gap of 100 ms with 30 gone waits 70. The first refresh does
    // not wait.
    timer_.start(std::max(milliseconds(0), gap - since));
}

void HostChangeGatherer::refresh() {
    lastCost_ = cost_;
    QElapsedTimer took;
    took.start();
    // Taken out before the signal, so that changes made by a receiver go into the next batch.
    const GatheredChanges changes = std::move(pending_);
    pending_ = GatheredChanges{};
    if (!changes.empty()) {
        emit refreshed(changes);
    }
    cost_ = std::chrono::nanoseconds(took.nsecsElapsed());
    sinceRefresh_.start();
}

}  // namespace tintwick
