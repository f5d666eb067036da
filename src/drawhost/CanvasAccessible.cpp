/*
 * Presents the canvas to screen readers as a tree of two levels: the widget, and one child for
 * each shape of the document it shows. Qt gets the canvas object from the factory, which must be
 * installed before it first asks for one. Children come from AccessibleShapes, which makes them on
 * demand and remembers them by document and shape, so that repeated questions reach the same
 * object until it is forgotten. Its announce turns gathered changes into events that tell a reader
 * what to read again.
 */
#include "drawhost/CanvasAccessible.h"

#include <QWindow>

#include "drawhost/DrawingCanvas.h"
#include "drawhost/HostChangeGatherer.h"
#include "drawhost/ShapeText.h"

namespace tintwick {
namespace {

// A shape as a leaf of the tree. It keeps identifiers instead of a Shape pointer because a reader
// may hold on to it after the shape, the document or the canvas is gone. The QPointer turns null
// with the canvas, and shape() then gives null too.
class ShapeAccessible : public QAccessibleInterface {
  public:
    ShapeAccessible(DrawingCanvas* canvas, DocumentId document, ShapeId shape)
        : canvas_(canvas), document_(document), shape_(shape) {}

    DocumentId documentId() const { return document_; }
    ShapeId shapeId() const { return shape_; }

    // Looks the shape up afresh on each call. The document is compared first, so that after a
    // switch an equal shape number in the new document is not taken for this shape.
    const Shape* shape() const {
        if (!canvas_) {
            return nullptr;
        }
        const DrawingDocument* doc = canvas_->document();
        return doc && doc->id() == document_ ? doc->shape(shape_) : nullptr;
    }

    bool isValid() const override { return shape() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return canvas_ ? canvas_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return canvas_ ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        const Shape* s = shape();
        if (!s) {
            return {};
        }
        switch (t) {
            case QAccessible::Name:
                return ShapeTitle(*s);
            case QAccessible::Description: {
                QString kind = KindText(s->kind);
                // Relies on KindText giving at least one character. The finished text reads like
                // "Rectangle. (fill). (outline). Selected.", the last word only for a selected
                // shape.
                kind[0] = kind[0].toUpper();
                const bool selected = canvas_->document()->isSelected(shape_);
                return kind + QStringLiteral(". ") + FillText(s->fill) + QStringLiteral(". ") +
                       OutlineText(s->outline) + QLatin1Char('.') +
                       (selected ? QStringLiteral(" Selected.") : QString());
            }
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const Shape* s = shape();
        if (!s) {
            return {};
        }
        // Rounds outwards to whole pixels: a shape from 10.4 to 20.2 is reported as 10 to 21, so
        // no edge is cut off.
        const QRect local = DrawingCanvas::shapeRect(*s).toAlignedRect();
        return QRect(canvas_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const Shape* s = shape();
        if (!s) {
            // With the shape gone there is nothing to ask about selection or focus, so the other
            // flags keep their defaults.
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.multiSelectable = true;
        state.selected = canvas_->document()->isSelected(shape_);
        state.focusable = true;
        // The canvas widget takes the keyboard focus and marks one of its shapes; a shape counts
        // as focused only when both hold.
        state.focused = canvas_->hasFocus() && canvas_->focusedShape() == shape_;
        state.invisible = !canvas_->isVisible();
        return state;
    }

  private:
    QPointer<DrawingCanvas> canvas_;
    DocumentId document_;
    ShapeId shape_;
};

// Qt passes the class name with its namespace, so renaming or moving DrawingCanvas needs the same
// change here. Null tells Qt that this factory does not handle the object. The widget test guards
// the cast.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("tintwick::DrawingCanvas") && object && object->isWidgetType()) {
        return new CanvasAccessible(static_cast<DrawingCanvas*>(object));
    }
    return nullptr;
}

}  // namespace

CanvasAccessible::CanvasAccessible(DrawingCanvas* canvas)
    : QAccessibleWidget(canvas, QAccessible::Canvas) {}

void CanvasAccessible::installFactory() {
    // The initialiser of a static runs once, so repeated calls do not install the factory again.
    // The comma supplies a value, as installFactory returns none.
    static const bool installed = (QAccessible::installFactory(&Factory), true);
    (void)installed;
}

DrawingCanvas* CanvasAccessible::canvas() const {
    return static_cast<DrawingCanvas*>(widget());
}

int CanvasAccessible::childCount() const {
    const DrawingDocument* doc = canvas()->document();
    return doc ? static_cast<int>(doc->shapes().size()) : 0;
}

// Children are numbered by their place in the document's shape list, so an index may mean another
// shape once shapes come or go.
QAccessibleInterface* CanvasAccessible::child(int index) const {
    const DrawingDocument* doc = canvas()->document();
    if (!doc || index < 0 || static_cast<std::size_t>(index) >= doc->shapes().size()) {
        return nullptr;
    }
    return canvas()->accessibleShapes().get(doc->id(),
                                            doc->shapes()[static_cast<std::size_t>(index)].id);
}

// Gives -1 for an object that is not a shape, for a shape of another document and when no document
// is open.
int CanvasAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* shape = dynamic_cast<const ShapeAccessible*>(child);
    const DrawingDocument* doc = canvas()->document();
    if (!shape || !doc || shape->documentId() != doc->id()) {
        return -1;
    }
    return DrawingCanvas::shapeIndex(*doc, shape->shapeId());
}

// Qt asks in screen coordinates, while shapeAt works in the canvas's own. A shape identifier of 0
// means that nothing was hit.
QAccessibleInterface* CanvasAccessible::childAt(int x, int y) const {
    const DrawingDocument* doc = canvas()->document();
    const ShapeId id = canvas()->shapeAt(canvas()->mapFromGlobal(QPoint(x, y)));
    return doc && id != 0 ? canvas()->accessibleShapes().get(doc->id(), id) : nullptr;
}

QString CanvasAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Description) {
        const DrawingDocument* doc = canvas()->document();
        if (!doc) {
            return QStringLiteral("No document is open.");
        }
        // With 13 shapes and two of them selected this reads "13 shapes, 2 selected."
        return QStringLiteral("%1 shapes, %2 selected.")
            .arg(doc->shapes().size())
            .arg(doc->selectionSize());
    }
    return QAccessibleWidget::text(t);
}

QAccessibleInterface* CanvasAccessible::focusChild() const {
    const DrawingDocument* doc = canvas()->document();
    const ShapeId focused = canvas()->focusedShape();
    // The shape is looked up as well, since the canvas may have no focused shape or one that the
    // document does not hold.
    if (!doc || !canvas()->hasFocus() || !doc->shape(focused)) {
        return nullptr;
    }
    return canvas()->accessibleShapes().get(doc->id(), focused);
}

// The interfaces are registered with Qt, so they are deleted through their Qt identifiers and not
// with delete.
AccessibleShapes::~AccessibleShapes() {
    for (const auto& entry : ids_) {
        QAccessible::deleteAccessibleInterface(entry.second);
    }
}

QAccessibleInterface* AccessibleShapes::get(DocumentId document, ShapeId shape) {
    const auto key = std::make_pair(document, shape);
    const auto it = ids_.find(key);
    if (it != ids_.end()) {
        return QAccessible::accessibleInterface(it->second);
    }
    auto* iface = new ShapeAccessible(canvas_, document, shape);
    // Registering hands the interface to Qt and yields the identifier by which get, forget and
    // announce find it again.
    ids_.emplace(key, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

// Does nothing for a shape that was never asked for, as it has no entry.
void AccessibleShapes::forget(DocumentId document, ShapeId shape) {
    const auto it = ids_.find(std::make_pair(document, shape));
    if (it != ids_.end()) {
        QAccessible::deleteAccessibleInterface(it->second);
        ids_.erase(it);
    }
}

// Entries are sorted by document and then by shape, so those of one document stand together. With
// (1,4), (2,1), (2,3) and (3,1), forgetting document 2 starts at (2,1) and stops at (3,1). erase
// returns the next entry, which keeps the iterator valid.
void AccessibleShapes::forgetDocument(DocumentId document) {
    auto it = ids_.lower_bound(std::make_pair(document, ShapeId{0}));
    while (it != ids_.end() && it->first.first == document) {
        QAccessible::deleteAccessibleInterface(it->second);
        it = ids_.erase(it);
    }
}

void AccessibleShapes::announce(const GatheredChanges& changes) {
    if (changes.documentSwitched || changes.shapesAddedOrRemoved) {
        // Shapes came or went, or another document is shown.
        QAccessibleEvent event(canvas_, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    // A switch of document brings another selection with it, so it is announced even if
    // selectionChanged is not set.
    if (changes.selectionChanged || changes.documentSwitched) {
        QAccessibleEvent event(canvas_, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
    const DrawingDocument* doc = canvas_->document();
    // After a switch the reorder event has already told the reader that the children changed, so
    // no events for single shapes follow.
    if (!doc || changes.documentSwitched) {
        return;
    }
    // Only a shape a screen reader has looked at can be stale there; the
    // others are read fresh when it first asks for them.
    for (const ShapeId shape : changes.changedShapes) {
        // Searches the map directly instead of calling get, which would create an interface for
        // each changed shape.
        const auto it = ids_.find(std::make_pair(doc->id(), shape));
        QAccessibleInterface* iface =
            it == ids_.end() ? nullptr : QAccessible::accessibleInterface(it->second);
        if (iface) {
            for (const QAccessible::Event type :
                 {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
                QAccessibleEvent event(iface, type);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
}

}  // namespace tintwick
