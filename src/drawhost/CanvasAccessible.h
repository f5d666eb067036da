#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <map>
#include <utility>

#include "standin/DrawingHost.h"

namespace tintwick {

class DrawingCanvas;
struct GatheredChanges;

// Screen readers see the canvas as a container with one child per shape, in
// document order (back to front): its name, a description of its kind, fill
// and outline, its place on screen, whether it is selected and whether it
// is in the keyboard's focus ring.
class CanvasAccessible : public QAccessibleWidget {
  public:
    explicit CanvasAccessible(DrawingCanvas* canvas);

    // Makes Qt use this interface for every DrawingCanvas; idempotent.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    // The shape in the focus ring.
    QAccessibleInterface* focusChild() const override;

  private:
    DrawingCanvas* canvas() const;
};

// The shape interfaces of one canvas. They are not tied to a QObject, so Qt
// does not delete them by itself: they live until their shape or document
// goes, or the canvas does.
class AccessibleShapes {
  public:
    explicit AccessibleShapes(DrawingCanvas* canvas) : canvas_(canvas) {}
    AccessibleShapes(const AccessibleShapes&) = delete;
    AccessibleShapes& operator=(const AccessibleShapes&) = delete;
    ~AccessibleShapes();

    QAccessibleInterface* get(DocumentId document, ShapeId shape);
    void forget(DocumentId document, ShapeId shape);
    void forgetDocument(DocumentId document);
    // Tells an active screen reader what the changes did to the canvas.
    void announce(const GatheredChanges& changes);

  private:
    DrawingCanvas* canvas_;
    std::map<std::pair<DocumentId, ShapeId>, QAccessible::Id> ids_;
};

}  // namespace tintwick
