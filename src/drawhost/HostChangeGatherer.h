#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <unordered_set>

#include "standin/DrawingHost.h"

namespace tintwick {

// What changed in the host's current document since the views were last
// brought up to date.
struct GatheredChanges {
    // Another document is current, or the current one closed: everything
    // shown is stale.
    bool documentSwitched = false;
    bool shapesAddedOrRemoved = false;
    bool selectionChanged = false;
    // Shapes whose fill, outline, name or bounds changed.
    std::unordered_set<ShapeId> changedShapes;

    bool empty() const {
        return !documentSwitched && !shapesAddedOrRemoved && !selectionChanged &&
               changedShapes.empty();
    }
};

// Gathers the host's changes for the views that show it and hands them over
// in one piece, so that a view is brought up to date once for many changes.
// The automation writes one value per call, each call its own turn of the
// event loop, so refreshing once per turn would still repaint after every
// write: the views are refreshed at most every kMinimumGap, and less often
// while refreshing costs more (the gap is kCostFactor times what the last
// refresh cost, painting included), so that refreshing takes at most a
// tenth of the time however large the document. The first change after a quiet
// spell is shown on the next turn of the event loop.
class HostChangeGatherer : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kMinimumGap{30};
    static constexpr std::chrono::milliseconds kMaximumGap{1000};
    static constexpr int kCostFactor = 9;

    explicit HostChangeGatherer(std::shared_ptr<DrawingHost> host, QObject* parent = nullptr);
    ~HostChangeGatherer() override;

    // What a view spent bringing itself up to date outside refreshed(),
    // such as painting.
    void addRefreshCost(std::chrono::nanoseconds cost);

  signals:
    // The views bring themselves up to date.
    void refreshed(const GatheredChanges& changes);

  private:
    void hostChanged(const HostChange& change);
    void schedule();
    void refresh();

    std::shared_ptr<DrawingHost> host_;
    int listener_ = 0;
    GatheredChanges pending_;
    QTimer timer_;
    QElapsedTimer sinceRefresh_;
    std::chrono::nanoseconds lastCost_{0};
    std::chrono::nanoseconds cost_{0};
};

}  // namespace tintwick
