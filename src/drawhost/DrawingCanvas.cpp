#include "drawhost/DrawingCanvas.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "drawhost/CanvasAccessible.h"

namespace tintwick {
namespace {

constexpr int kMargin = 20;  // free canvas right of and below the last shape
constexpr QSize kMinimumCanvas(480, 360);
constexpr double kFrameGap = 4;  // selection frame outside the shape's bounds
constexpr double kHandle = 6;

// A colour without a screen colour (a press ink) is drawn grey and hatched,
// so that it is plainly not the colour it stands for.
const QColor kNoScreenColor(200, 200, 200);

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
    pen.setWidthF(std::isfinite(outline.width) ? std::clamp(outline.width, 0.0, 1000.0) : 1.0);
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

// A dashed frame with eight handles, drawn black on white so that it shows
// on any fill.
void DrawSelection(QPainter& painter, const Shape& shape) {
    const double gap =
        kFrameGap + (shape.outline.kind == kOutlineNone ? 0 : shape.outline.width / 2);
    const QRectF frame = DrawingCanvas::shapeRect(shape).adjusted(-gap, -gap, gap, gap);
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
            if (x == frame.center().x() && y == frame.center().y()) {
                continue;
            }
            painter.drawRect(QRectF(x - kHandle / 2, y - kHandle / 2, kHandle, kHandle));
        }
    }
}

bool Contains(const Shape& shape, QPointF point) {
    const QRectF rect = DrawingCanvas::shapeRect(shape);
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
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

DrawingCanvas::DrawingCanvas(std::shared_ptr<DrawingHost> host, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      accessibleShapes_(std::make_unique<AccessibleShapes>(this)) {
    CanvasAccessible::installFactory();
    setObjectName(QStringLiteral("canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Drawing"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    listener_ = host_->addListener([this](const HostChange& change) { hostChanged(change); });
}

DrawingCanvas::~DrawingCanvas() {
    host_->removeListener(listener_);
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
    return (extent + QSize(kMargin, kMargin)).expandedTo(kMinimumCanvas);
}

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
    const QRectF dirty = QRectF(event->rect()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    for (const Shape& shape : doc->shapes()) {
        const double reach = shape.outline.kind == kOutlineNone ? 0 : shape.outline.width;
        if (shapeRect(shape).adjusted(-reach, -reach, reach, reach).intersects(dirty)) {
            DrawShape(painter, shape);
        }
    }
    // The frames go above every shape, so that a selected shape behind
    // others still shows where it is.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Shape& shape : doc->shapes()) {
        if (doc->isSelected(shape.id)) {
            DrawSelection(painter, shape);
        }
    }
}

void DrawingCanvas::mousePressEvent(QMouseEvent* event) {
    DrawingDocument* doc = document();
    if (event->button() != Qt::LeftButton || !doc) {
        QWidget::mousePressEvent(event);
        return;
    }
    const ShapeId hit = shapeAt(event->position());
    if (event->modifiers() & Qt::ShiftModifier) {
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
    if (doc && event->matches(QKeySequence::SelectAll)) {
        doc->selectAll();
    } else if (doc && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        doc->clearSelection();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DrawingCanvas::hostChanged(const HostChange& change) {
    using Kind = HostChange::Kind;
    const DrawingDocument* doc = document();
    switch (change.kind) {
        case Kind::VisibilityChanged:
            return;
        case Kind::DocumentClosed:
            accessibleShapes_->forgetDocument(change.document);
            break;
        case Kind::ShapeRemoved:
            accessibleShapes_->forget(change.document, change.shape);
            break;
        default:
            break;
    }
    const bool shown = change.kind == Kind::CurrentDocumentChanged ||
                       change.kind == Kind::DocumentClosed || (doc && change.document == doc->id());
    if (!shown) {
        return;  // a document in the background
    }
    if (change.kind != Kind::SelectionChanged) {
        updateGeometry();  // shapes may have moved or grown
    }
    update();
    if (QAccessible::isActive()) {
        accessibleShapes_->announce(change);
    }
}

}  // namespace tintwick
