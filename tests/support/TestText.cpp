/*
 * Converts between UTF-16 and narrow text one code unit at a time, which is exact for ASCII alone.
 */
#include "TestText.h"

namespace tintwick::test {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::u16string Widen(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace tintwick::test
