/*
 * Checks the UTF-8 decoder with one table of bytes and expected UTF-16 text. Ill-formed input does
 * not stop the decoding: it turns into U+FFFD and the rest is still read.
 */
#include "text/Utf8ToUtf16.h"

#include <gtest/gtest.h>

namespace tintwick {
namespace {

TEST(Utf8ToUtf16, DecodesWellFormedTextAndReplacesEachIllFormedPart) {
    struct Case {
        std::string_view bytes;
        std::u16string_view text;
    };
    // The row with an embedded null gives its lengths, since a plain literal would end there.
    // U+1F600 takes four bytes in and two UTF-16 units out.
    const Case cases[] = {
        {"", u""},
        {"/x=1", u"/x=1"},
        {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xEF\xBF\xBD", u"\uFFFD"},
        // Stray and impossible bytes.
        {"\x80", u"\uFFFD"},
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong "/"
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        // A truncated sequence is one replacement; what breaks it is read anew.
        {"\xE2\x82", u"\uFFFD"},
        {"\xE2\x82/x", u"\uFFFD/x"},
        {"\xF0\x9F\x98\xC3\xA9", u"\uFFFD\u00E9"},
    };
    for (const Case& c : cases) {
        // PrintToString escapes unprintable bytes, so a failing row stays readable.
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text) << testing::PrintToString(std::string(c.bytes));
    }
}

}  // namespace
}  // namespace tintwick
