#include "drawhost/DrawHostWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

#include "drawhost/DrawingCanvas.h"
#include "drawhost/SelectionListModel.h"

namespace tintwick {
namespace {

constexpr int kPanelWidth = 270;

}  // namespace

DrawHostWindow::DrawHostWindow(std::shared_ptr<DrawingHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)) {
    setWindowTitle(QStringLiteral("Tintwick Drawing Host"));

    canvas_ = new DrawingCanvas(host_);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("canvasScroll"));
    scroll->setWidget(canvas_);
    scroll->setWidgetResizable(true);  // the canvas fills the space, never less than its minimum

    model_ = new SelectionListModel(host_, this);
    heading_ = new QLabel(model_->heading());
    heading_->setObjectName(QStringLiteral("selectionHeading"));
    heading_->setTextFormat(Qt::PlainText);
    panel_ = new QListView;
    panel_->setObjectName(QStringLiteral("selectionPanel"));
    panel_->setAccessibleName(QStringLiteral("Selected shapes"));
    panel_->setModel(model_);
    panel_->setSelectionMode(QAbstractItemView::NoSelection);
    panel_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panel_->setWordWrap(true);
    panel_->setTextElideMode(Qt::ElideNone);
    panel_->setSpacing(2);
    heading_->setBuddy(panel_);
    connect(model_, &SelectionListModel::headingChanged, heading_, &QLabel::setText);

    auto* side = new QVBoxLayout;
    side->addWidget(heading_);
    side->addWidget(panel_, 1);
    auto* sideWidget = new QWidget;
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(kPanelWidth);
    side->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(sideWidget);

    resize(kDefaultSize);
    canvas_->setFocus();
}

DrawHostWindow::~DrawHostWindow() = default;

}  // namespace tintwick
