#pragma once

#include <QColor>
#include <QKeySequence>
#include <QObject>
#include <QPalette>
#include <QString>
#include <memory>
#include <optional>

#include "exchange/ExchangeEditor.h"
#include "form/PickerView.h"
#include "form/ScreenColorPicker.h"
#include "form/ScreenPixelReader.h"

class QKeyEvent;
class QLabel;
class QShortcut;

namespace tintwick {

// The screen colour pick on the window's swatch: turns the swatch's left
// button, the pick's keys and the window's shortcut into the picker's
// events, and shows the pick on the swatch (cursor, grab, live colour,
// tooltip, accessible description). The right button is left alone for the
// options menu.
class SwatchPicker : public QObject, public PickerView {
    Q_OBJECT

  public:
    // The shortcut that starts a pick from the keyboard while the window is active.
    static QKeySequence shortcut();

    SwatchPicker(QLabel* swatch, ExchangeEditor& editor,
                 std::unique_ptr<ScreenPixelReader> reader = CreateScreenPixelReader());
    ~SwatchPicker() override;

    ScreenColorPicker& picker() { return *picker_; }

    // What the swatch's accessible description adds to the colour it shows:
    // that it was picked from the screen, while it still shows that colour.
    QString descriptionNote(const QColor& shown);
    // Replaces where colours come from (another platform's reader, a test's).
    void setReader(std::unique_ptr<ScreenPixelReader> reader);

    // PickerView
    bool beginPicking() override;
    void endPicking() override;
    void previewColor(const Rgb& color) override;
    void restoreSwatch() override;
    void takingColor(const Rgb& color) override;
    void colorTaken() override;
    bool isOverSwatch(PickerPoint at) const override;
    PickerPoint pointerPosition() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool pickKey(QKeyEvent* key);
    void updateToolTip();

    QLabel* swatch_;
    ExchangeEditor& editor_;
    std::unique_ptr<ScreenPixelReader> reader_;
    std::unique_ptr<ScreenColorPicker> picker_;
    QShortcut* shortcut_ = nullptr;
    // What the swatch showed and said before the pick, given back after it.
    std::optional<QPalette> savedPalette_;
    QString savedDescription_;
    bool savedTracking_ = false;
    std::optional<QColor> picked_;
    bool taking_ = false;  // the boxes are being written, colour by colour
    // A button that ended a pick with its press: its release belongs to no one.
    Qt::MouseButtons swallowRelease_;
};

}  // namespace tintwick
