/*
 * Checks GuidText and ParseGuid against literal texts in both directions. Printing must give
 * uppercase digits in braces, reading takes lowercase as well, and a list of malformed texts must
 * give no value.
 */
#include <gtest/gtest.h>

#include "automation/Guid.h"
#include "automation/HostIdentifiers.h"

namespace tintwick {
namespace {

TEST(Guid, TheHostsIdentifiersPrintAsTheHostWritesThem) {
    const struct {
        Guid id;
        const char16_t* text;
    } cases[] = {
        {kApplicationClass, u"{7A000001-8012-4257-B144-A4FA512BA689}"},
        {kApplicationInterface, u"{398C0002-8D24-11D2-89E7-0000861EBBD6}"},
        {kColorClass, u"{7A000008-8012-4257-B144-A4FA512BA689}"},
        {kColorInterface, u"{398C0009-8583-4382-B9A1-4BDF347594AC}"},
        {kDocumentInterface, u"{398C0051-8583-4382-B9A1-4BDF347594AC}"},
        {kShapeCollectionInterface, u"{398C0052-8583-4382-B9A1-4BDF347594AC}"},
        {kShapeInterface, u"{398C0050-8583-4382-B9A1-4BDF347594AC}"},
        {kFillInterface, u"{398C002B-8583-4382-B9A1-4BDF347594AC}"},
        {kOutlineInterface, u"{398C0038-8583-4382-B9A1-4BDF347594AC}"},
    };
    // Comparing each direction with the literal catches a swapped field that a plain round trip
    // would cancel out.
    for (const auto& c : cases) {
        EXPECT_EQ(GuidText(c.id), c.text);
        EXPECT_EQ(ParseGuid(std::u16string_view(c.text)), c.id);
    }
}

TEST(Guid, FieldsAndCase) {
    const Guid id = ParseGuid(u"{398c002b-8583-4382-b9a1-4bdf347594ac}").value();
    EXPECT_EQ(id, kFillInterface) << "lowercase digits are read";
    // The first three groups are read as whole numbers, the last two as bytes from left to right:
    // B9 lands in data4[0] and the final AC in data4[7].
    EXPECT_EQ(id.data1, 0x398C002Bu);
    EXPECT_EQ(id.data2, 0x8583u);
    EXPECT_EQ(id.data3, 0x4382u);
    EXPECT_EQ(id.data4[0], 0xB9u);
    EXPECT_EQ(id.data4[7], 0xACu);
    // The two extremes show that leading zeros are kept and that a set top bit is not taken for a
    // sign.
    EXPECT_EQ(GuidText(Guid{}), u"{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(GuidText(ParseGuid(u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}").value()),
              u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
}

TEST(Guid, OnlyTheBracedFormIsRead) {
    const char16_t* bad[] = {
        u"",
        u"398C002B-8583-4382-B9A1-4BDF347594AC",     // no braces
        u"{398C002B-8583-4382-B9A1-4BDF347594AC",    // one brace
        u"{398C002B-8583-4382-B9A1-4BDF347594AC}}",  // too long
        u"{398C002B85834382B9A14BDF347594AC}",       // no hyphens
        u"{398C002-B8583-4382-B9A1-4BDF347594AC}",   // hyphen misplaced
        u"{398C002G-8583-4382-B9A1-4BDF347594AC}",   // not a hex digit
        u"{398C002B-8583-4382-B9A1-4BDF347594A }",   // blank
        u"(398C002B-8583-4382-B9A1-4BDF347594AC)",   // other brackets
        u"{+98C002B-8583-4382-B9A1-4BDF347594AC}",   // sign
    };
    // A failure prints the text's length: 0, 36, 37, 39 and 34 tell the first five cases apart,
    // while the last five are all 38 long, the length of a well-formed text.
    for (const char16_t* text : bad) {
        EXPECT_FALSE(ParseGuid(std::u16string_view(text)).has_value())
            << std::u16string(text).size();
    }
}

}  // namespace
}  // namespace tintwick
