/*
 * Table-driven checks of the text and number helpers behind the colour boxes: reading a leading
 * number, writing decimal and hex, rounding halves to even, strict integer parsing and cutting hex
 * text into components. The helpers are called directly and no state is shared, so the tests may
 * run in any order. A failed conversion is a result without a value, which the tests keep apart
 * from a result of 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestText.h"
#include "text/DecimalText.h"
#include "text/HexSplit.h"
#include "text/HexText.h"
#include "text/RoundHalfEven.h"
#include "text/StrictInteger.h"
#include "text/TextValue.h"

namespace tintwick {
namespace {

using test::Narrow;

struct TextValueCase {
    std::u16string_view text;
    double value;
};

TEST(TextValue, ReadsTheLeadingNumber) {
    // Blanks are dropped even between digits, so "5\t5\n5" reads as 555 and "& h1" as 1. Reading
    // stops at the first character that cannot extend the number: "1.5.5" gives 1.5, and "1e+"
    // gives 1 because an exponent counts only with digits after it. Text without a leading number
    // gives 0, not a failure.
    const TextValueCase cases[] = {
        {u"12a", 12},
        {u"a12", 0},
        {u"1.5", 1.5},
        {u"1e2", 100},
        {u"9e9", 9e9},
        {u" 7", 7},
        {u"5 5", 55},
        {u"5\t5\n5", 555},
        {u"", 0},
        {u"-", 0},
        {u".", 0},
        {u"+", 0},
        {u"-12", -12},
        {u"+12", 12},
        {u"-.5", -0.5},
        {u".25", 0.25},
        {u"1e", 1},
        {u"1e+", 1},
        {u"2E-1", 0.2},
        {u"1.5.5", 1.5},
        {u"007", 7},
        {u"&hF", 15},
        {u"&HfF", 255},
        {u"&h", 0},
        {u"&hG", 0},
        {u"&o17", 15},
        {u"&O8", 0},
        {u"& h1", 1},
        {u"&x1", 0},
        {u"--5", 0},
        {u"1e-400", 0},
        {u"0.1", 0.1},
        {u"123456789012345678901234567890", 123456789012345678901234567890.0},
        {u"1\r2", 1},  // carriage return is no blank
    };
    for (const auto& c : cases) {
        const auto value = TextValue(c.text);
        // ASSERT ends the test here because the next line dereferences the result. A merely wrong
        // value uses EXPECT, so the later rows still run.
        ASSERT_TRUE(value.has_value()) << Narrow(c.text);
        EXPECT_EQ(*value, c.value) << Narrow(c.text);
    }
}

TEST(TextValue, IsCorrectlyRounded) {
    // Compared without tolerance: the parser must reach the same double as the compiler does for
    // the literal. The other two texts are the smallest normal and the largest finite double.
    EXPECT_EQ(*TextValue(u"0.1"), 0.1);
    EXPECT_EQ(*TextValue(u"2.2250738585072014e-308"), 2.2250738585072014e-308);
    EXPECT_EQ(*TextValue(u"1.7976931348623157e308"), 1.7976931348623157e308);
}

TEST(TextValue, FailsBeyondTheDoubleRange) {
    // Overflow fails, while underflow does not: "1e-400" in the table above gives 0. The last
    // exponent does not even fit 32 bits.
    for (std::u16string_view text : {u"1e309", u"-1e400", u"1e999999999999999999"}) {
        EXPECT_FALSE(TextValue(text).has_value()) << Narrow(text);
    }
    EXPECT_EQ(TextValueSaturating(u"1e309"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextValueSaturating(u"-1e309"), -std::numeric_limits<double>::infinity());
    // 300 hex digits make a number near 2 to the 1200th, past the double limit of 2 to the 1024th.
    EXPECT_FALSE(TextValue(u"&h" + std::u16string(300, u'F')).has_value());
}

TEST(DecimalText, WritesWholeNumbersPlainly) {
    EXPECT_EQ(DecimalText(std::int32_t{0}), u"0");
    EXPECT_EQ(DecimalText(std::int32_t{255}), u"255");
    EXPECT_EQ(DecimalText(std::int32_t{-1}), u"-1");
    // The smallest value has no positive counterpart in 32 bits, so negating first and then
    // writing digits would overflow.
    EXPECT_EQ(DecimalText(std::numeric_limits<std::int32_t>::min()), u"-2147483648");
    EXPECT_EQ(DecimalText(std::int16_t{-32768}), u"-32768");
    EXPECT_EQ(DecimalText(255.0), u"255");
    // Negative zero loses its sign, and 9e9 below is written out in full although it exceeds 32
    // bits.
    EXPECT_EQ(DecimalText(-0.0), u"0");
    EXPECT_EQ(DecimalText(9e9), u"9000000000");
    EXPECT_EQ(DecimalText(-1.0), u"-1");
}

TEST(HexText, UppercaseWithoutLeadingZeros) {
    EXPECT_EQ(HexText(0), u"0");
    EXPECT_EQ(HexText(10), u"A");
    EXPECT_EQ(HexText(255), u"FF");
    EXPECT_EQ(HexText(256), u"100");
    EXPECT_EQ(HexText(0xFFFFFFFFu), u"FFFFFFFF");
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double in;
        std::int32_t out;
    };
    // The range applies to the rounded value: -2147483648.5 goes to the even -2147483648 and fits.
    // 1.4999999999999998 is the double just below 1.5, so it is no half and gives 1.
    for (const Case& c : {Case{2.5, 2},
                          {3.5, 4},
                          {0.5, 0},
                          {-0.5, 0},
                          {255.5, 256},
                          {-0.6, -1},
                          {-1.5, -2},
                          {1.4999999999999998, 1},
                          {2147483647.4, 2147483647},
                          {-2147483648.5, -2147483648}}) {
        EXPECT_EQ(RoundHalfEven(c.in, IntegerRange::Bits32), c.out) << c.in;
    }
    EXPECT_EQ(RoundHalfEven(32767.4, IntegerRange::Bits16), 32767);
    EXPECT_EQ(RoundHalfEven(-32768.5, IntegerRange::Bits16), -32768);
}

TEST(RoundHalfEven, FailsOutsideTheRange) {
    // Halfway between 2147483647 and 2147483648 the even one wins, and that is out of range.
    // 32767.5 fails in 16 bits the same way.
    EXPECT_FALSE(RoundHalfEven(2147483647.5, IntegerRange::Bits32));
    EXPECT_FALSE(RoundHalfEven(-2147483649.0, IntegerRange::Bits32));
    EXPECT_FALSE(RoundHalfEven(32767.5, IntegerRange::Bits16));
    EXPECT_FALSE(RoundHalfEven(99999, IntegerRange::Bits16));
    EXPECT_FALSE(RoundHalfEven(std::numeric_limits<double>::infinity(), IntegerRange::Bits32));
    EXPECT_FALSE(RoundHalfEven(std::nan(""), IntegerRange::Bits16));
}

TEST(StrictInteger, AcceptsTheTwoFormsOnly) {
    struct Case {
        std::u16string_view text;
        std::optional<std::int32_t> value;
    };
    // Decimal takes a minus but no plus, blank or point. Hex digits are read as a 32-bit pattern,
    // so "&hFFFFFFFF" is -1. A bare "&h" is 0, yet an empty text and a bare "-" fail.
    const Case cases[] = {
        {u"0", 0},
        {u"255", 255},
        {u"-7", -7},
        {u"2147483647", 2147483647},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"2147483648", std::nullopt},
        {u"&hFF", 255},
        {u"&Hff", 255},
        {u"&hFFFFFFFF", -1},
        {u"&h80000000", std::numeric_limits<std::int32_t>::min()},
        {u"&h000000000FF", 255},  // leading zeros do not count
        {u"&h123456789", std::nullopt},
        {u"&hFG", std::nullopt},
        {u"&hF F", std::nullopt},
        {u"&h F", std::nullopt},
        {u"&h", 0},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"+5", std::nullopt},
        {u" 5", std::nullopt},
        {u"5 ", std::nullopt},
        {u"1.0", std::nullopt},
        {u"&o7", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrictInteger(c.text), c.value) << Narrow(c.text);
    }
}

TEST(SplitHex, CutsTheTextIntoPairs) {
    struct Case {
        std::u16string_view text;
        RgbComponents rgb;
    };
    // Pairs are cut from the left, and a lone last digit counts as itself: "FF800" is FF, 80, 0,
    // and "F" is 15. Missing pairs are 0, digits after the sixth do not reach the components, and
    // "#" is dropped wherever it stands.
    const Case cases[] = {
        {u"FF8000", {255, 128, 0}}, {u"#00FF00", {0, 255, 0}},  {u"F", {15, 0, 0}},
        {u"FF8", {255, 8, 0}},      {u"FF80", {255, 128, 0}},   {u"FF800", {255, 128, 0}},
        {u"ff", {255, 0, 0}},       {u"1234567", {18, 52, 86}}, {u"FFFFFFFF", {255, 255, 255}},
        {u"#", {0, 0, 0}},          {u"F#F#8", {255, 8, 0}},    {u"0000000001", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto rgb = SplitHex(c.text);
        ASSERT_TRUE(rgb.has_value()) << Narrow(c.text);
        EXPECT_EQ(*rgb, c.rgb) << Narrow(c.text);
    }
}

TEST(SplitHex, RefusesInvalidTexts) {
    // Leading zeros aside, nine digits are too many, though eight pass in the table above.
    for (std::u16string_view text : {u"FG", u"F F", u"123456789", u" FF", u"G"}) {
        EXPECT_FALSE(SplitHex(text).has_value()) << Narrow(text);
    }
    // The length is a 16-bit count: 32767 characters are taken, one more is not.
    const std::u16string longest = std::u16string(32767 - 6, u'0') + u"FF8000";
    // Leading zeros keep their places in the cut: the first six characters are zeros, so the
    // FF8000 at the end never shows.
    EXPECT_EQ(SplitHex(longest), (RgbComponents{0, 0, 0}));
    EXPECT_TRUE(SplitHex(std::u16string(32767, u'0')).has_value());
    EXPECT_FALSE(SplitHex(std::u16string(32768, u'0')).has_value());
    // The "#" does not count towards the length, so 32768 characters pass here.
    EXPECT_TRUE(SplitHex(u"#" + std::u16string(32767, u'0')).has_value());
}

}  // namespace
}  // namespace tintwick
