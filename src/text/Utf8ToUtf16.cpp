/*
 * Walks the bytes one sequence at a time: the lead byte fixes the length and the first payload
 * bits, and each continuation byte adds six more. A finished code point is written as one or two
 * UTF-16 units, a broken sequence as a single replacement character. Each round consumes at least
 * one byte, so the loop ends on any input.
 */
#include "text/Utf8ToUtf16.h"

#include <cstdint>

namespace tintwick {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void AppendCodePoint(std::u16string& out, std::uint32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        // U+1F600 leaves 0xF600 here; its upper bits give 0xD83D and its low ten bits 0xDE00.
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    // Enough for any input, as no sequence yields more units than it has bytes.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie
        // in; the narrowed ranges exclude overlong forms, surrogates and
        // values above U+10FFFF.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        std::uint32_t codePoint = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence, so each is replaced
            // alone.
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            // The zero only avoids reading past the end; the bounds test below is what rejects a
            // truncated sequence.
            const unsigned char byte = j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0;
            const bool valid =
                j < bytes.size() && (k == 1 ? byte >= low && byte <= high : IsContinuation(byte));
            if (!valid) {
                complete = false;
                break;
            }
            // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        if (complete) {
            AppendCodePoint(out, codePoint);
        } else {
            // The bytes read so far form one ill-formed subpart; the byte that
            // broke the sequence starts afresh.
            out += kReplacement;
        }
        // On failure j is at the offending byte, so E2 82 41 gives one U+FFFD and then "A".
        i = j;
    }
    return out;
}

}  // namespace tintwick
