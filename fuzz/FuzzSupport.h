#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/Utf8ToUtf16.h"

// A property that must hold for every input; a failure is reported as a
// crash so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace tintwick::fuzz {

// Inputs are read as UTF-8, so the seeds and mutations stay readable text
// while any UTF-16 code unit can still be reached.
inline std::u16string FuzzText(const std::uint8_t* data, std::size_t size) {
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

inline bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

inline int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

}  // namespace tintwick::fuzz
