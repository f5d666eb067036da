/*
 * Paints the host's current document, turns clicks and keys into changes of its selection, and
 * keeps a focus ring on one shape for the keyboard. The selection lives in the document: the
 * handlers change it there, and the picture follows when the gatherer's refresh arrives. The ring
 * is the canvas's own state, kept as a shape id that is looked up in the document before it is
 * drawn or acted on. Host changes come in by two ways: hostChanged lets go of removed things at
 * once, while refresh repaints later from the gathered changes.
 */
#include "drawhost/DrawingCanvas.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "drawhost/CanvasAccessible.h"
#include "drawhost/HostChangeGatherer.h"

namespace tintwick {
namespace {

constexpr int kMargin = 20;  // free canvas right of and below the last shape
constexpr QSize kMinimumCanvas(480, 360);
constexpr double kFrameGap = 4;  // selection frame outside the shape's bounds
constexpr double kHandle = 6;
constexpr double kFocusGap = 4;  // focus ring outside the selection frame
constexpr double kFocusWidth = 2;

// A colour without a screen colour (a user ink, a mixed colour) is drawn grey
// and hatched, so that it is plainly not the colour it stands for.
const QColor kNoScreenColor(200, 200, 200);

// Empty when ScreenRgb finds no screen colour. The callers choose what to draw instead: a uniform
// fill is hatched, while fountain ends and outlines, which have no pattern here, take the plain
// grey.
std::optional<QColor> ScreenColor(const HostColor& color) {
    if (const std::optional<Rgb> rgb = ScreenRgb(color)) {
        return QColor(rgb->red, rgb->green, rgb->blue);
    }
    return std::nullopt;
}

}  // namespace

QBrush DrawingCanvas::fillBrush(const Shape& shape, const QRectF& rect) {
    const ShapeFill& fill = shape.fill;
    if (fill.kind == kFillUniform) {
        if (const auto color = ScreenColor(fill.color)) {
            return QBrush(*color);
        }
        return QBrush(kNoScreenColor, Qt::DiagCrossPattern);
    }
    if (fill.kind == kFillFountain) {
        // The gradient's points are in the painter's coordinates, so `rect` must be the rectangle
        // that is then painted. It runs along the top edge, so the colour changes from left to
        // right only: between x = 100 and x = 300, the even mix of both ends lies at x = 200.
        QLinearGradient gradient(rect.topLeft(), rect.topRight());
        gradient.setColorAt(0, ScreenColor(fill.fountainStart).value_or(kNoScreenColor));
        gradient.setColorAt(1, ScreenColor(fill.fountainEnd).value_or(kNoScreenColor));
        return QBrush(gradient);
    }
    return Qt::NoBrush;  // no fill, or a kind this host does not draw
}

namespace {

QPen OutlinePen(const Shape& shape) {
    const ShapeOutline& outline = shape.outline;
    if (outline.kind == kOutlineNone) {
        return Qt::NoPen;
    }
    QPen pen(ScreenColor(outline.color).value_or(kNoScreenColor));
    // The test for finite comes first because NaN compares false with both limits and would pass
    // through clamp. A width of -3 becomes 0, which Qt draws as a line one pixel wide, and 5000
    // becomes 1000.
    pen.setWidthF(std::isfinite(outline.width) ? std::clamp(outline.width, 0.0, 1000.0) : 1.0);
    // Qt's default join would bevel the corners of a rectangle with a thick outline.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void DrawShape(QPainter& painter, const Shape& shape) {
    const QRectF rect = DrawingCanvas::shapeRect(shape);
    painter.setBrush(DrawingCanvas::fillBrush(shape, rect));
    painter.setPen(OutlinePen(shape));
    if (shape.kind == ShapeKind::Ellipse) {
        painter.drawEllipse(rect);
    } else {
        painter.drawRect(rect);
    }
}

// The selection frame's rectangle: just outside the shape's outline.
QRectF FrameRect(const Shape& shape) {
    // The pen is centred on the shape's edge, so half its width lies outside the bounds. An
    // outline 10 wide gives a gap of 4 + 5 = 9, and bounds from 100 to 200 get a frame from 91 to
    // 209.
    const double gap =
        kFrameGap + (shape.outline.kind == kOutlineNone ? 0 : shape.outline.width / 2);
    return DrawingCanvas::shapeRect(shape).adjusted(-gap, -gap, gap, gap);
}

// A dashed frame with eight handles, drawn black on white so that it shows
// on any fill.
void DrawSelection(QPainter& painter, const Shape& shape) {
    const QRectF frame = FrameRect(shape);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame);
    QPen dashes(Qt::black, 1, Qt::DashLine);
    painter.setPen(dashes);
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    const double xs[] = {frame.left(), frame.center().x(), frame.right()};
    const double ys[] = {frame.top(), frame.center().y(), frame.bottom()};
    for (double x : xs) {
        for (double y : ys) {
            // Three positions each way make nine; leaving out the centre leaves the eight handles.
            // Comparing doubles for equality works because both sides come from the same call on
            // the same frame.
            if (x == frame.center().x() && y == frame.center().y()) {
                continue;
            }
            painter.drawRect(QRectF(x - kHandle / 2, y - kHandle / 2, kHandle, kHandle));
        }
    }
}

bool Contains(const Shape& shape, QPointF point) {
    const QRectF rect = DrawingCanvas::shapeRect(shape);
    // This also guards the divisions below: a QRectF with no width or no height contains no point,
    // so neither radius can be zero there.
    if (!rect.contains(point)) {
        return false;
    }
    if (shape.kind == ShapeKind::Rectangle) {
        return true;
    }
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    const double dx = (point.x() - rect.center().x()) / rx;
    const double dy = (point.y() - rect.center().y()) / ry;
    // Divided by its radii, the ellipse becomes a circle of radius 1. In an ellipse 200 wide and
    // 100 high, a point 80 right of and 40 below the centre gives 0.64 + 0.64 = 1.28: within the
    // bounds, but not a hit.
    return dx * dx + dy * dy <= 1.0;
}

// The keyboard's focus ring: a solid band in the highlight colour outside
// the selection frame, so that it reads apart from the frame.
void DrawFocusRing(QPainter& painter, const Shape& shape, const QColor& color) {
    // This comes to 6 pixels outside the frame. The band, 2 wide, covers 5 to 7 and so stays clear
    // of the handles, whose squares reach 3 pixels out.
    const double gap = kFocusGap + kFrameGap / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, kFocusWidth));
    painter.drawRect(FrameRect(shape).adjusted(-gap, -gap, gap, gap));
}

}  // namespace

DrawingCanvas::DrawingCanvas(std::shared_ptr<DrawingHost> host, HostChangeGatherer& changes,
                             QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      accessibleShapes_(std::make_unique<AccessibleShapes>(this)) {
    // Must come before setAccessibleName, which can already make Qt look up the interface of this
    // widget.
    CanvasAccessible::installFactory();
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Drawing"));
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole of
    // the event's rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    listener_ = host_->addListener([this](const HostChange& change) { hostChanged(change); });
    connect(&changes, &HostChangeGatherer::refreshed, this, &DrawingCanvas::refresh);
}

DrawingCanvas::~DrawingCanvas() {
    // The host is shared and can outlive the canvas, while the listener holds a bare pointer to
    // the canvas and uses accessibleShapes_. It must be gone before the members are destroyed.
    host_->removeListener(listener_);
}

int DrawingCanvas::shapeIndex(const DrawingDocument& doc, ShapeId shape) {
    const auto& shapes = doc.shapes();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].id == shape) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QRectF DrawingCanvas::shapeRect(const Shape& shape) {
    const ShapeBounds& b = shape.bounds;
    return QRectF(b.left, b.top, b.width, b.height);
}

ShapeId DrawingCanvas::shapeAt(QPointF point) const {
    const DrawingDocument* doc = document();
    if (!doc) {
        return 0;
    }
    const auto& shapes = doc->shapes();
    // Later shapes are painted over earlier ones, so going backwards meets the topmost hit first.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        if (Contains(*it, point)) {
            return it->id;
        }
    }
    return 0;
}

QSize DrawingCanvas::sizeHint() const {
    QSize extent(0, 0);
    if (const DrawingDocument* doc = document()) {
        for (const Shape& shape : doc->shapes()) {
            const QRectF r = shapeRect(shape);
            extent = extent.expandedTo(QSize(static_cast<int>(std::ceil(r.right())),
                                             static_cast<int>(std::ceil(r.bottom()))));
        }
    }
    // Shapes reaching to x = 700.2 and y = 300 round up to 701 by 300, become 721 by 320 with the
    // margin, and end as 721 by 360 because of the minimum.
    return (extent + QSize(kMargin, kMargin)).expandedTo(kMinimumCanvas);
}

// A scroll area that resizes its widget keeps to this minimum, so a drawing larger than the
// viewport gets scroll bars instead of being cut off.
QSize DrawingCanvas::minimumSizeHint() const {
    return sizeHint();
}

void DrawingCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    const DrawingDocument* doc = document();
    if (!doc) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No document is open"));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Handles reach outside the frame rectangle tested below. Without the extra margin, a frame
    // just beyond the repainted area would be skipped and the part of its handles inside that area
    // would stay blank.
    const QRectF dirty = QRectF(event->rect()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    for (const Shape& shape : doc->shapes()) {
        const double reach = shape.outline.kind == kOutlineNone ? 0 : shape.outline.width;
        if (shapeRect(shape).adjusted(-reach, -reach, reach, reach).intersects(dirty)) {
            DrawShape(painter, shape);
        }
    }
    // The frames go above every shape, so that a selected shape behind
    // others still shows where it is. Of frames in the same place only the
    // last shows, so only that one is drawn: a selection of shapes stacked on
    // each other costs one frame.
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<const Shape*> framed;
    std::map<std::array<double, 4>, std::size_t> lastAt;
    for (const Shape& shape : doc->shapes()) {
        if (doc->isSelected(shape.id) && FrameRect(shape).intersects(dirty)) {
            const QRectF frame = FrameRect(shape);
            // A later shape with the same frame overwrites the index. Selected shapes with frames
            // A, B, A leave A at 2 and B at 1, so the loop below draws entries 1 and 2 and skips
            // 0.
            lastAt[{frame.left(), frame.top(), frame.width(), frame.height()}] = framed.size();
            framed.push_back(&shape);
        }
    }
    for (std::size_t i = 0; i < framed.size(); ++i) {
        const QRectF frame = FrameRect(*framed[i]);
        if (lastAt[{frame.left(), frame.top(), frame.width(), frame.height()}] == i) {
            DrawSelection(painter, *framed[i]);
        }
    }
    if (const Shape* focused = hasFocus() ? doc->shape(focused_) : nullptr) {
        DrawFocusRing(painter, *focused, palette().color(QPalette::Highlight));
    }
}

void DrawingCanvas::mousePressEvent(QMouseEvent* event) {
    DrawingDocument* doc = document();
    if (event->button() != Qt::LeftButton || !doc) {
        QWidget::mousePressEvent(event);
        return;
    }
    const ShapeId hit = shapeAt(event->position());
    // A click on empty canvas passes 0 and empties the ring. There is no scrolling, since the view
    // would jump under the pointer.
    setFocusedShape(hit, false);  // the keyboard goes on from the shape clicked
    if (event->modifiers() & Qt::ShiftModifier) {
        // The result of removeFromSelection makes this a toggle: only when it is false is the
        // shape added. Shift+click on empty canvas leaves the selection as it is.
        if (hit != 0 && !doc->removeFromSelection(hit)) {
            doc->addToSelection(hit);
        }
    } else if (hit != 0) {
        const ShapeId only[] = {hit};
        doc->setSelection(only);
    } else {
        doc->clearSelection();
    }
    event->accept();
}

void DrawingCanvas::keyPressEvent(QKeyEvent* event) {
    DrawingDocument* doc = document();
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~Qt::KeypadModifier;  // arrows on the keypad move as well
    // Space needs a shape in the ring. The arrow keys do not: with an empty ring, moveFocus starts
    // from one end.
    const Shape* focused = doc ? doc->shape(focused_) : nullptr;
    if (doc && event->matches(QKeySequence::SelectAll)) {
        doc->selectAll();
    } else if (doc && event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        doc->clearSelection();
    } else if (focused && event->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
        const ShapeId only[] = {focused_};
        doc->setSelection(only);
    } else if (focused && event->key() == Qt::Key_Space && modifiers == Qt::ShiftModifier) {
        if (!doc->removeFromSelection(focused_)) {
            doc->addToSelection(focused_);
        }
    } else if (doc && modifiers == Qt::NoModifier &&
               (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)) {
        // The result is not needed: at the last shape the ring stays where it is, and the key is
        // still accepted, so it does not go on to the parent widget.
        moveFocus(1);
    } else if (doc && modifiers == Qt::NoModifier &&
               (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)) {
        // As above, the key is used up even at the first shape.
        moveFocus(-1);
    } else if (doc && !doc->shapes().empty() && modifiers == Qt::NoModifier &&
               (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        // front() and back() need at least one shape, hence the test for an empty document above.
        setFocusedShape(event->key() == Qt::Key_Home ? doc->shapes().front().id
                                                     : doc->shapes().back().id);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool DrawingCanvas::moveFocus(int step) {
    const DrawingDocument* doc = document();
    if (!doc || doc->shapes().empty()) {
        return false;
    }
    const auto count = static_cast<int>(doc->shapes().size());
    const int at = shapeIndex(*doc, focused_);
    // With five shapes and an empty ring, a step of 1 gives 0 and a step of -1 gives 4. From index
    // 4, a step of 1 gives 5, which is refused below and leaves the ring unchanged.
    const int next = at < 0 ? (step > 0 ? 0 : count - 1) : at + step;
    if (next < 0 || next >= count) {
        return false;
    }
    setFocusedShape(doc->shapes()[static_cast<std::size_t>(next)].id);
    return true;
}

void DrawingCanvas::setFocusedShape(ShapeId shape, bool reveal) {
    if (shape == focused_) {
        return;
    }
    focused_ = shape;
    update();
    const DrawingDocument* doc = document();
    const Shape* focused = doc ? doc->shape(focused_) : nullptr;
    if (!focused) {
        return;
    }
    // Inside a scroll area, scroll the ring into sight.
    QWidget* viewport = parentWidget();
    // The widget in a scroll area is a child of the viewport, and the viewport is a child of the
    // area, hence two steps up. Under other parents the cast gives null and nothing scrolls.
    auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
    if (reveal && area) {
        const QRect ring = FrameRect(*focused).toAlignedRect();
        // ensureVisible takes a point and the margins around it. A frame of 100 by 60 asks for 70
        // and 50 pixels about its centre, which leaves room for the ring outside the frame.
        area->ensureVisible(ring.center().x(), ring.center().y(), ring.width() / 2 + kMargin,
                            ring.height() / 2 + kMargin);
    }
    // Without the focus there is nothing to announce yet; focusInEvent does it when the focus
    // comes.
    if (hasFocus()) {
        announceFocus();
    }
}

void DrawingCanvas::announceFocus() {
    const DrawingDocument* doc = document();
    // The call from focusInEvent is queued, so the document or the shape can be gone by the time
    // this runs.
    if (!QAccessible::isActive() || !doc || !doc->shape(focused_)) {
        return;
    }
    QAccessibleEvent event(accessibleShapes_->get(doc->id(), focused_), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void DrawingCanvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The ring is emptied first so that moveFocus starts from the end where the user comes in: the
    // first shape for Tab, the last for Shift+Tab. For other reasons, such as a click or the
    // window becoming active again, the ring stays where it was.
    if (event->reason() == Qt::TabFocusReason) {
        focused_ = 0;
        moveFocus(1);
    } else if (event->reason() == Qt::BacktabFocusReason) {
        focused_ = 0;
        moveFocus(-1);
    }
    update();
    // After the toolkit has told a screen reader that the canvas has the
    // focus, tell it which shape within.
    QMetaObject::invokeMethod(this, &DrawingCanvas::announceFocus, Qt::QueuedConnection);
}

void DrawingCanvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool DrawingCanvas::focusNextPrevChild(bool next) {
    // Tab walks the shapes first, then leaves the canvas as usual.
    if (moveFocus(next ? 1 : -1)) {
        // True tells Qt that the focus stays in this widget. With three shapes, Tab enters on the
        // first, two more presses reach the last, and the next one leaves the canvas.
        return true;
    }
    setFocusedShape(0);
    return QWidget::focusNextPrevChild(next);
}

void DrawingCanvas::hostChanged(const HostChange& change) {
    // The screen reader's interfaces and the ring let go of what is gone at
    // once; repainting waits for the gatherer.
    using Kind = HostChange::Kind;
    switch (change.kind) {
        case Kind::DocumentClosed:
            accessibleShapes_->forgetDocument(change.document);
            break;
        case Kind::CurrentDocumentChanged:
            // Shapes are told apart by document and id together, but the ring holds the id alone,
            // so it cannot be carried over to another document.
            focused_ = 0;
            break;
        case Kind::ShapeRemoved:
            accessibleShapes_->forget(change.document, change.shape);
            // A shape can also be removed from a document that is not shown, which must not empty
            // the ring of the one that is.
            if (change.shape == focused_ && document() && document()->id() == change.document) {
                focused_ = 0;
            }
            break;
        default:
            break;
    }
}

void DrawingCanvas::refresh(const GatheredChanges& changes) {
    if (changes.documentSwitched || changes.shapesAddedOrRemoved ||
        !changes.changedShapes.empty()) {
        // Makes the layout ask for the size hints again. A change of selection alone leaves them
        // as they are and needs only the repaint.
        updateGeometry();  // shapes may have moved or grown
    }
    update();
    if (QAccessible::isActive()) {
        accessibleShapes_->announce(changes);
    }
}

}  // namespace tintwick
