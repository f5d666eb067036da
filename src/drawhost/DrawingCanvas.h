#pragma once

#include <QBrush>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <memory>

#include "standin/DrawingHost.h"

namespace tintwick {

class AccessibleShapes;
class HostChangeGatherer;
struct GatheredChanges;

// Shows the host's current document and lets the user select its shapes:
// a click selects the topmost shape under the pointer (none on empty
// canvas), Shift+click adds or removes one, Ctrl+A selects all, Escape
// selects none. From the keyboard, Tab and Shift+Tab or the arrow keys move
// a focus ring over the shapes in document order (Tab leaves the canvas
// after the last shape), Space selects the shape in the ring alone and
// Shift+Space adds or removes it. Document units are pixels, origin top
// left, so a shape's place on the canvas is the one its bounds give.
// Whatever changes in the host, by the user or by the automation, is
// repainted when the gatherer hands the changes over.
class DrawingCanvas : public QWidget {
    Q_OBJECT

  public:
    DrawingCanvas(std::shared_ptr<DrawingHost> host, HostChangeGatherer& changes,
                  QWidget* parent = nullptr);
    ~DrawingCanvas() override;

    DrawingHost& host() const { return *host_; }
    // The document shown: the host's current one, or null.
    DrawingDocument* document() const { return host_->currentDocument(); }

    // The topmost shape whose outline contains the point (in canvas pixels),
    // or 0.
    ShapeId shapeAt(QPointF point) const;
    // A shape's position in document order, or -1.
    static int shapeIndex(const DrawingDocument& doc, ShapeId shape);
    // Where a shape is drawn, in canvas pixels.
    static QRectF shapeRect(const Shape& shape);
    // How a shape's fill is painted into `rect`.
    static QBrush fillBrush(const Shape& shape, const QRectF& rect);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The shape in the focus ring, or 0. The ring shows while the canvas
    // has the focus.
    ShapeId focusedShape() const { return focused_; }

    // The screen reader's view of the shapes (see CanvasAccessible).
    AccessibleShapes& accessibleShapes() const { return *accessibleShapes_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void hostChanged(const HostChange& change);
    void refresh(const GatheredChanges& changes);
    // Puts the ring on the shape `step` places after (or before) the one in
    // it, or on the first (last) shape when the ring is empty; false when
    // there is no such shape.
    bool moveFocus(int step);
    // `reveal` scrolls the ring into sight, as keyboard moves do.
    void setFocusedShape(ShapeId shape, bool reveal = true);
    void announceFocus();

    std::shared_ptr<DrawingHost> host_;
    int listener_ = 0;
    ShapeId focused_ = 0;
    std::unique_ptr<AccessibleShapes> accessibleShapes_;
};

}  // namespace tintwick
