// What the exchange leaves in the editor and in the host, in both input modes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "ExchangeCases.h"
#include "automation/UnreachableClassFactory.h"
#include "exchange/ExchangeFailureMessage.h"

namespace tintwick::test {
namespace {

using Boxes = std::array<std::u16string, 3>;

// The parameter is the input mode, true for RGB, so each TEST_P body runs once per mode and has to
// hold in both. Where the modes differ, the test branches on rgbMode().
class ExchangeEditorTest : public ::testing::TestWithParam<bool> {
  protected:
    bool rgbMode() const { return GetParam(); }

    // For the scenarios of the catalogue; a test that needs its own shapes passes a function to
    // the other overload.
    void prepare(const char* scenario) {
        prepare([scenario](ExchangeRig& r) { AddScenario(*r.document, scenario); });
    }
    // The order matters: the log is cleared last, so that neither building the document nor
    // filling the boxes leaves entries in it, and steps are counted from the press that follows.
    void prepare(const std::function<void(ExchangeRig&)>& build) {
        build(rig);
        rig.editor.show(10, 20, 30, rgbMode());
        rig.recorder.clear();
    }

    // A button is no more than two flags, fill or outline and set or get; every press in the
    // fixture's tests goes through here.
    ExchangeStatus press(const Button& b) { return rig.exchange.ExchangeColor(b.isFill, b.isSet); }

    // After a get or the zeros step the boxes, the hex box and the swatch all
    // show the same colour, and the mode is as it was.
    void expectEditorShows(int red, int green, int blue) {
        const FakeEditorView& v = rig.editor.view;
        EXPECT_EQ(v.components, (Boxes{Widen(std::to_string(red)), Widen(std::to_string(green)),
                                       Widen(std::to_string(blue))}));
        // Six digits and the terminating null: 255, 128, 0 gives FF8000.
        char hex[7];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", red, green, blue);
        EXPECT_EQ(v.hex, Widen(hex));
        // Red sits in the low byte and blue in the third, the reverse of the hex text: 255, 128, 0
        // gives 255 + 128 * 256 = 33023.
        EXPECT_EQ(v.swatch, static_cast<std::uint32_t>(red | green << 8 | blue << 16));
        EXPECT_EQ(v.rgbMode, rgbMode());
        EXPECT_TRUE(v.messages.empty());
    }

    // GoogleTest builds a new fixture for each test and parameter, so no document, selection or
    // held application carries over from one test to the next.
    ExchangeRig rig;
};

// The generated suffix is Rgb or Hex, so a failing test names its mode.
INSTANTIATE_TEST_SUITE_P(BothModes, ExchangeEditorTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rgb" : "Hex"; });

TEST_P(ExchangeEditorTest, NothingSelectedResetsTheEditorToBlackAndWritesNothing) {
    prepare("nothing");
    const std::vector<Shape> before = rig.document->shapes();
    for (const Button& b : kButtons) {
        SCOPED_TRACE(b.name);
        // The press before left zeros in the boxes; without showing 10, 20, 30 again, a button
        // that did nothing would pass.
        rig.editor.show(10, 20, 30, rgbMode());
        ASSERT_TRUE(press(b).ok());
        expectEditorShows(0, 0, 0);
        EXPECT_EQ(rig.document->shapes(), before);
    }
}

TEST_P(ExchangeEditorTest, GetShowsTheSelectionsColourInRgb) {
    prepare("one");
    ASSERT_TRUE(press(kGetFill).ok());
    expectEditorShows(255, 128, 0);  // CMYK 0, 50, 100, 0
    ASSERT_TRUE(press(kGetOutline).ok());
    expectEditorShows(0, 0, 255);
}

TEST_P(ExchangeEditorTest, GetWithoutUniformFillOrOutlineShowsTheFreshColourAfterToRgb) {
    prepare("outline-over-fountain");
    // The false keeps the new shape out of the selection, so the first get still meets only the
    // fountain fill. Its colours, 1, 1, 1 and 7, 7, 7, must not turn up in the editor.
    rig.add(UniformShape(RgbColor(1, 1, 1), RgbColor(7, 7, 7), kOutlineNone), false);
    rig.host->setFreshColor(Color(kModelCmyk, 0, 50, 100, 0));
    // Fill: fountain. Outline: select the shape without one instead.
    ASSERT_TRUE(press(kGetFill).ok());
    expectEditorShows(255, 128, 0);

    // The shape added above is the last one in the document.
    const ShapeId noOutline = rig.document->shapes().back().id;
    rig.document->setSelection(std::vector<ShapeId>{noOutline});
    rig.editor.show(10, 20, 30, rgbMode());
    ASSERT_TRUE(press(kGetOutline).ok());
    expectEditorShows(255, 128, 0);

    // A fresh colour that ToRGB cannot bring into RGB gives zeros.
    rig.host->setFreshColor(Color(kModelMixed, 0));
    rig.editor.show(10, 20, 30, rgbMode());
    ASSERT_TRUE(press(kGetOutline).ok());
    expectEditorShows(0, 0, 0);
}

TEST_P(ExchangeEditorTest, GetOfAColourThatToRgbLeavesOutsideRgbGivesZeros) {
    prepare([](ExchangeRig& r) {
        // Fill and outline get different models, so the two buttons below test two separate
        // colours that end as zeros.
        r.add(UniformShape(Color(kModelUserInk, 1), Color(kModelMixed, 0)));
    });
    for (const Button& b : {kGetFill, kGetOutline}) {
        SCOPED_TRACE(b.name);
        rig.editor.show(10, 20, 30, rgbMode());
        ASSERT_TRUE(press(b).ok());
        expectEditorShows(0, 0, 0);
    }
}

TEST_P(ExchangeEditorTest, GetFromEveryModelShowsItsScreenColour) {
    prepare("nothing");
    const HostColor colours[] = {
        Color(kModelPantone, 1),        Color(kModelCmyk, 0, 50, 100, 0),
        Color(kModelCmy, 0, 127, 255),  RgbColor(12, 34, 56),
        Color(kModelHsb, 30, 100, 100), Color(kModelHls, 240, 50, 100),
        Color(kModelBlackWhite, 1),     Color(kModelGray, 77),
        Color(kModelYiq, 128, 0, 0),    Color(kModelLab, 1000, 0, 0),
        Color(kModelPantoneHex, 4),     Color(kModelRegistration, 0),
        Color(kModelSpot, 0),           Color(kModelMultichannel, 50, 0, 0, 20),
    };
    for (const HostColor& colour : colours) {
        SCOPED_TRACE(colour.model);
        // Shapes pile up in the document, but the selection is replaced each time, so the get sees
        // only the newest one.
        const ShapeId id = rig.add(UniformShape(colour));
        rig.document->setSelection(std::vector<ShapeId>{id});
        rig.editor.show(10, 20, 30, rgbMode());
        ASSERT_TRUE(press(kGetFill).ok());
        // The result is dereferenced unchecked, so a model may join the list only if ScreenRgb
        // gives a value for it.
        const Rgb rgb = *ScreenRgb(colour);
        expectEditorShows(rgb.red, rgb.green, rgb.blue);
        EXPECT_EQ(rig.shape(id).fill.color, colour) << "a get changes nothing in the host";
    }
}

TEST_P(ExchangeEditorTest, SetFillConvertsBackIntoEachShapesModel) {
    prepare("three-models");
    rig.editor.show(255, 128, 0, rgbMode());
    ASSERT_TRUE(press(kSetFill).ok());
    const auto& shapes = rig.document->shapes();
    EXPECT_EQ(shapes[0].fill.color, RgbColor(255, 128, 0));
    // Full red leaves no cyan, 128 of 255 leaves about 50 percent magenta, and zero blue gives 100
    // percent yellow.
    EXPECT_EQ(shapes[1].fill.color, Color(kModelCmyk, 0, 50, 100, 0));
    EXPECT_EQ(shapes[2].fill.color, RgbColor(255, 128, 0)) << "registration has no conversion back";
    for (const Shape& s : shapes) {
        EXPECT_EQ(s.fill.kind, kFillUniform);
    }
}

TEST_P(ExchangeEditorTest, SetFillAfterModelTwoConvertsANonUniformFillIntoModelTwo) {
    prepare("fountain-after-cmyk");
    rig.editor.show(0, 0, 255, rgbMode());
    ASSERT_TRUE(press(kSetFill).ok());
    const auto& shapes = rig.document->shapes();
    // Blue 0, 0, 255 becomes full cyan and magenta. The second shape has no uniform fill to take a
    // model from and ends in the same model as the shape before it, not in RGB.
    EXPECT_EQ(shapes[0].fill.color, Color(kModelCmyk, 100, 100, 0, 0));
    // Written back all the same: the fill shows the colour and is uniform now.
    EXPECT_EQ(shapes[1].fill.kind, kFillUniform);
    EXPECT_EQ(shapes[1].fill.color, Color(kModelCmyk, 100, 100, 0, 0));
}

TEST_P(ExchangeEditorTest, SetOutlineTakesTheOutlinesModelOverAFillThatIsNotUniform) {
    prepare("outline-over-fountain");
    rig.editor.show(255, 0, 0, rgbMode());
    ASSERT_TRUE(press(kSetOutline).ok());
    const Shape& s = rig.document->shapes()[0];
    // Pure red is hue 0 at full saturation and brightness. The result is in the outline's own
    // model, although the fill could not supply one.
    EXPECT_EQ(s.outline.color, Color(kModelHsb, 0, 100, 100));
    EXPECT_EQ(s.fill.kind, kFillFountain) << "the fill is not touched";
}

TEST_P(ExchangeEditorTest, SetOutlineGivesAShapeWithoutOutlineAnOutline) {
    prepare([](ExchangeRig& r) {
        // The shape carries a gray outline colour while its outline kind is none. That gray must
        // not decide the model: the result below is RGB.
        r.add(UniformShape(RgbColor(1, 1, 1), Color(kModelGray, 10), kOutlineNone));
    });
    ASSERT_TRUE(press(kSetOutline).ok());
    const Shape& s = rig.document->shapes()[0];
    EXPECT_EQ(s.outline.kind, kOutlineSolid);
    // Nothing was copied: the fresh colour's model (RGB) was recorded.
    EXPECT_EQ(s.outline.color, RgbColor(10, 20, 30));
}

TEST_P(ExchangeEditorTest, SetLeavesTheEditorAsItWasAndNeverReadsTheHexBox) {
    prepare("three-models");
    if (!rgbMode()) {
        // Half-typed hex text: the boxes hold 255, 8, 0 while the hex box shows FF8.
        rig.editor.view.hex = u"FF8";
        // Assigning view.hex runs no handler, so the change is raised by hand to bring the boxes
        // into line with the text.
        rig.editor.editor.hexChange();
    }
    // This is a copy, not a reference, so it keeps the state from before the presses. It has to be
    // taken after the half-typed text has been handled.
    const FakeEditorView before = rig.editor.view;
    for (const Button& b : {kSetFill, kSetOutline}) {
        SCOPED_TRACE(b.name);
        // The hex handler may have read the box during the setup, so the count starts from zero
        // for each press.
        rig.editor.view.hexReads = 0;
        ASSERT_TRUE(press(b).ok());
        EXPECT_EQ(rig.editor.view.components, before.components);
        EXPECT_EQ(rig.editor.view.hex, before.hex);
        EXPECT_EQ(rig.editor.view.swatch, before.swatch);
        EXPECT_EQ(rig.editor.view.rgbMode, before.rgbMode);
        EXPECT_EQ(rig.editor.view.hexReads, 0);
    }
    // The boxes' colour reached the host, in each shape's model.
    const Rgb expected = rgbMode() ? Rgb{10, 20, 30} : Rgb{255, 8, 0};
    const auto& shapes = rig.document->shapes();
    EXPECT_EQ(shapes[0].fill.color, RgbColor(expected.red, expected.green, expected.blue));
    EXPECT_EQ(shapes[1].fill.color, ConvertFromRgb(expected, kModelCmyk));
    EXPECT_EQ(shapes[0].outline.color, ConvertFromRgb(expected, kModelLab));
}

TEST_P(ExchangeEditorTest, AFailedGetKeepsTheBoxesItHadWritten) {
    prepare("one");
    // The number depends on the exact order of host steps in a fill get. The operation name is
    // asserted below, so a changed order stops the test there instead of giving puzzling box
    // values.
    rig.recorder.failAt(19);  // GreenValue, after red was written
    const ExchangeStatus status = press(kGetFill);
    ASSERT_FALSE(status.ok());
    ASSERT_EQ(status.failure().step.operation, u"GreenValue");
    // Only red was replaced, by 255; green and blue are still the 20 and 30 shown before. In hex,
    // FF141E is 255, 20, 30 and 0A141E is 10, 20, 30.
    EXPECT_EQ(rig.editor.view.components, (Boxes{u"255", u"20", u"30"}));
    // In RGB mode the red box's change handler already refreshed hex and
    // swatch; in hex mode they wait for a RefreshHex that never comes.
    EXPECT_EQ(rig.editor.view.hex, rgbMode() ? u"FF141E" : u"0A141E");
}

TEST(ExchangeUnreachable, EveryButtonReportsThatTheApplicationCouldNotBeReached) {
    UnreachableClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    // The order must match kButtons, since both are read with the same index: get fill, get
    // outline, set fill, set outline.
    const char16_t* expected[] = {
        u"Could not get the fill color: the drawing application could not be reached.",
        u"Could not get the outline color: the drawing application could not be reached.",
        u"Could not set the fill color: the drawing application could not be reached.",
        u"Could not set the outline color: the drawing application could not be reached.",
    };
    for (int i = 0; i < 4; ++i) {
        const Button& b = kButtons[i];
        SCOPED_TRACE(b.name);
        const ExchangeStatus status = exchange.ExchangeColor(b.isFill, b.isSet);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(ExchangeFailureMessage(b.isFill, b.isSet, status.failure()),
                  std::u16string(expected[i]) +
                      u"\nFailed step: CreateObject on the application (creation).");
        // Creation failed, so there is nothing to hold, and the next button starts with creation
        // again. The boxes keep their values, unlike after a press with nothing selected.
        EXPECT_FALSE(exchange.holdsApplication());
        EXPECT_EQ(editor.view.components, (Boxes{u"10", u"20", u"30"}));
    }
}

TEST(ExchangeNoDocument, TheFailureSaysThereIsNoOpenDocument) {
    // A host without a document: the application can be created, and the exchange first fails when
    // it asks for the current document.
    auto host = std::make_shared<DrawingHost>();
    StandInClassFactory factory(host);
    FakeExchangeEditor editor;
    ColorExchange exchange(factory, editor);
    const ExchangeStatus status = exchange.ExchangeColor(kFill, kGet);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(ExchangeFailureMessage(kFill, kGet, status.failure()),
              u"Could not get the fill color: the drawing application has no open document.\n"
              u"Failed step: CurrentDocument on the application (typed call).");
    // A missing document does not mean the host has gone, so the application stays held for the
    // next exchange.
    EXPECT_TRUE(exchange.holdsApplication());
    EXPECT_TRUE(host->visible()) << "StartSwitch ran before";
}

}  // namespace
}  // namespace tintwick::test
