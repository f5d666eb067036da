#include "drawhost/SelectionListModel.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "drawhost/DrawingCanvas.h"
#include "drawhost/HostChangeGatherer.h"
#include "drawhost/ShapeText.h"

namespace tintwick {
namespace {

// A small square painted as the canvas paints the shape's fill.
QPixmap FillSwatch(const Shape& shape) {
    constexpr int kSide = 16;
    QPixmap swatch(kSide, kSide);
    swatch.fill(Qt::white);
    QPainter painter(&swatch);
    const QRectF square(0, 0, kSide, kSide);
    painter.fillRect(square, DrawingCanvas::fillBrush(shape, square));
    painter.setPen(Qt::gray);
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    return swatch;
}

}  // namespace

SelectionListModel::SelectionListModel(std::shared_ptr<DrawingHost> host,
                                       HostChangeGatherer& changes, QObject* parent)
    : QAbstractListModel(parent), host_(std::move(host)) {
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
            first = first < 0 ? it->second : std::min(first, it->second);
            last = std::max(last, it->second);
        }
    }
    if (first >= 0) {
        emit dataChanged(index(first), index(last));
    }
}

}  // namespace tintwick
