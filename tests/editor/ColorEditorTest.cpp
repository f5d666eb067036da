#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ColorEditor.h"

namespace tintwick {
namespace {

// A window stand-in that keeps the toolkit's promises the editor relies on:
// a write raises the box's change handler at once, and only when it changes
// the text. It counts every change event and message.
class FakeView : public EditorView {
  public:
    ColorEditor editor{*this};
    std::u16string boxes[3] = {u"255", u"255", u"255"};
    std::u16string hex = u"FFFFFF";
    std::uint32_t swatch = 0xFFFFFF;
    bool rgbMode = true;
    int componentChanges = 0;
    int hexChanges = 0;
    int swatchWrites = 0;
    std::vector<std::u16string> messages;

    // What the user does: edit a box as typing would.
    void type(int index, std::u16string_view text) { setComponentText(index, text); }
    void typeHex(std::u16string_view text) { setHexText(text); }

    std::u16string componentText(int index) const override { return boxes[index]; }
    void setComponentText(int index, std::u16string_view text) override {
        if (boxes[index] != text) {
            boxes[index] = text;
            ++componentChanges;
            editor.componentChange(index);
        }
    }
    void selectComponentText(int, int, int) override {}
    std::u16string hexText() const override { return hex; }
    void setHexText(std::u16string_view text) override {
        if (hex != text) {
            hex = text;
            ++hexChanges;
            editor.hexChange();
        }
    }
    void selectHexText(int, int) override {}
    void setSwatchColor(std::uint32_t value) override {
        swatch = value;
        ++swatchWrites;
    }
    bool isRgbMode() const override { return rgbMode; }
    void selectRgbMode() override { rgbMode = true; }
    void selectHexMode() override { rgbMode = false; }
    void showInvalidHexMessage(std::u16string_view text) override { messages.emplace_back(text); }

    void resetCounts() { componentChanges = hexChanges = swatchWrites = 0; }
};

TEST(ColorEditorCascade, ANonCanonicalComponentRunsOneNestedChange) {
    FakeView view;
    view.type(0, u"3");
    view.type(0, u"30");
    view.resetCounts();
    view.type(0, u"300");
    EXPECT_EQ(view.boxes[0], u"255");
    EXPECT_EQ(view.hex, u"FFFFFF");
    // The user's edit, then the clamp's rewrite; its own rewrite is identical.
    EXPECT_EQ(view.componentChanges, 2);
    EXPECT_EQ(view.hexChanges, 1);
    // Nested run refreshes once, the outer run once more.
    EXPECT_EQ(view.swatchWrites, 2);
    // The hex box's change runs inside the nested clamp, and goes no deeper.
    EXPECT_EQ(view.editor.deepestNesting(), 3);
}

TEST(ColorEditorCascade, RgbModeHexChangeWritesNothingBack) {
    FakeView view;
    view.type(1, u"128");
    view.type(2, u"0");
    EXPECT_EQ(view.hex, u"FF8000");
    EXPECT_EQ(view.swatch, 33023u);
    view.resetCounts();
    view.typeHex(u"000000");  // RGB mode: the hex box does not drive
    EXPECT_EQ(view.componentChanges, 0);
    EXPECT_EQ(view.swatchWrites, 0);
    EXPECT_EQ(view.boxes[1], u"128");
}

TEST(ColorEditorCascade, HashRemovalNestsOnceAndInvalidHexRebuilds) {
    FakeView view;
    view.editor.hexGotFocus();
    ASSERT_FALSE(view.rgbMode);
    view.typeHex(u"#00FF00");
    EXPECT_EQ(view.hex, u"00FF00");
    EXPECT_EQ(view.swatch, 0x00FF00u);
    EXPECT_EQ(view.hexChanges, 2);  // the paste, then the write without "#"

    view.resetCounts();
    view.typeHex(u"00FF00G");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], kInvalidHexMessage);
    EXPECT_EQ(view.hex, u"00FF00");
    EXPECT_EQ(view.componentChanges, 0);
}

TEST(ColorEditorProcedures, ClampAndRefreshFollowTheRules) {
    struct Case {
        std::u16string_view typed;
        std::u16string_view box;
    };
    const Case cases[] = {{u"256", u"255"}, {u"", u"0"},      {u"-", u"0"},    {u"x", u"0"},
                          {u".", u"0"},     {u"12a", u"12"},  {u"007", u"7"},  {u" 7", u"7"},
                          {u"2.5", u"2"},   {u"3.5", u"4"},   {u"-.5", u"0"},  {u"-.6", u"0"},
                          {u"9e9", u"255"}, {u"1e2", u"100"}, {u"&hF", u"15"}, {u"&HF", u"15"}};
    for (const Case& c : cases) {
        FakeView view;
        view.type(0, c.typed);
        EXPECT_EQ(view.boxes[0], c.box) << std::string(c.typed.begin(), c.typed.end());
    }
    FakeView view;
    view.type(0, u"255.5");
    EXPECT_EQ(view.boxes[0], u"255");
    view.boxes[0] = u"15";
    view.boxes[1] = u"16";
    view.boxes[2] = u"255";
    view.editor.RefreshHex();
    EXPECT_EQ(view.hex, u"0F10FF");
    view.boxes[0] = u"0";
    view.boxes[1] = u"0";
    view.editor.RefreshSwatch();
    EXPECT_EQ(view.swatch, 16711680u);
}

TEST(ColorEditorProcedures, HexModeClampWritesNothing) {
    FakeView view;
    view.rgbMode = false;
    view.resetCounts();
    view.type(0, u"300");
    EXPECT_EQ(view.boxes[0], u"300");
    EXPECT_EQ(view.hexChanges, 0);
    EXPECT_EQ(view.swatchWrites, 0);
}

TEST(ColorEditorKeys, ArrowsStepAndAreConsumed) {
    FakeView view;
    std::int16_t key = kKeyUp;
    view.boxes[0] = u"254";
    view.editor.componentKeyDown(0, key, 0);
    EXPECT_EQ(view.boxes[0], u"255");
    EXPECT_EQ(key, 0);

    view.resetCounts();
    key = kKeyUp;
    view.editor.componentKeyDown(0, key, 1);  // at 255: same text, no event
    EXPECT_EQ(view.componentChanges, 0);
    EXPECT_EQ(key, 0);

    view.boxes[0] = u"0";
    key = kKeyDown;
    view.editor.componentKeyDown(0, key, 2);
    EXPECT_EQ(view.boxes[0], u"0");

    key = 65;  // any other key is left alone
    view.rgbMode = false;
    view.editor.componentKeyDown(0, key, 0);
    EXPECT_EQ(key, 65);
    EXPECT_FALSE(view.rgbMode);
}

}  // namespace
}  // namespace tintwick
