#pragma once

#include <QWidget>
#include <memory>

#include "standin/DrawingHost.h"

class QLabel;
class QListView;

namespace tintwick {

class DrawingCanvas;
class HostChangeGatherer;
class SelectionListModel;

// The drawing host's one window: the canvas with the current document on
// the left, the list of selected shapes beside it, the document's name in
// the title.
class DrawHostWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr QSize kDefaultSize{880, 460};

    explicit DrawHostWindow(std::shared_ptr<DrawingHost> host, QWidget* parent = nullptr);
    ~DrawHostWindow() override;

    DrawingCanvas* canvas() const { return canvas_; }
    QListView* selectionPanel() const { return panel_; }

  protected:
    bool event(QEvent* event) override;

  private:
    void showTitle();

    std::shared_ptr<DrawingHost> host_;
    HostChangeGatherer* changes_;
    DrawingCanvas* canvas_;
    SelectionListModel* model_;
    QLabel* heading_;
    QListView* panel_;
};

}  // namespace tintwick
