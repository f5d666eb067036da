// StrictInteger against a reading by string comparison, and the texts the
// program writes (DecimalText, HexText) read back to their own numbers.
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "text/DecimalText.h"
#include "text/HexText.h"
#include "text/StrictInteger.h"
#include "text/TextValue.h"

namespace {

using tintwick::fuzz::HexDigitValue;
using tintwick::fuzz::IsHexDigit;

std::u16string_view WithoutLeadingZeros(std::u16string_view digits) {
    while (!digits.empty() && digits.front() == u'0') {
        digits.remove_prefix(1);
    }
    return digits;
}

std::int64_t DigitsValue(std::u16string_view digits, int base) {
    std::int64_t value = 0;
    for (char16_t c : digits) {
        value = value * base + HexDigitValue(c);
    }
    return value;
}

bool IsHexForm(std::u16string_view text) {
    return text.size() >= 2 && text[0] == u'&' && (text[1] == u'h' || text[1] == u'H');
}

// "&h" and hex digits that fit 32 bits ("&h" alone reads as 0), or decimal
// digits with an optional minus sign within the signed 32-bit range.
std::optional<std::int32_t> Expected(std::u16string_view text) {
    if (IsHexForm(text)) {
        const std::u16string_view digits = text.substr(2);
        for (char16_t c : digits) {
            if (!IsHexDigit(c)) {
                return std::nullopt;
            }
        }
        const std::u16string_view significant = WithoutLeadingZeros(digits);
        if (significant.size() > 8) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(DigitsValue(significant, 16)));
    }
    const bool negative = !text.empty() && text[0] == u'-';
    const std::u16string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty()) {
        return std::nullopt;
    }
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const std::u16string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 10) {
        return std::nullopt;
    }
    const std::int64_t value = DigitsValue(significant, 10) * (negative ? -1 : 1);
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return text;
}

void CheckReadsBack(std::int32_t n) {
    const auto bits = static_cast<std::uint32_t>(n);
    const std::u16string hex = tintwick::HexText(bits);
    FUZZ_CHECK(tintwick::StrictInteger(u"&h" + hex) == n);
    FUZZ_CHECK(tintwick::StrictInteger(u"&H000" + Lower(hex)) == n);
    FUZZ_CHECK(tintwick::StrictInteger(tintwick::DecimalText(n)) == n);
    // One digit more fits only while the value stays in range.
    FUZZ_CHECK(tintwick::StrictInteger(u"&h" + hex + u"0").has_value() == (bits < 0x10000000u));
    const std::int64_t tenfold = static_cast<std::int64_t>(n) * 10;
    FUZZ_CHECK(tintwick::StrictInteger(tintwick::DecimalText(n) + u"0").has_value() ==
               (tenfold >= INT32_MIN && tenfold <= INT32_MAX));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = tintwick::fuzz::FuzzText(data, size);
    const std::optional<std::int32_t> value = tintwick::StrictInteger(text);
    FUZZ_CHECK(value == Expected(text));
    if (value) {
        CheckReadsBack(*value);
        // TextValue reads the same text to the same number; it reads the hex
        // form without the two's complement.
        const std::optional<double> read = tintwick::TextValue(text);
        FUZZ_CHECK(read.has_value());
        FUZZ_CHECK(*read == (IsHexForm(text)
                                 ? static_cast<double>(static_cast<std::uint32_t>(*value))
                                 : static_cast<double>(*value)));
    }
    if (size >= 4) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits = bits << 8 | data[i];
        }
        CheckReadsBack(static_cast<std::int32_t>(bits));
    }
    return 0;
}
