/*
 * Copies units between the two character types without decoding them, so even unpaired surrogates
 * pass through unchanged.
 */
#include "text/WideText.h"

#include <cwchar>

namespace tintwick {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are 16 bits");

std::wstring ToWide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Zeros within the given length are copied like any other unit; the overload below stops at the
// first.
std::u16string FromWide(const wchar_t* text, std::size_t length) {
    std::u16string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        out += static_cast<char16_t>(text[i]);
    }
    return out;
}

std::u16string FromWide(const wchar_t* text) {
    return text == nullptr ? std::u16string() : FromWide(text, std::wcslen(text));
}

}  // namespace tintwick
