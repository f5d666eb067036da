#include "window/MainWindow.h"

#include <QAction>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QWindow>

#include "automation/UnreachableClassFactory.h"
#include "controls/SeparatorLine.h"
#include "controls/TwipsPerPixel.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeFailureMessage.h"
#include "form/Layouts.h"
#include "form/OnTop.h"
#include "form/OptionsMenu.h"
#include "window/AppIcon.h"
#include "window/BusyCursor.h"
#include "window/EditorBox.h"
#include "window/FittedFontCache.h"
#include "window/MessageBox.h"
#include "window/OuterEdgePlacement.h"
#include "window/SwatchPicker.h"
#include "window/TextFit.h"

namespace tintwick::qt {
namespace {

QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) {
    return text.toStdU16String();
}

// The focus handlers are about the focus moving between the window's own
// controls. Focus also comes and goes when the window is deactivated, a
// pop-up menu opens or a dialog takes over; those must not run them (the
// invalid-hex box would otherwise make the hex box pad itself and re-check).
bool IsMoveBetweenControls(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// The key code the key handler is given: the arrows it steps with by their
// virtual-key numbers, every other key as one code it leaves alone.
std::int16_t KeyCode(int qtKey) {
    constexpr std::int16_t kAnyOtherKey = 255;
    switch (qtKey) {
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Down:
            return kKeyDown;
        default:
            return kAnyOtherKey;
    }
}

std::int16_t MouseButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

std::int16_t ShiftMask(Qt::KeyboardModifiers modifiers) {
    return static_cast<std::int16_t>((modifiers & Qt::ShiftModifier ? 1 : 0) |
                                     (modifiers & Qt::ControlModifier ? 2 : 0) |
                                     (modifiers & Qt::AltModifier ? 4 : 0));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Tintwick"));
    setWindowIcon(AppIcon());
    // A fixed single frame: title, window menu, minimize and close; no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    const TwipsPerPixel factors = ScreenTwipsPerPixel(this);
    twipsPerPixelX_ = factors.x;
    twipsPerPixelY_ = factors.y;

    defaultFactory_ = std::make_unique<UnreachableClassFactory>();
    setClassFactory(*defaultFactory_);

    placement_ = std::make_unique<OuterEdgePlacement>(*this);
    // A font fitted at an earlier start under the same conditions is set
    // before the controls exist: measuring it again, and laying out every
    // control twice, is most of what fitting costs a start.
    const FittedFontCache fontCache(*this, factors);
    const std::optional<QFont> remembered = fontCache.lookup();
    if (remembered && *remembered != font()) {
        setFont(*remembered);
    }
    createControls();
    createMenu();
    setTabOrder();
    if (!remembered) {
        fitFont();
        fontCache.store(font());
    }
    ApplyLayout(1);
}

void MainWindow::setClassFactory(ClassFactory& factory) {
    // A new factory is a new drawing application: nothing of the old one is kept.
    exchange_ = std::make_unique<ColorExchange>(factory, editor_);
}

void MainWindow::exchangeClicked(bool isFill, bool isSet) {
    const ExchangeStatus status =
        BusyCursor::During([&] { return exchange_->ExchangeColor(isFill, isSet); });
    if (!status.ok()) {
        MessageBox::show(this, QStringLiteral(TINTWICK_APP_TITLE),
                         ToQString(ExchangeFailureMessage(isFill, isSet, status.failure(),
                                                          exchange_->lastProgress())),
                         MessageBox::Icon::Warning);
    }
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::createControl(const ControlSpec& spec) {
    switch (spec.kind) {
        case ControlKind::label:
            return new QLabel(this);
        case ControlKind::swatch: {
            auto* swatch = new QLabel(this);
            swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
            swatch->setLineWidth(1);
            swatch->setAutoFillBackground(true);
            return swatch;
        }
        case ControlKind::option:
            return new QRadioButton(this);
        case ControlKind::box: {
            auto* box = new EditorBox(ToQString(spec.initialText), this);
            box->setAlignment(spec.alignRight ? Qt::AlignRight : Qt::AlignLeft);
            // Without a limit of its own, no practical limit on what can be
            // typed or pasted.
            box->setMaxLength(spec.maxLength > 0 ? spec.maxLength : 32767 * 64);
            return box;
        }
        case ControlKind::button: {
            auto* button = new QPushButton(this);
            button->setAutoDefault(false);
            return button;
        }
        case ControlKind::separator:
            return new SeparatorLine(TwipsPerPixel{twipsPerPixelX_, twipsPerPixelY_}, this);
    }
    return nullptr;
}

void MainWindow::createControls() {
    // Created back to front: a later sibling lies in front of an earlier one.
    for (Control which : kBackToFront) {
        const ControlSpec& spec = SpecOf(which);
        QWidget* widget = createControl(spec);
        widget->setObjectName(
            QString::fromLatin1(spec.name.data(), static_cast<qsizetype>(spec.name.size())));
        if (!spec.accessibleName.empty()) {
            widget->setAccessibleName(ToQString(spec.accessibleName));
        }
        controls_[IndexOf(which)] = widget;
    }
    swatch()->installEventFilter(this);
    // Owned by the swatch.
    swatchPicker_ = new SwatchPicker(swatch(), editor_);
    chooseOption(Control::rgbOption);

    for (int i = 0; i < 3; ++i) {
        EditorBox* component = box(kComponentBoxes[i]);
        component->installEventFilter(this);
        connect(component, &QLineEdit::textChanged, this,
                [this, i] { editor_.componentChange(i); });
    }
    box(Control::hexBox)->installEventFilter(this);
    connect(box(Control::hexBox), &QLineEdit::textChanged, this, [this] { editor_.hexChange(); });

    const struct {
        Control button;
        bool isFill;
        bool isSet;
    } exchanges[] = {{Control::getFillButton, kFill, kGet},
                     {Control::getOutlineButton, kOutline, kGet},
                     {Control::setFillButton, kFill, kSet},
                     {Control::setOutlineButton, kOutline, kSet}};
    for (const auto& exchange : exchanges) {
        auto* button = static_cast<QPushButton*>(control(exchange.button));
        button->installEventFilter(this);  // Enter presses it, as Space does
        connect(button, &QPushButton::clicked, this,
                [this, exchange] { exchangeClicked(exchange.isFill, exchange.isSet); });
    }

    // The swatch starts white, in agreement with the boxes.
    setSwatchColor(0xFFFFFF);
}

void MainWindow::createMenu() {
    optionsMenu_ = new QMenu(ToQString(kOptionsMenuTitle), this);
    optionsMenu_->setObjectName(QString::fromLatin1(
        kOptionsMenuName.data(), static_cast<qsizetype>(kOptionsMenuName.size())));
    // Its items are chosen with the left button; other buttons choose nothing.
    optionsMenu_->installEventFilter(this);
    for (const MenuItemSpec& spec : kMenuItems) {
        QAction* item = spec.caption.empty() ? optionsMenu_->addSeparator()
                                             : optionsMenu_->addAction(ToQString(spec.caption));
        item->setObjectName(
            QString::fromLatin1(spec.name.data(), static_cast<qsizetype>(spec.name.size())));
        if (!spec.caption.empty()) {
            item->setCheckable(true);
            item->setChecked(spec.checked);
        }
        if (spec.layout > 0) {
            connect(item, &QAction::triggered, this,
                    [this, index = spec.layout] { ApplyLayout(index); });
        }
        menuItems_[static_cast<std::size_t>(spec.item)] = item;
    }
    QAction* onTopItem = menuItems_[static_cast<std::size_t>(MenuItem::onTop)];
    if (!OnTopAvailable(QGuiApplication::platformName().toStdString())) {
        onTopItem->setChecked(false);
        onTopItem->setEnabled(false);
        onTopItem->setToolTip(ToQString(kOnTopUnavailableReason));
        optionsMenu_->setToolTipsVisible(true);
    }
    connect(onTopItem, &QAction::triggered, this, [this, onTopItem] {
        // Qt has already flipped the check mark of a checkable item; put it
        // back so that the toggle asks the window manager before it changes.
        onTopItem->setChecked(!onTopItem->isChecked());
        ToggleOnTop();
    });
    // From the keyboard the menu opens at the swatch, the place it belongs to.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this] { optionsMenu_->popup(swatch()->mapToGlobal(swatch()->rect().center())); });
    }
}

void MainWindow::setTabOrder() {
    for (std::size_t i = 0; i + 1 < kTabOrder.size(); ++i) {
        QWidget::setTabOrder(control(kTabOrder[i]), control(kTabOrder[i + 1]));
    }
}

EditorBox* MainWindow::box(Control which) const {
    return static_cast<EditorBox*>(control(which));
}

QRadioButton* MainWindow::option(Control which) const {
    return static_cast<QRadioButton*>(control(which));
}

QLabel* MainWindow::swatch() const {
    return static_cast<QLabel*>(control(Control::swatch));
}

SeparatorLine* MainWindow::separatorLine() const {
    return static_cast<SeparatorLine*>(control(Control::separatorLine));
}

void MainWindow::placeTwips(QWidget* widget, float left, float top, float width, float height) {
    widget->setGeometry(TwipsToPixels(left, twipsPerPixelX_), TwipsToPixels(top, twipsPerPixelY_),
                        TwipsToPixels(width, twipsPerPixelX_),
                        TwipsToPixels(height, twipsPerPixelY_));
}

void MainWindow::setClientSizeTwips(float width, float height) {
    setFixedSize(TwipsToPixels(width, twipsPerPixelX_), TwipsToPixels(height, twipsPerPixelY_));
}

void MainWindow::fitFont() {
    // The layouts' sizes were made for a smaller default font than many
    // desktops have; the font is made to fit them, never the other way.
    std::vector<TextNeed> needs;
    for (const TextPlace& place : TextPlaces({twipsPerPixelX_, twipsPerPixelY_})) {
        const PixelRect& own = place.rect;
        needs.push_back(
            {place.caption.empty() ? QString() : ToQString(place.caption),
             TextRoom(*control(place.control), QRect(own.left, own.top, own.width, own.height),
                      place.coveredFrom),
             place.widestCharacters, place.hexDigits});
    }
    const QFont fitted = FittingFont(font(), needs);
    if (fitted != font()) {
        setFont(fitted);
    }
}

void MainWindow::ApplyLayout(std::int16_t index) {
    const Layout& layout = LayoutFor(index);
    setClientSizeTwips(layout.clientWidth, layout.clientHeight);
    for (const ControlPlacement& place : layout.controls) {
        QWidget* widget = control(place.control);
        if (!place.caption.empty()) {
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                label->setText(ToQString(place.caption));
                label->setAccessibleName(label->text());
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                button->setText(ToQString(place.caption));
                if (qobject_cast<QRadioButton*>(button) != nullptr) {
                    button->setAccessibleName(button->text());
                }
            }
        }
        if (place.control == Control::separatorLine) {
            // Place and size as one change, so the separator ends with the
            // layout's values: applied one at a time, the new height of a wide
            // layout would first snap back to a horizontal line's thickness
            // and leave a two-pixel stub instead of the vertical line.
            separatorLine()->setGeometryTwips(place.left, place.top, place.width, place.height);
        } else {
            placeTwips(widget, place.left, place.top, place.width, place.height);
        }
        widget->setVisible(true);
    }
    const std::int16_t checked = EffectiveLayoutIndex(index);
    for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
        if (kMenuItems[i].layout > 0) {
            menuItems_[i]->setChecked(kMenuItems[i].layout == checked);
        }
    }
}

void MainWindow::ToggleOnTop() {
    QAction* item = menuItems_[static_cast<std::size_t>(MenuItem::onTop)];
    if (!item->isEnabled()) {
        return;  // /ontop where nothing can be on top: accepted, no effect
    }
    item->setChecked(ToggledOnTop(item->isChecked(), windowHandle()));
}

void MainWindow::setCaption(std::u16string_view caption) {
    setWindowTitle(ToQString(caption));
}

std::uintptr_t MainWindow::windowHandle() const {
    return static_cast<std::uintptr_t>(winId());
}

void MainWindow::SetOnTop(std::uintptr_t handle) {
    tintwick::SetOnTop(handle);
}

void MainWindow::setLeftTwips(float twips) {
    placement_->moveOuterEdges(OuterEdgePlacement::ScreenPixels(twips, twipsPerPixelX_),
                               std::nullopt);
}

void MainWindow::setTopTwips(float twips) {
    placement_->moveOuterEdges(std::nullopt,
                               OuterEdgePlacement::ScreenPixels(twips, twipsPerPixelY_));
}

void MainWindow::setVisible(bool visible) {
    if (visible && !isVisible()) {
        placement_->aboutToShow();
    }
    QWidget::setVisible(visible);
}

void MainWindow::showUsageMessage(std::u16string_view title, std::u16string_view text) {
    MessageBox::show(nullptr, ToQString(title), ToQString(text), MessageBox::Icon::Information);
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::ShowOptionsMenu(std::int16_t button, std::int16_t /*shift*/, float /*x*/,
                                 float /*y*/) {
    if (button == 2) {
        optionsMenu_->popup(QCursor::pos());
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const int component = componentIndexOf(watched);
    switch (event->type()) {
        case QEvent::FocusIn:
            if (IsMoveBetweenControls(static_cast<QFocusEvent*>(event)->reason())) {
                if (component >= 0) {
                    editor_.componentGotFocus(component);
                } else if (watched == control(Control::hexBox)) {
                    editor_.hexGotFocus();
                }
            }
            break;
        case QEvent::FocusOut:
            if (watched == control(Control::hexBox) &&
                IsMoveBetweenControls(static_cast<QFocusEvent*>(event)->reason())) {
                editor_.hexLostFocus();
            }
            break;
        case QEvent::KeyPress:
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                const auto* key = static_cast<QKeyEvent*>(event);
                const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
                if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                    others == Qt::NoModifier) {
                    button->click();
                    return true;
                }
            }
            if (component >= 0) {
                auto* key = static_cast<QKeyEvent*>(event);
                std::int16_t code = KeyCode(key->key());
                editor_.componentKeyDown(component, code, ShiftMask(key->modifiers()));
                if (code == 0) {
                    return true;  // the handler consumed the key
                }
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == optionsMenu_ &&
                static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
                return true;
            }
            if (watched == swatch()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const QPointF at = mouse->position();
                ShowOptionsMenu(MouseButtonCode(mouse->button()), ShiftMask(mouse->modifiers()),
                                static_cast<float>(at.x() * twipsPerPixelX_),
                                static_cast<float>(at.y() * twipsPerPixelY_));
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

int MainWindow::componentIndexOf(QObject* object) const {
    for (int i = 0; i < 3; ++i) {
        if (control(kComponentBoxes[i]) == object) {
            return i;
        }
    }
    return -1;
}

std::u16string MainWindow::boxText(Control which) const {
    return ToU16(box(which)->text());
}

void MainWindow::writeBoxText(Control which, std::u16string_view text) {
    box(which)->writeText(ToQString(text));
}

void MainWindow::selectBoxText(Control which, int start, int length) {
    box(which)->setSelection(start, length);
}

void MainWindow::setSwatchColor(std::uint32_t colorValue) {
    const QColor color(static_cast<int>(colorValue & 0xFF),
                       static_cast<int>((colorValue >> 8) & 0xFF),
                       static_cast<int>((colorValue >> 16) & 0xFF));
    QPalette palette = swatch()->palette();
    palette.setColor(QPalette::Window, color);
    swatch()->setPalette(palette);
    swatch()->setAccessibleDescription(
        color.name(QColor::HexRgb).toUpper() + swatchPicker_->descriptionNote(color) +
        QStringLiteral(". The right mouse button opens the options."));
}

bool MainWindow::isOptionChosen(Control which) const {
    return option(which)->isChecked();
}

void MainWindow::chooseOption(Control which) {
    // The options are exclusive: the other one is cleared.
    option(which)->setChecked(true);
}

void MainWindow::showInvalidHexMessage(std::u16string_view text) {
    MessageBox::show(this, QStringLiteral(TINTWICK_APP_TITLE), ToQString(text),
                     MessageBox::Icon::None);
}

}  // namespace tintwick::qt
