/*
 * Writes a Guid as braced uppercase text, which ParseGuid reads back to an equal Guid.
 */
#include "automation/Guid.h"

namespace tintwick {
namespace {

// Highest digit first, with leading zeros kept: 0x1F in 4 digits is 001F.
void AppendHex(std::u16string& out, std::uint64_t value, int digits) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(value >> shift) & 0xF]);
    }
}

}  // namespace

std::u16string GuidText(const Guid& guid) {
    std::u16string text;
    // 32 digits, 4 hyphens and 2 braces.
    text.reserve(38);
    text.push_back(u'{');
    AppendHex(text, guid.data1, 8);
    text.push_back(u'-');
    AppendHex(text, guid.data2, 4);
    text.push_back(u'-');
    AppendHex(text, guid.data3, 4);
    text.push_back(u'-');
    for (std::size_t i = 0; i < 8; ++i) {
        // The first two bytes of data4 form the fourth group, the other six the last.
        if (i == 2) {
            text.push_back(u'-');
        }
        AppendHex(text, guid.data4[i], 2);
    }
    text.push_back(u'}');
    return text;
}

}  // namespace tintwick
