/*
 * Writes hexadecimal digits from the back of a fixed buffer, lowest four bits first; eight places
 * hold any 32-bit number.
 */
#include "text/HexText.h"

namespace tintwick {

std::u16string HexText(std::uint32_t number) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    char16_t buffer[8];
    int count = 0;
    // Testing after the first digit lets 0 produce one.
    do {
        buffer[7 - count++] = kDigits[number & 0xF];
        number >>= 4;
    } while (number != 0);
    return std::u16string(buffer + 8 - count, buffer + 8);
}

}  // namespace tintwick
