/*
 * Tests the conversion between screen RGB and the host's colour models. A table pins exact
 * components for chosen colours, a grid of levels bounds the rounding loss, and the remaining
 * tests cover models without a conversion and components out of range. ScreenRgb and ConvertToRgb
 * are checked side by side: the first gives no value where a colour has no screen equivalent, the
 * second hands the colour back unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "automation/HostColor.h"

namespace tintwick {
namespace {

// 128 lies just above half of 255, so grey and orange show how a model rounds: the CMY complement
// is 127, while the percentage is 50.2 and becomes 50.
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0},
    kBlue{0, 0, 255}, kGrey{128, 128, 128}, kOrange{255, 128, 0};

// The largest single channel counts, not the sum: (255, 0, 1) against (255, 2, 0) gives 2.
int Difference(const Rgb& a, const Rgb& b) {
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The largest channel difference a round trip through the model may give.
int Tolerance(std::int32_t model) {
    // CMY and RGB take the default and must come back exactly, since they keep whole levels from 0
    // to 255. A model in percent cannot: one step of it spans 2.55 levels.
    switch (model) {
        case kModelCmyk:
        case kModelYiq:
            return 2;
        case kModelHsb:
            return 3;
        case kModelLab:
            return 4;
        case kModelHls:
            return 5;
        default:
            return 0;
    }
}

// The grey rows weight the channels: red is 0.299 * 255 = 76, and orange adds 0.587 * 128 for its
// green to reach 151. The black and white rows follow from them: red's 76 and blue's 29 lie below
// 128 and turn black, green's 150 and orange's 151 turn white.
TEST(HostColor, KnownColoursThroughEachModelAndBack) {
    const struct {
        Rgb rgb;
        std::int32_t model;
        // Rows with fewer than four numbers leave the rest at zero.
        std::array<std::int32_t, 4> components;
        Rgb back;  // what the model gives back on screen
    } cases[] = {
        {kBlack, kModelCmyk, {0, 0, 0, 100}, kBlack},
        {kWhite, kModelCmyk, {0, 0, 0, 0}, kWhite},
        {kRed, kModelCmyk, {0, 100, 100, 0}, kRed},
        {kGreen, kModelCmyk, {100, 0, 100, 0}, kGreen},
        {kBlue, kModelCmyk, {100, 100, 0, 0}, kBlue},
        {kGrey, kModelCmyk, {0, 0, 0, 50}, kGrey},
        {kOrange, kModelCmyk, {0, 50, 100, 0}, kOrange},

        {kBlack, kModelCmy, {255, 255, 255}, kBlack},
        {kWhite, kModelCmy, {0, 0, 0}, kWhite},
        {kRed, kModelCmy, {0, 255, 255}, kRed},
        {kGrey, kModelCmy, {127, 127, 127}, kGrey},
        {kOrange, kModelCmy, {0, 127, 255}, kOrange},

        {kBlack, kModelHsb, {0, 0, 0}, kBlack},
        {kWhite, kModelHsb, {0, 0, 100}, kWhite},
        {kRed, kModelHsb, {0, 100, 100}, kRed},
        {kGreen, kModelHsb, {120, 100, 100}, kGreen},
        {kBlue, kModelHsb, {240, 100, 100}, kBlue},
        {kGrey, kModelHsb, {0, 0, 50}, kGrey},
        {kOrange, kModelHsb, {30, 100, 100}, kOrange},

        {kBlack, kModelHls, {0, 0, 0}, kBlack},
        {kWhite, kModelHls, {0, 100, 0}, kWhite},
        {kRed, kModelHls, {0, 50, 100}, kRed},
        {kGreen, kModelHls, {120, 50, 100}, kGreen},
        {kBlue, kModelHls, {240, 50, 100}, kBlue},
        {kGrey, kModelHls, {0, 50, 0}, kGrey},
        {kOrange, kModelHls, {30, 50, 100}, kOrange},

        // Black and white: white from grey level 128 up.
        {kBlack, kModelBlackWhite, {0}, kBlack},
        {kWhite, kModelBlackWhite, {1}, kWhite},
        {kRed, kModelBlackWhite, {0}, kBlack},
        {kGreen, kModelBlackWhite, {1}, kWhite},
        {kBlue, kModelBlackWhite, {0}, kBlack},
        {kGrey, kModelBlackWhite, {1}, kWhite},
        {kOrange, kModelBlackWhite, {1}, kWhite},

        {kBlack, kModelGray, {0}, kBlack},
        {kWhite, kModelGray, {255}, kWhite},
        {kRed, kModelGray, {76}, {76, 76, 76}},
        {kGreen, kModelGray, {150}, {150, 150, 150}},
        {kBlue, kModelGray, {29}, {29, 29, 29}},
        {kGrey, kModelGray, {128}, kGrey},
        {kOrange, kModelGray, {151}, {151, 151, 151}},

        {kBlack, kModelYiq, {0, 0, 0}, kBlack},
        {kWhite, kModelYiq, {255, 0, 0}, kWhite},
        {kRed, kModelYiq, {76, 152, 54}, kRed},
        {kGreen, kModelYiq, {150, -70, -133}, {0, 255, 1}},
        {kBlue, kModelYiq, {29, -82, 79}, {0, 0, 254}},
        {kGrey, kModelYiq, {128, 0, 0}, kGrey},
        {kOrange, kModelYiq, {151, 117, -13}, kOrange},

        // Lab in tenths: sRGB red is L 53.2, a 80.1, b 67.2.
        {kBlack, kModelLab, {0, 0, 0}, kBlack},
        {kWhite, kModelLab, {1000, 0, 0}, kWhite},
        {kRed, kModelLab, {532, 801, 672}, kRed},
        {kGreen, kModelLab, {877, -862, 832}, kGreen},
        {kBlue, kModelLab, {323, 792, -1079}, kBlue},
        {kGrey, kModelLab, {536, 0, 0}, kGrey},
        {kOrange, kModelLab, {671, 428, 740}, kOrange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " rgb " << c.rgb.red << ","
                                        << c.rgb.green << "," << c.rgb.blue);
        const std::optional<HostColor> converted = ConvertFromRgb(c.rgb, c.model);
        // Ends the test here on failure, because the lines below dereference the result.
        ASSERT_TRUE(converted.has_value());
        EXPECT_EQ(*converted, (HostColor{c.model, c.components}));
        // Compared with `back`, not `rgb`, because some models lose information: red through grey
        // returns as 76, 76, 76, and green through YIQ gains a blue of 1.
        EXPECT_EQ(ScreenRgb(*converted), c.back);
        EXPECT_EQ(ConvertToRgb(*converted), RgbColor(c.back.red, c.back.green, c.back.blue));
    }
}

// Every fifth level and both ends, with the levels next to them where
// rounding is hardest.
const std::vector<int> kGrid = [] {
    // The loop adds 52 levels, 0 and 255 among them, so the list holds 56 and each model is tried
    // with 56 * 56 * 56 = 175616 colours. It is not sorted, which the loops using it do not need.
    std::vector<int> levels{1, 2, 253, 254};
    for (int v = 0; v <= 255; v += 5) {
        levels.push_back(v);
    }
    return levels;
}();

TEST(HostColor, RoundTripsStayWithinTheDocumentedRounding) {
    // Grey and black and white are left out: they drop the hue, so no tolerance would be
    // meaningful.
    for (std::int32_t model :
         {kModelCmyk, kModelCmy, kModelRgb, kModelHsb, kModelHls, kModelYiq, kModelLab}) {
        int worst = 0;
        for (int r : kGrid) {
            for (int g : kGrid) {
                for (int b : kGrid) {
                    const Rgb rgb{r, g, b};
                    // Both results are dereferenced unchecked, so a model added to this list must
                    // convert every grid colour in both directions.
                    const HostColor c = *ConvertFromRgb(rgb, model);
                    worst = std::max(worst, Difference(*ScreenRgb(c), rgb));
                }
            }
        }
        // One check per model after the loops reports the worst difference once instead of a
        // failure for each colour.
        EXPECT_LE(worst, Tolerance(model)) << "model " << model;
    }
}

TEST(HostColor, ModelsWithoutConversionBack) {
    // Such a model, or a bare number such as -1, must give no value rather than a nearest match.
    for (std::int32_t model : {kModelPantone, kModelPantoneHex, kModelRegistration, kModelUserInk,
                               kModelSpot, kModelMultichannel, kModelMixed, 0, 3, 10, 13, -1}) {
        EXPECT_FALSE(ConvertFromRgb(kOrange, model).has_value()) << model;
    }
    // Their screen colours: the colour books, black, the inks overprinted,
    // and none at all.
    EXPECT_EQ(ConvertToRgb(HostColor{kModelSpot, {1}}), RgbColor(0, 114, 188));
    // Palette entries count from zero: component 1 in the line above picks this second entry.
    EXPECT_EQ(Palette(kModelSpot)[1].name, u"Spot Blue");
    EXPECT_EQ(ConvertToRgb(HostColor{kModelPantone, {0}}), RgbColor(218, 41, 28));
    EXPECT_EQ(ConvertToRgb(HostColor{kModelPantoneHex, {5}}), RgbColor(0, 166, 81));
    EXPECT_EQ(ConvertToRgb(HostColor{kModelRegistration}), RgbColor(0, 0, 0));
    // These four components are amounts of ink, not an index. No ink leaves white, and the second
    // one alone at 100 gives the same blue as spot colour 1.
    EXPECT_EQ(ConvertToRgb(HostColor{kModelMultichannel, {0, 0, 0, 0}}), RgbColor(255, 255, 255));
    EXPECT_EQ(ConvertToRgb(HostColor{kModelMultichannel, {0, 100, 0, 0}}), RgbColor(0, 114, 188));
    // Red over gold lets through red's share of gold's: 237, 28 * 199 / 255, 36 * 44 / 255.
    EXPECT_EQ(ConvertToRgb(HostColor{kModelMultichannel, {100, 0, 0, 100}}), RgbColor(237, 22, 6));
    // Indexes outside a palette have no colour: 5 was still valid for kModelPantoneHex above, 6 is
    // not, and neither is a negative one.
    for (const HostColor& none :
         {HostColor{kModelUserInk, {4}}, HostColor{kModelMixed}, HostColor{kModelSpot, {4}},
          HostColor{kModelPantoneHex, {6}}, HostColor{kModelPantone, {-1}},
          HostColor{42, {1, 2, 3}}, HostColor{13, {1}}}) {
        EXPECT_FALSE(ScreenRgb(none).has_value()) << none.model;
        // The unchanged result is no error signal of its own; ScreenRgb is what tells the cases
        // apart.
        EXPECT_EQ(ConvertToRgb(none), none) << "left as it is";
    }
}

TEST(HostColor, ComponentsOutsideTheirRangesAreClampedOnTheWayToTheScreen) {
    EXPECT_EQ(ScreenRgb(HostColor{kModelRgb, {300, -5, 128}}), (Rgb{255, 0, 128}));
    // Clamped to 0 and 100 percent, this is full magenta without cyan.
    EXPECT_EQ(ScreenRgb(HostColor{kModelCmyk, {-10, 200, 0, 0}}), (Rgb{255, 0, 255}));
    // The hue is clamped, not wrapped: 720 would wrap to 0 and give pure red, but 359 is one
    // degree short of it and leaves a blue of 255 / 60, about 4.
    EXPECT_EQ(ScreenRgb(HostColor{kModelHsb, {720, 100, 100}}), (Rgb{255, 0, 4}));  // hue 359
    // Clamping applies on the way into a model as well.
    EXPECT_EQ(ConvertFromRgb({300, -1, 0}, kModelRgb), RgbColor(255, 0, 0));
}

}  // namespace
}  // namespace tintwick
