/*
 * Drives the colour editor through a fake view and checks what its handlers write back. Text set
 * with setComponentText or setHexText runs the change handlers, which may set further text and so
 * nest, while assigning view.components or view.rgbMode directly changes only the stored state.
 * The view counts changes and swatch writes, so resetCounts has to come after the setup for the
 * counts to describe the step under test alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeExchangeEditor.h"
#include "editor/ColorEditor.h"

namespace tintwick {
namespace {

TEST(ColorEditorCascade, ANonCanonicalComponentRunsOneNestedChange) {
    test::FakeExchangeEditor fake;
    test::FakeEditorView& view = fake.view;
    view.setComponentText(0, u"3");
    view.setComponentText(0, u"30");
    view.resetCounts();
    view.setComponentText(0, u"300");
    EXPECT_EQ(view.components[0], u"255");
    // The other two boxes were never set and still hold 255, so clamping the first one gives
    // white.
    EXPECT_EQ(view.hex, u"FFFFFF");
    // The user's edit, then the clamp's rewrite; its own rewrite is identical.
    EXPECT_EQ(view.componentChanges, 2);
    EXPECT_EQ(view.hexChanges, 1);
    // Nested run refreshes once, the outer run once more.
    EXPECT_EQ(view.swatchWrites, 2);
    // The hex box's change runs inside the nested clamp, and goes no deeper.
    EXPECT_EQ(fake.editor.deepestNesting(), 3);
}

TEST(ColorEditorCascade, RgbModeHexChangeWritesNothingBack) {
    test::FakeExchangeEditor fake;
    test::FakeEditorView& view = fake.view;
    view.setComponentText(1, u"128");
    view.setComponentText(2, u"0");
    EXPECT_EQ(view.hex, u"FF8000");
    // Red is the low byte of the swatch: 255 + 128 * 256 + 0 * 65536 = 33023.
    EXPECT_EQ(view.swatch, 33023u);
    view.resetCounts();
    view.setHexText(u"000000");  // RGB mode: the hex box does not drive
    EXPECT_EQ(view.componentChanges, 0);
    EXPECT_EQ(view.swatchWrites, 0);
    EXPECT_EQ(view.components[1], u"128");
}

TEST(ColorEditorCascade, HashRemovalNestsOnceAndInvalidHexRebuilds) {
    test::FakeExchangeEditor fake;
    test::FakeEditorView& view = fake.view;
    // Focus on the hex box takes the view out of RGB mode; without this the hex text below would
    // not drive the swatch.
    fake.editor.hexGotFocus();
    ASSERT_FALSE(view.rgbMode);
    view.setHexText(u"#00FF00");
    EXPECT_EQ(view.hex, u"00FF00");
    EXPECT_EQ(view.swatch, 0x00FF00u);
    EXPECT_EQ(view.hexChanges, 2);  // the paste, then the write without "#"

    view.resetCounts();
    view.setHexText(u"00FF00G");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], kInvalidHexMessage);
    // The rejected text is replaced by one built from the boxes, which still hold 0, 255, 0.
    EXPECT_EQ(view.hex, u"00FF00");
    EXPECT_EQ(view.componentChanges, 0);
}

TEST(ColorEditorProcedures, ClampAndRefreshFollowTheRules) {
    struct Case {
        std::u16string_view typed;
        std::u16string_view box;
    };
    // Leading digits count, so 12a gives 12, and text without a number gives 0. Halves go to the
    // even neighbour: 2.5 gives 2, but 3.5 gives 4.
    const Case cases[] = {{u"256", u"255"}, {u"", u"0"},      {u"-", u"0"},    {u"x", u"0"},
                          {u".", u"0"},     {u"12a", u"12"},  {u"007", u"7"},  {u" 7", u"7"},
                          {u"2.5", u"2"},   {u"3.5", u"4"},   {u"-.5", u"0"},  {u"-.6", u"0"},
                          {u"9e9", u"255"}, {u"1e2", u"100"}, {u"&hF", u"15"}, {u"&HF", u"15"}};
    for (const Case& c : cases) {
        test::FakeExchangeEditor fake;
        test::FakeEditorView& view = fake.view;
        view.setComponentText(0, c.typed);
        EXPECT_EQ(view.components[0], c.box) << std::string(c.typed.begin(), c.typed.end());
    }
    test::FakeExchangeEditor fake;
    test::FakeEditorView& view = fake.view;
    view.setComponentText(0, u"255.5");
    EXPECT_EQ(view.components[0], u"255");
    view.components[0] = u"15";
    view.components[1] = u"16";
    view.components[2] = u"255";
    // The boxes were assigned directly, so no handler has refreshed the hex text yet. Each value
    // takes two digits: 15 becomes 0F.
    fake.editor.RefreshHex();
    EXPECT_EQ(view.hex, u"0F10FF");
    view.components[0] = u"0";
    view.components[1] = u"0";
    fake.editor.RefreshSwatch();
    EXPECT_EQ(view.swatch, 16711680u);
}

TEST(ColorEditorProcedures, HexModeClampWritesNothing) {
    test::FakeExchangeEditor fake;
    test::FakeEditorView& view = fake.view;
    view.rgbMode = false;
    view.resetCounts();
    view.setComponentText(0, u"300");
    // RGB mode would have cut this to 255.
    EXPECT_EQ(view.components[0], u"300");
    EXPECT_EQ(view.hexChanges, 0);
    EXPECT_EQ(view.swatchWrites, 0);
}

TEST(ColorEditorKeys, ArrowsStepAndAreConsumed) {
    test::FakeExchangeEditor fake;
    test::FakeEditorView& view = fake.view;
    std::int16_t key = kKeyUp;
    view.components[0] = u"254";
    fake.editor.componentKeyDown(0, key, 0);
    EXPECT_EQ(view.components[0], u"255");
    // The key is passed by reference, and zero marks it as consumed.
    EXPECT_EQ(key, 0);

    view.resetCounts();
    key = kKeyUp;
    fake.editor.componentKeyDown(0, key, 1);  // at 255: same text, no event
    EXPECT_EQ(view.componentChanges, 0);
    EXPECT_EQ(key, 0);

    view.components[0] = u"0";
    key = kKeyDown;
    fake.editor.componentKeyDown(0, key, 2);
    EXPECT_EQ(view.components[0], u"0");

    key = 65;  // any other key is left alone
    view.rgbMode = false;
    fake.editor.componentKeyDown(0, key, 0);
    EXPECT_EQ(key, 65);
    EXPECT_FALSE(view.rgbMode);
}

}  // namespace
}  // namespace tintwick
