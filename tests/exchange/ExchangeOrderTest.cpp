// The host steps of each button, in order, with the box writes between them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ExchangeCases.h"

namespace tintwick::test {
namespace {

using Table = std::vector<std::string>;

// Strings the step lists together in the order given, so an expected log can be built from named
// pieces. An empty Table adds nothing, which lets a caller drop a piece with a conditional, as the
// test over model codes does.
Table Join(std::initializer_list<Table> parts) {
    Table all;
    for (const Table& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Every exchange begins so; the first also creates the application.
const Table kCreateApplication = {
    "create: application.CreateObject(application class, application interface)"};
const Table kStart = {
    "typed: application.StartSwitch(true)",
    "typed: application.CurrentDocument()",
    "query: document.QueryInterface(document interface)",
    "typed: document.SelectedShapes()",
    "typed: selected shapes.ShapeCount()",
};
// Follows kStart directly when the count is zero: no working colour is created, and the boxes are
// set to 0 before a single RefreshHex().
const Table kZeros = {
    "box: write txtC(0) = \"0\"",
    "box: write txtC(1) = \"0\"",
    "box: write txtC(2) = \"0\"",
    "box: RefreshHex()",
};
// One working colour serves the whole exchange. A Set over several shapes reuses it, so what one
// shape leaves in it is still there for the next.
const Table kWorkingColour = {"create: working color.CreateObject(color class, color interface)"};

// Set path.
const Table kOpenSelection = {"typed: document.SelectedShapes()",
                              "enum: selected shapes.NewEnum()"};
// A Set over n shapes takes this step n + 1 times, the last one finding the end. For one shape
// that is the call in setBegin and the one after the write.
const Table kNext = {"enum: enumerator.Next()"};
// The guard reads the kind, and kFillCopy then asks the shape for Fill() again rather than keeping
// the first answer. For a fill that is not uniform the log goes from Type() straight to kRecord.
const Table kFillGuard = {"name: shape.Fill()", "name: fill.Type()"};
const Table kFillCopy = {
    "name: shape.Fill()",
    "name: fill.UniformColor()",
    "query: fill color.QueryInterface(color interface)",
    "typed: working color.CopyFrom(fill color)",
};
const Table kOutlineGuard = {
    "name: shape.Outline()",
    "query: outline.QueryInterface(outline interface)",
    "typed: outline.OutlineKind()",
};
const Table kOutlineCopy = {
    "name: shape.Outline()",
    "name: outline.Color()",
    "query: outline color.QueryInterface(color interface)",
    "typed: working color.CopyFrom(outline color)",
};
// Taken before the shape's colour is converted, because ToRGB() replaces the model. The code read
// here decides whether kToRgb is needed and which Back() follows the boxes.
const Table kRecord = {"typed: working color.ModelCode()"};
const Table kToRgb = {"typed: working color.ToRGB()"};
// The boxes are read anew for each shape, not once per exchange. The SetRGB() arguments are the
// box values, so a test using this table must have the editor show 10, 20, 30 first.
const Table kSetBoxes = {
    "box: read txtC(0)",
    "box: read txtC(1)",
    "box: read txtC(2)",
    "typed: working color.SetRGB(10, 20, 30)",
};
Table Back(const char* conversion) {
    return {std::string("typed: working color.") + conversion + "()"};
}
// The shape's colour is fetched again by name and assigned from the working colour. The query on
// the working colour is logged after the assignment and is part of the expected sequence.
const Table kFillWrite = {
    "name: shape.Fill()",
    "name: fill.UniformColor()",
    "name: fill color.CopyAssign(&working color)",
    "query: working color.QueryInterface(color interface)",
};
const Table kOutlineWrite = {
    "name: shape.Outline()",
    "name: outline.Color()",
    "name: outline color.CopyAssign(&working color)",
    "query: working color.QueryInterface(color interface)",
};

// Get path.
const Table kGetFillGuard = {
    "typed: document.SelectionShape()",
    "typed: shape.ShapeFill()",
    "typed: fill.FillKind()",
};
// Like its guard, this starts again from SelectionShape(). A Get looks at that one shape and opens
// no enumerator, whereas a Set walks the selection.
const Table kGetFillCopy = {
    "typed: document.SelectionShape()",
    "typed: shape.ShapeFill()",
    "typed: fill.FillColor()",
    "typed: working color.CopyFrom(fill color)",
};
const Table kGetOutlineGuard = {
    "typed: document.SelectionShape()",
    "typed: shape.ShapeOutline()",
    "typed: outline.OutlineKind()",
};
const Table kGetOutlineCopy = {
    "typed: document.SelectionShape()",
    "typed: shape.ShapeOutline()",
    "typed: outline.OutlineColor()",
    "typed: working color.CopyFrom(outline color)",
};
// The same step text as kRecord. A Get takes it twice, before deciding on ToRGB() and again before
// reading the components, even when no conversion came between.
const Table kModelCode = {"typed: working color.ModelCode()"};
// Each component is read and written to its box before the next is read, so host steps and box
// writes alternate. The arguments are the decimal texts expected in the boxes.
Table Components(const char* red, const char* green, const char* blue) {
    return {
        "typed: working color.RedValue()",
        std::string("box: write txtC(0) = \"") + red + "\"",
        "typed: working color.GreenValue()",
        std::string("box: write txtC(1) = \"") + green + "\"",
        "typed: working color.BlueValue()",
        std::string("box: write txtC(2) = \"") + blue + "\"",
        "box: RefreshHex()",
    };
}

struct Expected {
    Case which;
    Table steps;
};

// Pairs each scenario and button with its full log. The scenario names must be ones Prepare()
// accepts. begin is shared by exchanges that found a selection, and setBegin carries on to the
// first shape.
std::vector<Expected> ExpectedTables() {
    const char* const nothing = "nothing";
    const char* const one = "one";
    const char* const three = "three-models";
    const char* const fountain = "fountain-after-cmyk";
    const char* const outline = "outline-over-fountain";
    const Table begin = Join({kCreateApplication, kStart, kWorkingColour});
    const Table setBegin = Join({begin, kOpenSelection, kNext});
    std::vector<Expected> tables;

    // Nothing selected: the same for all four buttons, nothing written to the host.
    for (const Button& b : kButtons) {
        tables.push_back({{nothing, b}, Join({kCreateApplication, kStart, kZeros})});
    }

    // One shape, fill CMYK (orange), outline RGB blue.
    tables.push_back({{one, kGetFill},
                      Join({begin, kGetFillGuard, kGetFillCopy, kModelCode, kToRgb, kModelCode,
                            Components("255", "128", "0")})});
    // The outline is already RGB, so the two model reads follow each other with no ToRGB() between
    // them.
    tables.push_back({{one, kGetOutline},
                      Join({begin, kGetOutlineGuard, kGetOutlineCopy, kModelCode, kModelCode,
                            Components("0", "0", "255")})});
    // The CMYK fill makes the full round: to RGB, overwritten from the boxes, back to CMYK,
    // written to the shape.
    tables.push_back({{one, kSetFill},
                      Join({setBegin, kFillGuard, kFillCopy, kRecord, kToRgb, kSetBoxes,
                            Back("ToCMYK"), kFillWrite, kNext})});
    tables.push_back(
        {{one, kSetOutline},
         Join({setBegin, kOutlineGuard, kOutlineCopy, kRecord, kSetBoxes, kOutlineWrite, kNext})});

    // Fills in RGB, CMYK and registration: only CMYK is converted back.
    tables.push_back(
        {{three, kSetFill},
         Join({setBegin,       kFillGuard, kFillCopy,  kRecord,    kSetBoxes, kFillWrite,
               kNext,          kFillGuard, kFillCopy,  kRecord,    kToRgb,    kSetBoxes,
               Back("ToCMYK"), kFillWrite, kNext,      kFillGuard, kFillCopy, kRecord,
               kToRgb,         kSetBoxes,  kFillWrite, kNext})});
    // Outlines in Lab, grey and none: the third copies nothing and so keeps
    // the grey model the second left in the working colour.
    tables.push_back({{three, kSetOutline},
                      Join({setBegin,      kOutlineGuard,  kOutlineCopy,  kRecord,   kToRgb,
                            kSetBoxes,     Back("ToLab"),  kOutlineWrite, kNext,     kOutlineGuard,
                            kOutlineCopy,  kRecord,        kToRgb,        kSetBoxes, Back("ToGray"),
                            kOutlineWrite, kNext,          kOutlineGuard, kRecord,   kToRgb,
                            kSetBoxes,     Back("ToGray"), kOutlineWrite, kNext})});
    // Three shapes are selected, yet one fill is read: the RGB one, which the Set above meets
    // first.
    tables.push_back({{three, kGetFill},
                      Join({begin, kGetFillGuard, kGetFillCopy, kModelCode, kModelCode,
                            Components("200", "100", "50")})});

    // No uniform fill after one in model 2: nothing copied, still converted
    // into model 2 and written back.
    tables.push_back({{fountain, kSetFill},
                      Join({setBegin, kFillGuard, kFillCopy, kRecord, kToRgb, kSetBoxes,
                            Back("ToCMYK"), kFillWrite, kNext, kFillGuard, kRecord, kToRgb,
                            kSetBoxes, Back("ToCMYK"), kFillWrite, kNext})});

    // An outline over a fill that is not uniform: the guard looks at the outline only.
    tables.push_back({{outline, kSetOutline},
                      Join({setBegin, kOutlineGuard, kOutlineCopy, kRecord, kToRgb, kSetBoxes,
                            Back("ToHSB"), kOutlineWrite, kNext})});
    // 102, 170, 204 is hue 200, saturation 50, brightness 80 in RGB: the largest part is 0.8 * 255
    // = 204, the smallest is half of that, and green lies a third of the way down from 204 to 102.
    tables.push_back({{outline, kGetOutline},
                      Join({begin, kGetOutlineGuard, kGetOutlineCopy, kModelCode, kToRgb,
                            kModelCode, Components("102", "170", "204")})});
    // Get fill of a fill that is not uniform: the fresh colour (RGB black).
    tables.push_back(
        {{outline, kGetFill},
         Join({begin, kGetFillGuard, kModelCode, kModelCode, Components("0", "0", "0")})});
    return tables;
}

// Each case gets a fresh rig, so each log starts with the creation of the application. Whole logs
// are compared, so an extra, missing or moved step fails.
TEST(ExchangeOrder, EachButtonTakesItsStepsInOrder) {
    for (const Expected& expected : ExpectedTables()) {
        SCOPED_TRACE(std::string(expected.which.scenario) + " " + expected.which.button.name);
        ExchangeRig rig;
        Prepare(rig, expected.which.scenario);
        const HostStatus status =
            rig.exchange.ExchangeColor(expected.which.button.isFill, expected.which.button.isSet);
        ASSERT_TRUE(status.ok()) << Narrow(status.failure().reason);
        EXPECT_EQ(rig.recorder.log(), expected.steps);
        // The exchange's own count is held against the recorder's steps, not against the log,
        // which also holds the box lines.
        EXPECT_EQ(rig.exchange.lastStepCount(),
                  static_cast<std::int64_t>(rig.recorder.steps().size()));
    }
}

// Which recorded models a Set converts back into is the exchange's own rule,
// whatever models the host knows: eight conversions, and RGB for every other
// code, the host's inks, registration and mixed among them, and codes that
// are no host's.
TEST(ExchangeOrder, SetConvertsBackIntoEightModelsAndLeavesEveryOtherInRgb) {
    const struct {
        std::int32_t code;
        const char* back;  // the conversion, or none
    } cases[] = {
        {2, "ToCMYK"}, {4, "ToCMY"},  {6, "ToHSB"},  {7, "ToHLS"},   {8, "ToBW"},   {9, "ToGray"},
        {11, "ToYIQ"}, {12, "ToLab"}, {1, nullptr},  {5, nullptr},   {14, nullptr}, {20, nullptr},
        {22, nullptr}, {25, nullptr}, {26, nullptr}, {99, nullptr},  {3, nullptr},  {10, nullptr},
        {13, nullptr}, {0, nullptr},  {-1, nullptr}, {100, nullptr},
    };
    const Table setBegin =
        Join({kCreateApplication, kStart, kWorkingColour, kOpenSelection, kNext});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ExchangeRig rig;
        // The components can all be zero: the model code picks the steps, and the boxes replace
        // the values before the write.
        const ShapeId id = rig.add(UniformShape(Color(c.code, 0)));
        rig.editor.show(10, 20, 30);
        rig.recorder.clear();
        ASSERT_TRUE(rig.exchange.ExchangeColor(kFill, kSet).ok());
        // Code 7 gives ToRGB(), the boxes, ToHLS() and the write; code 20 gives the same without a
        // conversion back; code 5 is RGB already and is converted in neither direction.
        EXPECT_EQ(rig.recorder.log(),
                  Join({setBegin, kFillGuard, kFillCopy, kRecord, c.code == 5 ? Table{} : kToRgb,
                        kSetBoxes, c.back ? Back(c.back) : Table{}, kFillWrite, kNext}));
        // Looks at the shape in the host rather than at the log. The result of ConvertFromRgb() is
        // dereferenced just for rows that name a conversion, so it must hold a value for those
        // codes.
        EXPECT_EQ(rig.shape(id).fill.color,
                  c.back ? *ConvertFromRgb({10, 20, 30}, c.code) : RgbColor(10, 20, 30));
    }
}

// One rig serves all the buttons in turn. An earlier Get rewrites the boxes that a later Set
// reads, so just the first log entry is compared, not the whole sequence.
TEST(ExchangeOrder, ApplicationIsCreatedOnceAndHeld) {
    ExchangeRig rig;
    Prepare(rig, "one");
    for (const Button& b : kButtons) {
        SCOPED_TRACE(b.name);
        rig.recorder.clear();
        ASSERT_TRUE(rig.exchange.ExchangeColor(b.isFill, b.isSet).ok());
        // Comparing addresses works because b is a reference into kButtons; a copy would never
        // match.
        const bool first = &b == &kButtons[0];
        EXPECT_EQ(rig.recorder.log().front(), first ? kCreateApplication.front() : kStart.front());
        EXPECT_TRUE(rig.exchange.holdsApplication());
    }
}

TEST(ExchangeOrder, ObjectsOfAnExchangeAreReleasedWhenItEnds) {
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(std::string(c.scenario) + " " + c.button.name);
        ExchangeRig rig;
        Prepare(rig, c.scenario);
        ASSERT_TRUE(rig.exchange.ExchangeColor(c.button.isFill, c.button.isSet).ok());
        // Only the application object is still held, on both sides.
        EXPECT_EQ(rig.host->liveObjectCount(), 1);
        // The host counts its objects and the recorder its wrappers, so a reference kept on either
        // side raises one of the two numbers above 1.
        EXPECT_EQ(rig.recorder.liveWrappers(), 1);
    }
    // And the application object goes with the exchange.
    ExchangeRig rig;
    {
        StandInClassFactory factory(rig.host);
        FakeExchangeEditor editor;
        // Declared last, so it is destroyed first, while the factory and editor it was built with
        // still exist.
        ColorExchange exchange(factory, editor);
        ASSERT_TRUE(exchange.ExchangeColor(kFill, kGet).ok());
        EXPECT_EQ(rig.host->liveObjectCount(), 1);
    }
    EXPECT_EQ(rig.host->liveObjectCount(), 0);
}

}  // namespace
}  // namespace tintwick::test
