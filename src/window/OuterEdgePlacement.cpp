#include "window/OuterEdgePlacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "window/FrameExtents.h"

namespace tintwick {
namespace {

constexpr int kMinPosition = -32768;
constexpr int kMaxPosition = 32767;

// How long showing the window may wait for the window manager to say what
// frame it will get. Window managers answer within a few milliseconds; one
// that does not is not worth a slow start, and the window is corrected once
// it is mapped instead.
constexpr std::chrono::milliseconds kFrameAnswerWait{200};

QPoint LimitedPoint(QPoint point) {
    return {std::clamp(point.x(), kMinPosition, kMaxPosition),
            std::clamp(point.y(), kMinPosition, kMaxPosition)};
}

}  // namespace

QPoint OuterEdgePlacement::Edges::over(QPoint outer) const {
    return {left.value_or(outer.x()), top.value_or(outer.y())};
}

OuterEdgePlacement::OuterEdgePlacement(QWidget& window) : window_(window) {}

int OuterEdgePlacement::ScreenPixels(float twips, float twipsPerPixel) {
    const double pixels = std::round(static_cast<double>(twips) / twipsPerPixel);
    if (std::isnan(pixels)) {
        return 0;
    }
    return static_cast<int>(std::clamp(pixels, double{kMinPosition}, double{kMaxPosition}));
}

int OuterEdgePlacement::toLogicalPixels(int screenPixels) const {
    // The toolkit counts in pixels scaled by the device pixel ratio.
    return qRound(screenPixels / window_.devicePixelRatioF());
}

void OuterEdgePlacement::moveOuterEdges(std::optional<int> left, std::optional<int> top) {
    Edges edges;
    if (left) {
        edges.left = toLogicalPixels(*left);
    }
    if (top) {
        edges.top = toLogicalPixels(*top);
    }
    if (!window_.isVisible()) {
        // Until the window manager has taken the window over the toolkit
        // counts its position without a frame; the frame is sought out when
        // the window is shown. Meanwhile the toolkit holds the corner too, so
        // that without a window manager nothing more is needed. An edge left
        // out keeps the place the window system chooses, so nothing is moved
        // until both are known.
        Edges pending = beforeShow_.value_or(Edges{});
        pending.left = edges.left ? edges.left : pending.left;
        pending.top = edges.top ? edges.top : pending.top;
        beforeShow_ = pending;
        if (pending.complete()) {
            window_.move(pending.over(window_.pos()));
        }
        return;
    }
    afterMap_.reset();  // a newer position wins over a pending correction
    if (const std::optional<FrameExtents> extents = CurrentFrameExtents(window_.winId())) {
        placeClient(edges.over(outerCorner(*extents)), *extents);
    } else {
        window_.move(edges.over(window_.pos()));  // the toolkit's own idea of the frame
    }
}

void OuterEdgePlacement::aboutToShow() {
    if (beforeShow_) {
        const Edges edges = *beforeShow_;
        beforeShow_.reset();
        placeBeforeFirstMap(edges);
    }
}

QPoint OuterEdgePlacement::outerCorner(const FrameExtents& extents) const {
    const QWindow* window = window_.windowHandle();
    const qreal ratio = window != nullptr ? window->devicePixelRatio() : 1.0;
    return window_.geometry().topLeft() -
           QPoint(qRound(extents.left / ratio), qRound(extents.top / ratio));
}

void OuterEdgePlacement::placeBeforeFirstMap(Edges edges) {
    // Asked now, not when the position was set: the layout and decorations
    // that decide the frame are final only at this point.
    const FrameEstimate frame = EstimateFrameExtents(window_.winId(), kFrameAnswerWait);
    if (!edges.complete()) {
        if (frame.status == FrameEstimate::Status::Unavailable) {
            // No window manager to choose: the toolkit's placement for the
            // other edge.
            window_.move(edges.over(window_.pos()));
            if (QWindow* window = window_.windowHandle()) {
                window->setGeometry(window_.geometry());
            }
        } else {
            // The window manager places the window; once it has, the given
            // edge alone is moved.
            correctAfterMap(edges);
        }
        return;
    }
    const QPoint outer = edges.over(window_.pos());
    switch (frame.status) {
        case FrameEstimate::Status::Known:
            placeClient(outer, frame.extents);
            break;
        case FrameEstimate::Status::Later:
            correctAfterMap(edges);
            break;
        case FrameEstimate::Status::Unavailable:
            break;  // placed by move() already
    }
    // The toolkit leaves the placement to the window manager when the
    // position it holds for the native window is unchanged (a corner of 0,0,
    // say); a position asked for must be kept even then.
    if (QWindow* window = window_.windowHandle()) {
        window->setGeometry(window_.geometry());
    }
}

void OuterEdgePlacement::correctAfterMap(Edges edges) {
    afterMap_ = edges;
    if (QWindow* window = window_.windowHandle()) {
        window->installEventFilter(this);
    }
}

bool OuterEdgePlacement::eventFilter(QObject* watched, QEvent* event) {
    // Mapped, so the window manager has placed the window and set the frame
    // extents it could not give in advance; corrected from the event loop,
    // not in the middle of the toolkit's exposure handling.
    if (event->type() == QEvent::Expose && watched == window_.windowHandle()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &OuterEdgePlacement::placeAfterMap, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void OuterEdgePlacement::placeAfterMap() {
    if (!afterMap_) {
        return;
    }
    const Edges edges = *afterMap_;
    afterMap_.reset();
    if (const std::optional<FrameExtents> extents = CurrentFrameExtents(window_.winId())) {
        placeClient(edges.over(outerCorner(*extents)), *extents);
    }
}

void OuterEdgePlacement::placeClient(QPoint outer, const FrameExtents& extents) {
    // The extents are device pixels, the widget's geometry is not.
    const QWindow* window = window_.windowHandle();
    const qreal ratio = window != nullptr ? window->devicePixelRatio() : 1.0;
    const QPoint frame(qRound(extents.left / ratio), qRound(extents.top / ratio));
    window_.setGeometry(QRect(LimitedPoint(outer + frame), window_.size()));
}

}  // namespace tintwick
