#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

class QWidget;

namespace tintwick {

struct FrameExtents;

// Places a top-level window by its outer (frame) edges, the way users give a
// position, although the toolkit places the client area of a window the
// window manager has not framed yet.
//
// Edges asked for while the window is hidden are applied when it is shown:
// the window manager is asked in advance for the frame it will give, so that
// the window is mapped at its final place; a manager that answers only once
// the window is mapped gets one correction right after the first map. An
// edge that is not given keeps the place the window system chooses: with a
// window manager the window is placed by it and the given edge alone moved
// right after the first map; without one the toolkit's placement stands.
// Edges asked for while the window is shown move it at once.
//
// Positions are the screen's own pixels, also where the toolkit scales.
class OuterEdgePlacement : public QObject {
    Q_OBJECT

  public:
    explicit OuterEdgePlacement(QWidget& window);

    // A length in twips as the screen pixels a window position can take: X11
    // keeps coordinates in 16 bits, and no desktop reaches further.
    static int ScreenPixels(float twips, float twipsPerPixel);

    void moveOuterEdges(std::optional<int> left, std::optional<int> top);
    // Call just before the window is first shown.
    void aboutToShow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Edges {
        std::optional<int> left;
        std::optional<int> top;
        bool complete() const { return left && top; }
        QPoint over(QPoint outer) const;
    };

    int toLogicalPixels(int screenPixels) const;
    QPoint outerCorner(const FrameExtents& extents) const;
    void placeBeforeFirstMap(Edges edges);
    void correctAfterMap(Edges edges);
    void placeAfterMap();
    void placeClient(QPoint outer, const FrameExtents& extents);

    QWidget& window_;
    // The edges asked for while hidden, applied on showing.
    std::optional<Edges> beforeShow_;
    // The same while the window manager owes the frame extents or its own
    // placement: the window is corrected once it is mapped.
    std::optional<Edges> afterMap_;
};

}  // namespace tintwick
