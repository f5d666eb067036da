/*
 * Turns the swatch's mouse, key and hide events into calls on a ScreenColorPicker, which holds the
 * state of the pick and works back on the swatch through the PickerView methods here. Events come
 * in through eventFilter, a keyboard start through the shortcut; the picker's state decides
 * whether an event is swallowed or goes on to the swatch. beginPicking saves the swatch's look and
 * takes the grabs; endPicking and restoreSwatch share the work of putting things back. The picker
 * uses the reader, so setReader replaces the two together.
 */
#include "window/SwatchPicker.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>

namespace tintwick {
namespace {

// Shift with an arrow key jumps this far, for crossing the screen quickly.
constexpr int kBigStep = 10;

PickerPoint ToPickerPoint(QPoint point) {
    return {point.x(), point.y()};
}

// Red 255, green 128, blue 0 gives "#FF8000"; name() alone would give lower-case digits.
QString HexName(const Rgb& color) {
    return QColor(color.red, color.green, color.blue).name(QColor::HexRgb).toUpper();
}

}  // namespace

QKeySequence SwatchPicker::shortcut() {
    return QKeySequence(Qt::CTRL | Qt::Key_P);
}

SwatchPicker::SwatchPicker(QLabel* swatch, ExchangeEditor& editor,
                           std::unique_ptr<ScreenPixelReader> reader)
    : QObject(swatch), swatch_(swatch), editor_(editor) {
    setObjectName(QStringLiteral("swatchPicker"));
    // Comes before the event filter and the shortcut, since both use picker_ without a null check.
    setReader(std::move(reader));
    swatch_->installEventFilter(this);
    // On the whole window, so that it works wherever the focus is; no
    // control of the window uses this key.
    shortcut_ = new QShortcut(shortcut(), swatch_->window(), nullptr, nullptr, Qt::WindowShortcut);
    // picker_ is looked up at each activation, so the shortcut still works after setReader has put
    // another picker in place.
    connect(shortcut_, &QShortcut::activated, this, [this] { picker_->startFromKeyboard(); });
}

// The swatch is being destroyed with it: it gives back its own grabs and
// cursor, and nothing is left to restore.
SwatchPicker::~SwatchPicker() = default;

// `reader` must not be null: it is dereferenced for the new picker and again for the tooltip. A
// running pick is cancelled while the old picker and reader both still exist.
void SwatchPicker::setReader(std::unique_ptr<ScreenPixelReader> reader) {
    if (picker_) {
        picker_->cancel();
    }
    picker_.reset();  // before the reader it uses
    reader_ = std::move(reader);
    picker_ = std::make_unique<ScreenColorPicker>(*this, *reader_, editor_,
                                                  QApplication::startDragDistance());
    updateToolTip();
}

void SwatchPicker::updateToolTip() {
    const QString options = QStringLiteral("The right mouse button opens the options.");
    if (reader_->mode() == ScreenPixelReader::Mode::Unavailable) {
        swatch_->setToolTip(QString::fromStdU16String(reader_->unavailableReason()) +
                            QLatin1Char(' ') + options);
        return;
    }
    swatch_->setToolTip(
        QStringLiteral(
            "Drag from here to pick a color from anywhere on the screen (or press %1).\n")
            .arg(shortcut().toString(QKeySequence::NativeText)) +
        options);
}

// A hidden swatch refuses the pick before anything is saved or grabbed, so there is nothing to
// undo after false.
bool SwatchPicker::beginPicking() {
    if (!swatch_->isVisible()) {
        return false;
    }
    savedPalette_ = swatch_->palette();
    savedDescription_ = swatch_->accessibleDescription();
    savedTracking_ = swatch_->hasMouseTracking();
    // Motion without a button held (a pick started from the keyboard)
    // reaches a widget only while it tracks the mouse.
    swatch_->setMouseTracking(true);
    // With the grabs, pointer motion and keys come to the swatch even when the pointer is outside
    // it or the focus is elsewhere.
    swatch_->grabMouse(QCursor(Qt::CrossCursor));
    swatch_->grabKeyboard();
    return true;
}

// Leaves the previewed colour in place; the palette is given back by restoreSwatch.
void SwatchPicker::endPicking() {
    swatch_->releaseKeyboard();
    swatch_->releaseMouse();
    swatch_->setMouseTracking(savedTracking_);
    swatch_->setAccessibleDescription(savedDescription_);
}

void SwatchPicker::previewColor(const Rgb& color) {
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, QColor(color.red, color.green, color.blue));
    swatch_->setPalette(palette);
    swatch_->setAccessibleDescription(
        QStringLiteral("Picking: %1 under the pointer. Enter takes it, Escape cancels.")
            .arg(HexName(color)));
}

void SwatchPicker::restoreSwatch() {
    if (savedPalette_) {
        swatch_->setPalette(*savedPalette_);
        // While the picker is not idle the saved palette is kept, because a later preview may have
        // to be undone again. Once it is idle the palette is dropped, and further calls do nothing
        // until the next beginPicking.
        if (picker_->state() != ScreenColorPicker::State::Idle) {
            swatch_->setAccessibleDescription(
                QStringLiteral("Picking: releasing over the swatch cancels."));
        } else {
            savedPalette_.reset();
        }
    }
}

void SwatchPicker::takingColor(const Rgb& color) {
    picked_ = QColor(color.red, color.green, color.blue);
    taking_ = true;
}

void SwatchPicker::colorTaken() {
    taking_ = false;
}

// While taking_ is set, a colour that differs does not clear picked_. If 10, 20, 30 was picked and
// the boxes are written one by one, 10 with the old green and blue is shown first; forgetting the
// pick there would lose the note when the full colour arrives.
QString SwatchPicker::descriptionNote(const QColor& shown) {
    if (picked_ && *picked_ == shown) {
        return QStringLiteral(", picked from the screen");
    }
    if (!taking_) {
        picked_.reset();  // typed or got since: no longer the picked colour
    }
    return {};
}

bool SwatchPicker::isOverSwatch(PickerPoint at) const {
    return swatch_->isVisible() &&
           swatch_->rect().contains(swatch_->mapFromGlobal(QPoint(at.x, at.y)));
}

PickerPoint SwatchPicker::pointerPosition() const {
    return ToPickerPoint(QCursor::pos());
}

// Shift only changes the step: Left moves by 1, Shift+Left by 10. Other modifiers are ignored.
bool SwatchPicker::pickKey(QKeyEvent* key) {
    const int step = key->modifiers() & Qt::ShiftModifier ? kBigStep : 1;
    switch (key->key()) {
        case Qt::Key_Left:
            return picker_->key(ScreenColorPicker::Key::Left, step);
        case Qt::Key_Right:
            return picker_->key(ScreenColorPicker::Key::Right, step);
        case Qt::Key_Up:
            return picker_->key(ScreenColorPicker::Key::Up, step);
        case Qt::Key_Down:
            return picker_->key(ScreenColorPicker::Key::Down, step);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return picker_->key(ScreenColorPicker::Key::Take);
        case Qt::Key_Escape:
            return picker_->key(ScreenColorPicker::Key::Cancel);
        default:
            return false;
    }
}

bool SwatchPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != swatch_) {
        return QObject::eventFilter(watched, event);
    }
    // Read before the event is handled, so an event that ends the pick is still swallowed as part
    // of it, and a move that starts one is not.
    const bool picking = picker_->state() == ScreenColorPicker::State::Picking;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                picker_->press(ToPickerPoint(mouse->globalPosition().toPoint()));
            } else if (picking || picker_->state() == ScreenColorPicker::State::Pressed) {
                // Another button during a pick ends it, and opens nothing.
                picker_->cancel();
                if (picking) {
                    // By the time this button is released the pick is over and `picking` is false,
                    // so the release has to be remembered here to be swallowed. A press that was
                    // not yet a pick goes on to the swatch, and so does its release.
                    swallowRelease_ |= mouse->button();
                }
                return picking;
            }
            break;
        }
        case QEvent::MouseMove:
            picker_->move(
                ToPickerPoint(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
            return picking;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (swallowRelease_ & mouse->button()) {
                swallowRelease_ &= ~mouse->button();
                return true;
            }
            if (mouse->button() == Qt::LeftButton) {
                picker_->release(ToPickerPoint(mouse->globalPosition().toPoint()));
            }
            return picking;  // the menu's button opens nothing while picking
        }
        case QEvent::KeyPress:
            if (picking) {
                pickKey(static_cast<QKeyEvent*>(event));
                return true;  // no key reaches the window while picking
            }
            break;
        case QEvent::ShortcutOverride:
            if (picking) {
                // An accepted override makes Qt deliver the key as an ordinary KeyPress, which the
                // case above hands to the picker.
                event->accept();  // the keys belong to the pick, not to shortcuts
                return true;
            }
            break;
        case QEvent::Hide:
            // Ends the pick so that a hidden swatch does not go on holding the mouse and keyboard.
            picker_->cancel();
            break;
        case QEvent::ToolTip:
            // The filter runs before the swatch handles the event, so the tip about to appear
            // already has the new text.
            updateToolTip();  // a reader may have learnt since that it cannot pick
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tintwick
