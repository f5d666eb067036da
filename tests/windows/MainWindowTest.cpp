// The native window's texts against the room its layouts give them, as the
// platform's own controls show them, at the screen's resolution and after a
// move to a monitor of another one.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "win32/ControlIds.h"
#include "win32/MainWindow.h"

namespace tintwick {
namespace {

using win32::MainWindow;

// The window's control identifiers.
constexpr int kRgbOption = win32::ControlId(Control::rgbOption);
constexpr int kFirstComponentBox = win32::ControlId(Control::componentBox0);
constexpr int kHexOption = win32::ControlId(Control::hexOption);
constexpr int kHexBox = win32::ControlId(Control::hexBox);
constexpr int kGetFill = win32::ControlId(Control::getFillButton);
constexpr int kSetFill = win32::ControlId(Control::setFillButton);
constexpr int kSetRowLabel = win32::ControlId(Control::setRowLabel);
constexpr int kGetRowLabel = win32::ControlId(Control::getRowLabel);

std::wstring TextOf(HWND control) {
    wchar_t text[64] = {};
    GetWindowTextW(control, text, 64);
    return text;
}

// The control's rectangle in its parent's client coordinates.
RECT PlaceOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// How wide the text is in the font the control draws it with.
int TextWidth(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

int FontHeight(HWND control) {
    LOGFONTW face{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(face),
               &face);
    return face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
}

class MainWindowTest : public ::testing::Test {
  protected:
    HWND item(int id) const { return GetDlgItem(window.handle(), id); }

    // Every caption ends before the control in front of it, and a box shows
    // its widest texts whole, with the caret behind them, without scrolling.
    void expectTextsFit(const char* where) {
        for (std::int16_t layout = 1; layout <= 3; ++layout) {
            SCOPED_TRACE(std::string(where) + ", layout " + std::to_string(layout));
            window.ApplyLayout(layout);
            for (const auto& [label, button] :
                 {std::pair{kGetRowLabel, kGetFill}, std::pair{kSetRowLabel, kSetFill}}) {
                const std::wstring caption = TextOf(item(label));
                const int end = PlaceOf(item(label)).left + TextWidth(item(label), caption);
                EXPECT_LT(end, PlaceOf(item(button)).left)
                    << "the caption touches or runs under its row's Fill button";
            }
            for (int option : {kRgbOption, kHexOption}) {
                SIZE ideal{};
                ASSERT_TRUE(SendMessageW(item(option), BCM_GETIDEALSIZE, 0,
                                         reinterpret_cast<LPARAM>(&ideal)));
                EXPECT_LE(ideal.cx, PlaceOf(item(option)).right - PlaceOf(item(option)).left)
                    << "the option's circle and caption need more than it shows";
            }
            expectBoxShowsWhole(item(kHexBox), L"0123456789ABCDEFabcdef", 6);
            for (int i = 0; i < 3; ++i) {
                expectBoxShowsWhole(item(kFirstComponentBox + i), L"0123456789", 3);
            }
        }
    }

    void expectBoxShowsWhole(HWND box, const std::wstring& alphabet, int count) {
        RECT format{};
        SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        const std::wstring before = TextOf(box);
        for (wchar_t c : alphabet) {
            std::wstring text(static_cast<std::size_t>(count), c);
            const std::string shown(text.begin(), text.end());
            SetWindowTextW(box, text.c_str());
            // A box whose text does not fit scrolls when the caret goes to
            // the end: its first character then moves left, out of the room.
            const auto firstWithCaretAt = [box](int caret) {
                SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(caret), caret);
                SendMessageW(box, EM_SCROLLCARET, 0, 0);
                return static_cast<short>(LOWORD(SendMessageW(box, EM_POSFROMCHAR, 0, 0)));
            };
            const short atStart = firstWithCaretAt(0);
            const short atEnd = firstWithCaretAt(count);
            EXPECT_EQ(atEnd, atStart) << "the box scrolls for " << shown;
            EXPECT_GE(atEnd, format.left) << "the first character is cut off: " << shown;
        }
        SetWindowTextW(box, before.c_str());
    }

    MainWindow window;
};

TEST_F(MainWindowTest, TextsFitEveryLayout) {
    ASSERT_NE(window.handle(), nullptr);
    expectTextsFit("at the screen's resolution");
}

TEST_F(MainWindowTest, AnotherResolutionKeepsTheTwipsAndFitsAFontForIt) {
    ASSERT_NE(window.handle(), nullptr);
    // 96 dots per inch is 15 twips per pixel; 144 is 10.
    window.ApplyLayout(1);
    const int height = FontHeight(item(kHexBox));
    RECT suggested{40, 30, 400, 300};
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    // (The client size is left out: wine keeps drawing the frame at the
    // screen's resolution, which the message does not change.)
    const RECT hex = PlaceOf(item(kHexBox));  // 1800, 480, 735 x 285 twips
    EXPECT_EQ(hex.left, 180);
    EXPECT_EQ(hex.top, 48);
    EXPECT_EQ(hex.bottom - hex.top, 29);  // 28.5 rounds up
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    EXPECT_EQ(outer.left, 40) << "the window goes where the system suggests";
    EXPECT_EQ(outer.top, 30);
    EXPECT_GT(FontHeight(item(kHexBox)), height) << "the font grows with the resolution";
    expectTextsFit("at 144 dots per inch");
    window.ApplyLayout(3);
    const RECT outline = PlaceOf(item(kSetFill + 1));  // 9120, 120, 805 x 285 twips
    EXPECT_EQ(outline.left, 912);
    EXPECT_EQ(outline.top, 12);
    EXPECT_EQ(outline.right - outline.left, 81);
    EXPECT_EQ(outline.bottom - outline.top, 29);
}

}  // namespace
}  // namespace tintwick
