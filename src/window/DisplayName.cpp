/*
 * Copies a name byte by byte, escaping control characters: a tab becomes \x09.
 */
#include "window/DisplayName.h"

#include <cstdio>

namespace tintwick {

std::string PrintableDisplayName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        // Where char is signed, a UTF-8 byte from 0x80 up would otherwise compare below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tintwick
