#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/ColorEditor.h"
#include "form/Control.h"
#include "form/FittingSize.h"
#include "form/FormView.h"
#include "startup/StartupWindow.h"

namespace tintwick {

class ClassFactory;
class ColorExchange;

}  // namespace tintwick

namespace tintwick::win32 {

class SeparatorLine;
class SwatchPickerWin;

// The program's only window on Windows, built from the platform's own
// controls: the color editor, the Get and Set buttons and the hidden options
// menu. All places and sizes are twips, converted at the resolution of the
// monitor the window is on, and again when it moves to a monitor of another
// resolution; the font is made smaller where a text would not fit them.
// Texts written from code raise the box's change handler at once and only
// when the text really changes; the focus handlers run only for moves
// between the window's own controls.
class MainWindow : public FormView, public StartupWindow {
  public:
    // Creates the window hidden, in the first layout.
    MainWindow();
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND handle() const { return hwnd_; }
    ColorEditor& editor() { return editor_; }

    // The drawing application the Get and Set buttons talk to; the factory
    // must outlive the window or be replaced first.
    void setClassFactory(ClassFactory& factory);

    void show();
    // Runs the messages until the window is gone, with the dialog keys (Tab,
    // Shift+Tab) moving the focus. Returns the program's exit code.
    int runMessageLoop();

    void ApplyLayout(std::int16_t index) override;
    void ToggleOnTop() override;
    // The swatch's mouse-up: right button (2) pops up the options menu.
    void ShowOptionsMenu(std::int16_t button, std::int16_t shift, float x, float y);

    // StartupWindow
    void setCaption(std::u16string_view caption) override;
    std::uintptr_t windowHandle() const override;
    void SetOnTop(std::uintptr_t handle) override;
    float twipsPerPixelX() const override { return twipsPerPixelX_; }
    float twipsPerPixelY() const override { return twipsPerPixelY_; }
    void setLeftTwips(float twips) override;
    void setTopTwips(float twips) override;
    void showUsageMessage(std::u16string_view title, std::u16string_view text) override;
    void closeWindow() override;

    // EditorView
    void setSwatchColor(std::uint32_t colorValue) override;
    void showInvalidHexMessage(std::u16string_view text) override;

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK SwatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleBoxMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void createMenu();
    // At a point of the screen; items are chosen with the left button.
    void popUpOptionsMenu(int x, int y);
    // From the keyboard, at the swatch, the place the menu belongs to.
    void popUpOptionsAtSwatch();
    // The clipboard's text less one line break at its end, over the box's
    // selection.
    void pasteInto(HWND box);
    void handleCommand(int id, int code);
    void exchangeClicked(bool isFill, bool isSet);
    HWND createControl(const ControlSpec& spec);
    HWND control(Control which) const { return controls_[IndexOf(which)]; }
    // Converts at a new resolution and lays the window out again.
    void useResolution(UINT dpi);
    // Gives every control the system's font at the window's resolution, or
    // the largest smaller size at which every text of the three layouts fits.
    void fitFont();
    // Gives every control the font, which the window owns from here on.
    void useFont(HFONT font);
    // The texts of the three layouts and the room each has, in pixels.
    std::vector<FitNeed> textNeeds() const;
    void placeTwips(HWND control, float left, float top, float width, float height);
    void setClientSizeTwips(float width, float height);
    // Where controls overlap, the one in front keeps the shared part: each
    // control's visible and clickable region leaves out its front neighbours.
    void clipToStackingOrder();
    void moveOuterEdge(const int* left, const int* top);
    int componentIndexOf(HWND box) const;
    bool isOwnControl(HWND window) const;
    void writeBox(HWND box, std::u16string_view text);
    // FormView: a box is an EDIT control, an option a radio BUTTON.
    std::u16string boxText(Control box) const override;
    void writeBoxText(Control box, std::u16string_view text) override;
    void selectBoxText(Control box, int start, int length) override;
    bool isOptionChosen(Control option) const override;
    void chooseOption(Control option) override;
    // The screen color pick's keys, and the key that starts it; true when
    // the message was the pick's.
    bool pickMessage(const MSG& msg);
    void addSwatchToolTip();

    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    std::int16_t layout_ = 1;
    float twipsPerPixelX_ = 15;
    float twipsPerPixelY_ = 15;
    ColorEditor editor_{*this};
    std::unique_ptr<ClassFactory> defaultFactory_;
    std::unique_ptr<ColorExchange> exchange_;

    std::array<HWND, kControlCount> controls_{};  // indexed by Control
    std::unique_ptr<SeparatorLine> separatorLine_;
    HMENU optionsMenu_ = nullptr;
    HBRUSH swatchBrush_ = nullptr;
    std::unique_ptr<SwatchPickerWin> swatchPicker_;  // the screen color pick on the swatch
    HWND swatchTip_ = nullptr;
    HFONT font_ = nullptr;  // owned

    // The box being written from code: its own change notice is not the
    // user's edit, and the handler is run by the write itself.
    HWND writing_ = nullptr;
    // A box that a mouse press just gave the focus: its text is selected
    // again once the press ends, unless the press dragged a selection.
    HWND clickFocused_ = nullptr;
    // The control that held the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
    bool ready_ = false;
};

}  // namespace tintwick::win32
