// TextValue against an independent reading: the text less its skipped
// characters, the longest number prefix picked by hand and converted by
// strtod (the process never changes its locale, so it is the "C" locale).
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "text/TextValue.h"

namespace {

using tintwick::fuzz::HexDigitValue;
using tintwick::fuzz::IsHexDigit;

// ASCII digits alone count, so the casts to char below lose nothing.
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Copies the longest decimal number at the start of s into plain characters for strtod. The raw
// text is not handed over, because strtod would also take "inf", "nan" and "0x10", while the scan
// here stops after the 0 of "0x10".
void CheckDecimal(std::u16string_view s, double saturated, const std::optional<double>& value) {
    std::size_t pos = 0;
    std::string number;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        number += static_cast<char>(s[pos++]);
    }
    bool anyDigit = false;
    for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
        number += static_cast<char>(s[pos]);
        anyDigit = true;
    }
    if (pos < s.size() && s[pos] == u'.') {
        number += '.';
        for (++pos; pos < s.size() && IsDigit(s[pos]); ++pos) {
            number += static_cast<char>(s[pos]);
            anyDigit = true;
        }
    }
    // A sign or a point without a digit is no number and must read as 0. This comes before the
    // exponent, so "+.e5" is 0 as well.
    if (!anyDigit) {
        FUZZ_CHECK(value && *value == 0.0);
        return;
    }
    // Looks ahead without moving pos, since the exponent counts only once a digit is found: "1e+5"
    // is 100000, but "1e+" is 1.
    if (pos < s.size() && (s[pos] == u'e' || s[pos] == u'E')) {
        std::size_t look = pos + 1;
        std::string exponent = "e";
        if (look < s.size() && (s[look] == u'+' || s[look] == u'-')) {
            exponent += static_cast<char>(s[look++]);
        }
        bool exponentDigits = false;
        for (; look < s.size() && IsDigit(s[look]); ++look) {
            exponent += static_cast<char>(s[look]);
            exponentDigits = true;
        }
        if (exponentDigits) {
            number += exponent;
        }
    }
    const double expected = std::strtod(number.c_str(), nullptr);
    if (std::isinf(expected)) {
        FUZZ_CHECK(!value);
        // Compares the sign too: "-1e999" must saturate to minus infinity.
        FUZZ_CHECK(saturated == expected);
    } else if (std::fabs(expected) >= DBL_MIN) {
        FUZZ_CHECK(value && *value == expected);
    } else {
        // Below the normal range a reading may flush to zero.
        FUZZ_CHECK(value && (*value == expected || *value == 0.0));
    }
}

// Takes the text after the radix prefix and keeps its leading run of digits below base, so octal
// "178" ends before the 8 and is 15.
void CheckRadix(std::u16string_view digits, int base, double saturated,
                const std::optional<double>& value) {
    std::size_t count = 0;
    while (count < digits.size() && IsHexDigit(digits[count]) &&
           HexDigitValue(digits[count]) < base) {
        ++count;
    }
    digits = digits.substr(0, count);
    // Leading zeros carry no bits; counted, they would push a small number out of the exact
    // comparison.
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == u'0') {
        ++first;
    }
    const std::size_t significant = digits.size() - first;
    const std::size_t bitsPerDigit = base == 16 ? 4 : 3;
    // Up to 13 hex or 17 octal digits fit a double's 53-bit significand, so the value must match
    // exactly. An empty run lands here too and must be 0.
    if (significant * bitsPerDigit <= 52) {
        std::uint64_t exact = 0;
        for (char16_t c : digits.substr(first)) {
            exact = exact * static_cast<unsigned>(base) + static_cast<unsigned>(HexDigitValue(c));
        }
        FUZZ_CHECK(value && *value == static_cast<double>(exact));
        return;
    }
    long double approximate = 0;
    for (char16_t c : digits.substr(first)) {
        approximate = approximate * base + HexDigitValue(c);
    }
    const long double max = DBL_MAX;
    // Longer numbers are compared with a relative tolerance, as the running sum may round. Within
    // that tolerance of DBL_MAX neither branch applies, because the sum cannot tell which side the
    // number is on.
    if (approximate < max * (1 - 1e-9L)) {
        FUZZ_CHECK(value && std::fabs(*value - approximate) <= approximate * 1e-9L);
    } else if (approximate > max * (1 + 1e-9L)) {
        FUZZ_CHECK(!value && saturated > 0);
    }
}

}  // namespace

// First holds the two readings against each other: no value exactly when the saturating one is
// infinite, otherwise equal numbers. Then compares them with the independent reading.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = tintwick::fuzz::FuzzText(data, size);
    const double saturated = tintwick::TextValueSaturating(text);
    const std::optional<double> value = tintwick::TextValue(text);
    FUZZ_CHECK(!std::isnan(saturated));
    FUZZ_CHECK(value.has_value() == !std::isinf(saturated));
    FUZZ_CHECK(!value || *value == saturated);

    // Blanks, tabs and line feeds go wherever they stand, so "1 2" is read as 12.
    std::u16string compact;
    for (char16_t c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n') {
            compact += c;
        }
    }
    const std::u16string_view s = compact;
    if (!s.empty() && s[0] == u'&') {
        const char16_t radix = s.size() > 1 ? s[1] : u'\0';
        if (radix == u'h' || radix == u'H') {
            CheckRadix(s.substr(2), 16, saturated, value);
        } else if (radix == u'o' || radix == u'O') {
            CheckRadix(s.substr(2), 8, saturated, value);
        } else {
            // A lone "&", or one before another character, is 0: "&12" does not read as 12.
            FUZZ_CHECK(value && *value == 0.0);
        }
    } else {
        CheckDecimal(s, saturated, value);
    }
    return 0;
}
