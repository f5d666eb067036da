#pragma once

#include <windows.h>

#include <memory>

#include "exchange/ExchangeEditor.h"
#include "form/PickerView.h"
#include "form/ScreenColorPicker.h"
#include "form/ScreenPixelReader.h"

namespace tintwick::win32 {

// The screen color pick on the Win32 window's swatch: turns the swatch's
// left button and the pick's keys into the picker's events, and shows the
// pick (capture, cross cursor, live color). The right button is left alone
// for the options menu.
class SwatchPickerWin final : public PickerView {
  public:
    SwatchPickerWin(HWND swatch, ExchangeEditor& editor,
                    std::unique_ptr<ScreenPixelReader> reader = CreateScreenPixelReader());
    ~SwatchPickerWin() override;
    SwatchPickerWin(const SwatchPickerWin&) = delete;
    SwatchPickerWin& operator=(const SwatchPickerWin&) = delete;

    ScreenColorPicker& picker() { return *picker_; }
    bool isPicking() const { return picker_->state() == ScreenColorPicker::State::Picking; }

    // A message of the swatch; true when the pick consumed it.
    bool swatchMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A key while picking (the window's message loop hands them all over).
    void pickKey(WPARAM virtualKey);
    // The brush the swatch is painted with while it previews a color; none
    // otherwise.
    HBRUSH previewBrush() const { return previewBrush_; }

    // PickerView
    bool beginPicking() override;
    void endPicking() override;
    void previewColor(const Rgb& color) override;
    void restoreSwatch() override;
    void takingColor(const Rgb&) override {}
    void colorTaken() override {}
    bool isOverSwatch(PickerPoint at) const override;
    PickerPoint pointerPosition() const override;

  private:
    void setPreviewBrush(HBRUSH brush);

    HWND swatch_;
    std::unique_ptr<ScreenPixelReader> reader_;
    std::unique_ptr<ScreenColorPicker> picker_;
    HBRUSH previewBrush_ = nullptr;
    HCURSOR cross_ = nullptr;
    // Set while the pick itself releases the capture, whose notice then
    // is no cancel.
    bool releasing_ = false;
    bool buttonCancelled_ = false;
};

}  // namespace tintwick::win32
