#include "drawhost/DrawHostWindow.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

#include "drawhost/DrawingCanvas.h"
#include "drawhost/HostChangeGatherer.h"
#include "drawhost/SelectionListModel.h"
#include "drawhost/ShapeText.h"

namespace tintwick {
namespace {

constexpr int kPanelWidth = 270;
const QString kProgramTitle = QStringLiteral("Tintwick Drawing Host");

}  // namespace

DrawHostWindow::DrawHostWindow(std::shared_ptr<DrawingHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)) {
    changes_ = new HostChangeGatherer(host_, this);
    showTitle();
    connect(changes_, &HostChangeGatherer::refreshed, this, [this](const GatheredChanges& changes) {
        if (changes.documentSwitched) {
            showTitle();
        }
    });

    canvas_ = new DrawingCanvas(host_, *changes_);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("canvasScroll"));
    scroll->setWidget(canvas_);
    scroll->setWidgetResizable(true);     // the canvas fills the space, never less than its minimum
    scroll->setFocusPolicy(Qt::NoFocus);  // the canvas inside is the focus stop

    model_ = new SelectionListModel(host_, *changes_, this);
    heading_ = new QLabel(model_->heading());
    heading_->setObjectName(QStringLiteral("selectionHeading"));
    heading_->setTextFormat(Qt::PlainText);
    // Made here with the rest of the panel's widgets, in the order they are laid out.
    panel_ = new QListView;  // NOLINT(cppcoreguidelines-prefer-member-initializer)
    panel_->setObjectName(QStringLiteral("selectionPanel"));
    panel_->setAccessibleName(QStringLiteral("Selected shapes"));
    panel_->setModel(model_);
    panel_->setSelectionMode(QAbstractItemView::NoSelection);
    panel_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is three lines, cut short with an ellipsis where they do not
    // fit (the tooltip holds them whole), so that the view can take one
    // row's size for all and lay out only the rows it shows: a selection of
    // thousands of shapes is listed as fast as a few.
    panel_->setUniformItemSizes(true);
    panel_->setWordWrap(false);
    panel_->setTextElideMode(Qt::ElideRight);
    panel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

bool DrawHostWindow::event(QEvent* event) {
    // Repainting and laying out the window is what the views spend after a
    // refresh: the gatherer waits longer between refreshes when it is dear.
    if (event->type() != QEvent::UpdateRequest && event->type() != QEvent::LayoutRequest) {
        return QWidget::event(event);
    }
    QElapsedTimer took;
    took.start();
    const bool handled = QWidget::event(event);
    changes_->addRefreshCost(std::chrono::nanoseconds(took.nsecsElapsed()));
    return handled;
}

void DrawHostWindow::showTitle() {
    const DrawingDocument* doc = host_->currentDocument();
    QString name = doc ? EmbeddedText(QString::fromStdU16String(doc->name())) : QString();
    if (name.trimmed().isEmpty()) {
        setWindowTitle(kProgramTitle);
        return;
    }
    // "[*]" in a title is the toolkit's mark for unsaved changes; doubled,
    // it shows as itself.
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(name + QStringLiteral(" \u2014 ") + kProgramTitle);
}

}  // namespace tintwick
