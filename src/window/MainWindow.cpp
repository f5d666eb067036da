#include "window/MainWindow.h"

#include <QAction>
#include <QFocusEvent>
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
#include "window/AppIcon.h"
#include "window/BusyCursor.h"
#include "window/EditorBox.h"
#include "window/Layouts.h"
#include "window/MessageBox.h"
#include "window/OnTop.h"
#include "window/OuterEdgePlacement.h"
#include "window/SwatchPicker.h"
#include "window/TextFit.h"

namespace tintwick {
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
    createControls();
    createMenu();
    setTabOrder();
    fitFont();
    ApplyLayout(1);
}

void MainWindow::setClassFactory(ClassFactory& factory) {
    // A new factory is a new drawing application: nothing of the old one is kept.
    exchange_ = std::make_unique<ColorExchange>(factory, editor_);
}

void MainWindow::exchangeClicked(bool isFill, bool isSet) {
    const HostStatus status =
        BusyCursor::During([&] { return exchange_->ExchangeColor(isFill, isSet); });
    if (!status.ok()) {
        MessageBox::show(this, QStringLiteral(TINTWICK_APP_TITLE),
                         ToQString(ExchangeFailureMessage(isFill, isSet, status.failure(),
                                                          exchange_->lastProgress())),
                         MessageBox::Icon::Warning);
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
    // Created back to front: a later sibling lies in front of an earlier one.
    setRowLabel_ = new QLabel(this);
    setRowLabel_->setObjectName(QStringLiteral("setRowLabel"));
    getRowLabel_ = new QLabel(this);
    getRowLabel_->setObjectName(QStringLiteral("getRowLabel"));

    swatch_ = new QLabel(this);
    swatch_->setObjectName(QStringLiteral("swatch"));
    swatch_->setAccessibleName(QStringLiteral("Swatch"));
    swatch_->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch_->setLineWidth(1);
    swatch_->setAutoFillBackground(true);
    swatch_->installEventFilter(this);
    // Owned by the swatch.
    swatchPicker_ = new SwatchPicker(swatch_, editor_);

    rgbOption_ = new QRadioButton(this);
    rgbOption_->setObjectName(QStringLiteral("rgbOption"));
    rgbOption_->setChecked(true);
    hexOption_ = new QRadioButton(this);
    hexOption_->setObjectName(QStringLiteral("hexOption"));

    static constexpr const char* kComponentNames[3] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new EditorBox(QStringLiteral("255"), this);
        box->setObjectName(QStringLiteral("componentBox%1").arg(i));
        box->setAccessibleName(QString::fromLatin1(kComponentNames[i]));
        box->setAlignment(Qt::AlignRight);
        box->setMaxLength(3);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, i] { editor_.componentChange(i); });
        componentBoxes_[i] = box;
    }

    hexBox_ = new EditorBox(QStringLiteral("FFFFFF"), this);
    hexBox_->setObjectName(QStringLiteral("hexBox"));
    hexBox_->setAccessibleName(QStringLiteral("Hexadecimal"));
    hexBox_->setAlignment(Qt::AlignLeft);
    hexBox_->setMaxLength(32767 * 64);  // no practical limit on what can be typed or pasted
    hexBox_->installEventFilter(this);
    connect(hexBox_, &QLineEdit::textChanged, this, [this] { editor_.hexChange(); });

    auto makeButton = [this](const char* name, const char* accessibleName) {
        QPushButton* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(QString::fromLatin1(accessibleName));
        button->setAutoDefault(false);
        button->installEventFilter(this);  // Enter presses it, as Space does
        return button;
    };
    setFillButton_ = makeButton("setFillButton", "Set fill color");
    setOutlineButton_ = makeButton("setOutlineButton", "Set outline color");
    getFillButton_ = makeButton("getFillButton", "Get fill color");
    getOutlineButton_ = makeButton("getOutlineButton", "Get outline color");
    connect(getFillButton_, &QPushButton::clicked, this, [this] { exchangeClicked(kFill, kGet); });
    connect(getOutlineButton_, &QPushButton::clicked, this,
            [this] { exchangeClicked(kOutline, kGet); });
    connect(setFillButton_, &QPushButton::clicked, this, [this] { exchangeClicked(kFill, kSet); });
    connect(setOutlineButton_, &QPushButton::clicked, this,
            [this] { exchangeClicked(kOutline, kSet); });

    separatorLine_ = new SeparatorLine(TwipsPerPixel{twipsPerPixelX_, twipsPerPixelY_}, this);
    separatorLine_->setObjectName(QStringLiteral("separatorLine"));

    // The swatch starts white, in agreement with the boxes.
    setSwatchColor(0xFFFFFF);
}

void MainWindow::createMenu() {
    optionsMenu_ = new QMenu(QStringLiteral("Options"), this);
    optionsMenu_->setObjectName(QStringLiteral("optionsMenu"));
    // Its items are chosen with the left button; other buttons choose nothing.
    optionsMenu_->installEventFilter(this);
    onTopItem_ = optionsMenu_->addAction(QStringLiteral("Always on Top"));
    onTopItem_->setObjectName(QStringLiteral("onTopItem"));
    onTopItem_->setCheckable(true);
    onTopItem_->setChecked(true);
    connect(onTopItem_, &QAction::triggered, this, [this] {
        // Qt has already flipped the check mark of a checkable item; put it
        // back so that the toggle asks the window manager before it changes.
        onTopItem_->setChecked(!onTopItem_->isChecked());
        ToggleOnTop();
    });
    menuSeparator_ = optionsMenu_->addSeparator();
    menuSeparator_->setObjectName(QStringLiteral("menuSeparator"));
    static constexpr const char* kLayoutCaptions[3] = {"Default Layout", "Wide Layout 1",
                                                       "Wide Layout 2"};
    for (int i = 0; i < 3; ++i) {
        QAction* item = optionsMenu_->addAction(QString::fromLatin1(kLayoutCaptions[i]));
        item->setObjectName(QStringLiteral("layoutItem%1").arg(i + 1));
        item->setCheckable(true);
        item->setChecked(i == 0);
        const auto index = static_cast<std::int16_t>(i + 1);
        connect(item, &QAction::triggered, this, [this, index] { ApplyLayout(index); });
        layoutItems_[i] = item;
    }
    // From the keyboard the menu opens at the swatch, the place it belongs to.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this] { optionsMenu_->popup(swatch_->mapToGlobal(swatch_->rect().center())); });
    }
}

void MainWindow::setTabOrder() {
    QWidget* order[] = {
        rgbOption_, componentBoxes_[0], componentBoxes_[1], componentBoxes_[2], hexOption_,
        hexBox_,    getFillButton_,     getOutlineButton_,  setFillButton_,     setOutlineButton_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

void MainWindow::placeTwips(QWidget* widget, float left, float top, float width, float height) {
    widget->setGeometry(TwipsToPixels(left, twipsPerPixelX_), TwipsToPixels(top, twipsPerPixelY_),
                        TwipsToPixels(width, twipsPerPixelX_),
                        TwipsToPixels(height, twipsPerPixelY_));
}

void MainWindow::setClientSizeTwips(float width, float height) {
    setFixedSize(TwipsToPixels(width, twipsPerPixelX_), TwipsToPixels(height, twipsPerPixelY_));
}

QWidget* MainWindow::control(LayoutControl which) const {
    QWidget* const controls[kLayoutControlCount] = {getFillButton_,
                                                    getOutlineButton_,
                                                    setFillButton_,
                                                    setOutlineButton_,
                                                    setRowLabel_,
                                                    getRowLabel_,
                                                    swatch_,
                                                    hexOption_,
                                                    rgbOption_,
                                                    componentBoxes_[0],
                                                    componentBoxes_[1],
                                                    componentBoxes_[2],
                                                    hexBox_,
                                                    separatorLine_};
    return controls[static_cast<int>(which)];
}

void MainWindow::fitFont() {
    // The layouts' sizes were made for a smaller default font than many
    // desktops have; the font is made to fit them, never the other way.
    // Later siblings lie in front, so each control is covered only by
    // controls created after it.
    const QObjectList& stacking = children();
    std::vector<TextNeed> needs;
    for (int index = 1; index <= 3; ++index) {
        const Layout& layout = LayoutFor(static_cast<std::int16_t>(index));
        QHash<const QWidget*, QRect> geometry;
        for (const ControlPlacement& place : layout.controls) {
            geometry.insert(control(place.control),
                            QRect(TwipsToPixels(place.left, twipsPerPixelX_),
                                  TwipsToPixels(place.top, twipsPerPixelY_),
                                  TwipsToPixels(place.width, twipsPerPixelX_),
                                  TwipsToPixels(place.height, twipsPerPixelY_)));
        }
        for (const ControlPlacement& place : layout.controls) {
            const QWidget* widget = control(place.control);
            const QRect own = geometry.value(widget);
            QRect cover;
            for (qsizetype i = stacking.indexOf(widget) + 1; i < stacking.size(); ++i) {
                const auto* front = qobject_cast<const QWidget*>(stacking[i]);
                const QRect other = geometry.value(front);
                if (front != nullptr && other.intersects(own) && other.left() > own.left() &&
                    (!cover.isValid() || other.left() < cover.left())) {
                    cover = other;
                }
            }
            TextNeed need{QString(), TextRoom(*widget, own, cover)};
            if (widget == hexBox_) {
                need.maxCharacters = 6;
                need.hexDigits = true;
            } else if (componentIndexOf(const_cast<QWidget*>(widget)) >= 0) {
                need.maxCharacters = 3;
            } else if (!place.caption.empty()) {
                need.text = ToQString(place.caption);
            } else {
                continue;
            }
            needs.push_back(std::move(need));
        }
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
        if (widget == separatorLine_) {
            // Place and size as one change, so the separator ends with the
            // layout's values: applied one at a time, the new height of a wide
            // layout would first snap back to a horizontal line's thickness
            // and leave a two-pixel stub instead of the vertical line.
            separatorLine_->setGeometryTwips(place.left, place.top, place.width, place.height);
        } else {
            placeTwips(widget, place.left, place.top, place.width, place.height);
        }
        widget->setVisible(true);
    }
    const std::int16_t checked = EffectiveLayoutIndex(index);
    for (int i = 1; i <= static_cast<int>(layoutItems_.size()); ++i) {
        layoutItems_[i - 1]->setChecked(i == checked);
    }
}

void MainWindow::ToggleOnTop() {
    if (onTopItem_->isChecked()) {
        ClearOnTop(windowHandle());
        onTopItem_->setChecked(false);
    } else {
        SetOnTop(windowHandle());
        onTopItem_->setChecked(true);
    }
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
                } else if (watched == hexBox_) {
                    editor_.hexGotFocus();
                }
            }
            break;
        case QEvent::FocusOut:
            if (watched == hexBox_ &&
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
            if (watched == swatch_) {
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
        if (componentBoxes_[i] == object) {
            return i;
        }
    }
    return -1;
}

std::u16string MainWindow::componentText(int index) const {
    return ToU16(componentBoxes_[index]->text());
}

void MainWindow::setComponentText(int index, std::u16string_view text) {
    componentBoxes_[index]->writeText(ToQString(text));
}

void MainWindow::selectComponentText(int index, int start, int length) {
    componentBoxes_[index]->setSelection(start, length);
}

std::u16string MainWindow::hexText() const {
    return ToU16(hexBox_->text());
}

void MainWindow::setHexText(std::u16string_view text) {
    hexBox_->writeText(ToQString(text));
}

void MainWindow::selectHexText(int start, int length) {
    hexBox_->setSelection(start, length);
}

void MainWindow::setSwatchColor(std::uint32_t colorValue) {
    const QColor color(colorValue & 0xFF, (colorValue >> 8) & 0xFF, (colorValue >> 16) & 0xFF);
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, color);
    swatch_->setPalette(palette);
    swatch_->setAccessibleDescription(
        color.name(QColor::HexRgb).toUpper() + swatchPicker_->descriptionNote(color) +
        QStringLiteral(". The right mouse button opens the options."));
}

bool MainWindow::isRgbMode() const {
    return rgbOption_->isChecked();
}

void MainWindow::selectRgbMode() {
    rgbOption_->setChecked(true);
}

void MainWindow::selectHexMode() {
    hexOption_->setChecked(true);
}

void MainWindow::showInvalidHexMessage(std::u16string_view text) {
    MessageBox::show(this, QStringLiteral(TINTWICK_APP_TITLE), ToQString(text),
                     MessageBox::Icon::None);
}

}  // namespace tintwick
