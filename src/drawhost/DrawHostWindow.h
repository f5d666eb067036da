#pragma once

#include <QWidget>
#include <memory>

#include "host/DrawingHost.h"

class QLabel;
class QListView;

namespace tintwick {

class DrawingCanvas;
class SelectionListModel;

// The drawing host's one window: the canvas with the current document on
// the left, the list of selected shapes beside it.
class DrawHostWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr QSize kDefaultSize{880, 460};

    explicit DrawHostWindow(std::shared_ptr<DrawingHost> host, QWidget* parent = nullptr);
    ~DrawHostWindow() override;

    DrawingCanvas* canvas() const { return canvas_; }
    QListView* selectionPanel() const { return panel_; }

  private:
    std::shared_ptr<DrawingHost> host_;
    DrawingCanvas* canvas_;
    SelectionListModel* model_;
    QLabel* heading_;
    QListView* panel_;
};

}  // namespace tintwick
