#pragma once

#include <QAbstractListModel>
#include <memory>
#include <unordered_map>
#include <vector>

#include "standin/DrawingHost.h"

namespace tintwick {

class HostChangeGatherer;
struct GatheredChanges;

// The selected shapes of the host's current document, one row each in
// document order: the shape's name and kind, then its fill and its outline
// with model names and component values. Follows every change in the host,
// whoever made it, as the gatherer hands the changes over.
class SelectionListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    static constexpr int kShapeIdRole = Qt::UserRole + 1;

    SelectionListModel(std::shared_ptr<DrawingHost> host, HostChangeGatherer& changes,
                       QObject* parent = nullptr);
    ~SelectionListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "3 shapes selected", "Nothing selected", ...
    QString heading() const;

  signals:
    void headingChanged(const QString& heading);

  private:
    void refresh(const GatheredChanges& changes);
    void reload();
    const Shape* shapeAt(int row) const;

    std::shared_ptr<DrawingHost> host_;
    DocumentId document_ = 0;
    std::vector<ShapeId> rows_;
    std::unordered_map<ShapeId, int> rowOf_;
};

}  // namespace tintwick
