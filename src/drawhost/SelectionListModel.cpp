/*
 * Shows the selected shapes of the host's current document as list rows. reload() copies the
 * selected ids, and data() looks the shape up afresh on each call, so texts and swatches follow
 * the host without a copy of the shape. The gatherer's refreshed() signal drives refresh(), which
 * either reloads the rows or reports the changed ones. The document id, the rows and the id-to-row
 * map belong together and are replaced together in reload().
 */
#include "drawhost/SelectionListModel.h"

#include <QGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>

#include "drawhost/DrawingCanvas.h"
#include "drawhost/HostChangeGatherer.h"
#include "drawhost/ShapeText.h"

namespace tintwick {
namespace {

// What a fill swatch shows, as a pixmap-cache key.
QString SwatchKey(const QBrush& brush) {
    // Whatever tells two swatches apart has to be in the key, since equal keys share one pixmap. A
    // solid opaque red gives "tintwick-fill-1-ffff0000"; a gradient adds the color and position of
    // each stop.
    QString key = QStringLiteral("tintwick-fill-%1-%2")
                      .arg(static_cast<int>(brush.style()))
                      .arg(brush.color().rgba(), 8, 16);
    if (const QGradient* gradient = brush.gradient()) {
        for (const QGradientStop& stop : gradient->stops()) {
            key += QStringLiteral("-%1@%2").arg(stop.second.rgba(), 8, 16).arg(stop.first);
        }
    }
    return key;
}

// A small square painted as the canvas paints the shape's fill. Swatches
// that look the same are one pixmap: the list's icon cache keys on the
// pixmap, so a new pixmap for every repaint would fill it with copies.
QPixmap FillSwatch(const Shape& shape) {
    constexpr int kSide = 16;
    const QRectF square(0, 0, kSide, kSide);
    const QBrush brush = DrawingCanvas::fillBrush(shape, square);
    const QString key = SwatchKey(brush);
    QPixmap swatch;
    if (QPixmapCache::find(key, &swatch)) {
        return swatch;
    }
    swatch = QPixmap(kSide, kSide);
    // White is the ground that a transparent brush, or one that paints nothing, lets through.
    swatch.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is put into the cache and returned.
        QPainter painter(&swatch);
        painter.fillRect(square, brush);
        painter.setPen(Qt::gray);
        // A one-pixel pen draws one pixel beyond the width, so the frame is made 15 wide to end on
        // pixel 15.
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
    QPixmapCache::insert(key, swatch);
    return swatch;
}

}  // namespace

SelectionListModel::SelectionListModel(std::shared_ptr<DrawingHost> host,
                                       HostChangeGatherer& changes, QObject* parent)
    : QAbstractListModel(parent), host_(std::move(host)) {
    // No one can be connected to headingChanged() yet, so the owner has to read heading() once for
    // the first text.
    reload();
    connect(&changes, &HostChangeGatherer::refreshed, this, &SelectionListModel::refresh);
}

SelectionListModel::~SelectionListModel() = default;

int SelectionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

const Shape* SelectionListModel::shapeAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return nullptr;
    }
    // Asks for the document the rows came from, not the current one, as the host may have switched
    // before the next refresh. The result is null when the document or the shape is gone, and
    // data() then returns nothing.
    const DrawingDocument* doc = host_->document(document_);
    return doc ? doc->shape(rows_[static_cast<std::size_t>(row)]) : nullptr;
}

QVariant SelectionListModel::data(const QModelIndex& index, int role) const {
    const Shape* shape = shapeAt(index.row());
    if (!shape || index.column() != 0) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return ShapeTitle(*shape) + QStringLiteral(" (") + KindText(shape->kind) +
                   QStringLiteral(")\n") + FillText(shape->fill) + QLatin1Char('\n') +
                   OutlineText(shape->outline);
        case Qt::AccessibleTextRole:
            return ShapeTitle(*shape);
        case Qt::AccessibleDescriptionRole:
        case Qt::ToolTipRole:
            return ShapeSummary(*shape);
        case Qt::DecorationRole:
            return FillSwatch(*shape);
        case kShapeIdRole:
            return QVariant::fromValue<qulonglong>(shape->id);
        default:
            return {};
    }
}

QString SelectionListModel::heading() const {
    if (rows_.empty()) {
        return QStringLiteral("Nothing selected");
    }
    return rows_.size() == 1 ? QStringLiteral("1 shape selected")
                             : QStringLiteral("%1 shapes selected").arg(rows_.size());
}

void SelectionListModel::reload() {
    // All row data changes between begin and end, as views may not keep indexes across a reset.
    // The heading follows last, so its listeners find the new rows.
    beginResetModel();
    const DrawingDocument* doc = host_->currentDocument();
    document_ = doc ? doc->id() : 0;
    rows_ = doc ? doc->selection() : std::vector<ShapeId>{};
    rowOf_.clear();
    rowOf_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rowOf_.emplace(rows_[i], static_cast<int>(i));
    }
    endResetModel();
    emit headingChanged(heading());
}

void SelectionListModel::refresh(const GatheredChanges& changes) {
    if (changes.documentSwitched || changes.selectionChanged) {
        reload();
        return;
    }
    // One range over the changed rows: the view repaints what it shows of
    // it, however many rows changed.
    int first = -1;
    int last = -1;
    for (const ShapeId shape : changes.changedShapes) {
        const auto it = rowOf_.find(shape);
        if (it != rowOf_.end()) {
            // Changed shapes that are not selected have no row and are skipped. With changes in
            // rows 7 and 2 the range becomes 2 to 7, taking in the unchanged rows between; -1
            // means no row so far.
            first = first < 0 ? it->second : std::min(first, it->second);
            last = std::max(last, it->second);
        }
    }
    if (first >= 0) {
        emit dataChanged(index(first), index(last));
    }
}

}  // namespace tintwick
