// The separator as a real Win32 child window: the Resize -> Paint -> thickness
// cascade, what its memory bitmap holds, and that it takes no input.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "win32/SeparatorLine.h"

namespace tintwick {
namespace {

using win32::SeparatorLine;

using Orientation = SeparatorLine::Orientation;

// Runs the separator inside a real parent window, which is created without being shown for each
// test and destroyed after the test's own lines have gone out of scope. The tests set a geometry
// in twips and then compare three views of the result: the line's accessors, the rectangle of its
// window and the pixels of its bitmap.
class SeparatorLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override { DestroyWindow(parent); }

    // Takes the size from the window itself, not from the line's own figures, so the two can be
    // checked against each other. Differences of screen coordinates do not depend on where the
    // parent stands.
    SIZE pixels(const SeparatorLine& line) const {
        RECT r{};
        GetWindowRect(line.handle(), &r);
        return {r.right - r.left, r.bottom - r.top};
    }

    HWND parent = nullptr;
};

TEST_F(SeparatorLineTest, FitsItsThicknessAfterEverySizeChange) {
    struct Case {
        float factor;  // twips per pixel
        float width;
        float height;
        Orientation orientation;
        float endWidth;
        float endHeight;
        int runs;
    };
    // The thickness to reach is two whole pixels. At 15 twips per pixel that is 30 twips, so the
    // first case stays as it is after one run; at 12 the given 30 twips would be 2.5 pixels, so it
    // ends at 24 after a second run.
    const Case cases[] = {
        {15, 2895, 30, Orientation::Horizontal, 2895, 30, 1},  // already two pixels
        {12, 2895, 30, Orientation::Horizontal, 2895, 24, 2},  // 120 dots per inch
        {15, 30, 870, Orientation::Vertical, 30, 870, 1},
        {15, 300, 300, Orientation::Horizontal, 300, 30, 2},  // a square runs horizontally
        {15, 2895, 870, Orientation::Horizontal, 2895, 30, 2},
        {15, 10, 5, Orientation::Horizontal, 30, 30, 3},  // turns twice, ends square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                     std::to_string(c.factor));
        // A new line for each case, so that paintRuns counts the runs of this one geometry.
        SeparatorLine line(parent, c.factor, c.factor);
        line.setGeometryTwips(0, 0, c.width, c.height);
        EXPECT_EQ(line.orientation(), c.orientation);
        EXPECT_EQ(line.widthTwips(), c.endWidth);
        EXPECT_EQ(line.heightTwips(), c.endHeight);
        EXPECT_EQ(line.paintRuns(), c.runs);
        const SIZE size = pixels(line);
        // Adding 0.5 before the cast rounds to the nearest pixel: 2895 / 12 is 241.25 and gives
        // 241.
        EXPECT_EQ(size.cx, static_cast<LONG>(c.endWidth / c.factor + 0.5f));
        EXPECT_EQ(size.cy, static_cast<LONG>(c.endHeight / c.factor + 0.5f));
    }
}

TEST_F(SeparatorLineTest, DrawsTheShadowLineOnTheHighlightInItsBitmap) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // With equal colours the pixel checks below could not tell the two rows apart.
    ASSERT_NE(shadow, highlight);
    SeparatorLine horizontal(parent, 15, 15);
    // 1500 x 30 twips are 100 x 2 pixels, so x = 0 and 99 are the two ends and y = 0 and 1 the
    // only rows.
    horizontal.setGeometryTwips(0, 0, 1500, 30);
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(horizontal.bitmapPixel(x, 0), shadow) << x;
        EXPECT_EQ(horizontal.bitmapPixel(x, 1), highlight) << x;
    }
    SeparatorLine vertical(parent, 15, 15);
    vertical.setGeometryTwips(0, 0, 30, 1500);
    for (int y : {0, 50, 99}) {
        EXPECT_EQ(vertical.bitmapPixel(0, y), shadow) << y;
        EXPECT_EQ(vertical.bitmapPixel(1, y), highlight) << y;
    }
}

TEST_F(SeparatorLineTest, MovingDoesNotDrawAndTheLineTakesNoInput) {
    SeparatorLine line(parent, 15, 15);
    line.setGeometryTwips(840, 840, 2895, 30);
    // The first geometry has drawn already, so this count is the baseline. The second one changes
    // the position and keeps the size.
    const int runs = line.paintRuns();
    line.setGeometryTwips(900, 100, 2895, 30);
    EXPECT_EQ(line.paintRuns(), runs);
    EXPECT_FALSE(IsWindowEnabled(line.handle()));
    // HTTRANSPARENT hands the mouse on to the window beneath in the same thread.
    EXPECT_EQ(SendMessageW(line.handle(), WM_NCHITTEST, 0, MAKELPARAM(70, 60)), HTTRANSPARENT);
    EXPECT_EQ(GetWindowLongW(line.handle(), GWL_STYLE) & WS_TABSTOP, 0);
}

}  // namespace
}  // namespace tintwick
