#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tintwick {

// A 128-bit identifier of a host class or interface, in the field layout of
// its braced text form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

namespace detail {

template <class Char>
constexpr int GuidHexDigit(Char c) {
    if (c >= Char('0') && c <= Char('9')) {
        return static_cast<int>(c - Char('0'));
    }
    if (c >= Char('A') && c <= Char('F')) {
        return static_cast<int>(c - Char('A')) + 10;
    }
    if (c >= Char('a') && c <= Char('f')) {
        return static_cast<int>(c - Char('a')) + 10;
    }
    return -1;
}

template <class Char>
constexpr std::optional<Guid> ParseGuidText(std::basic_string_view<Char> text) {
    if (text.size() != 38 || text.front() != Char('{') || text.back() != Char('}')) {
        return std::nullopt;
    }
    // Reads `count` hex digits starting at `pos`; -1 when one is not a digit.
    auto read = [&](std::size_t pos, std::size_t count) -> std::int64_t {
        std::int64_t value = 0;
        for (std::size_t i = pos; i < pos + count; ++i) {
            const int digit = GuidHexDigit(text[i]);
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    };
    if (text[9] != Char('-') || text[14] != Char('-') || text[19] != Char('-') ||
        text[24] != Char('-')) {
        return std::nullopt;
    }
    Guid guid;
    const std::int64_t d1 = read(1, 8);
    const std::int64_t d2 = read(10, 4);
    const std::int64_t d3 = read(15, 4);
    if (d1 < 0 || d2 < 0 || d3 < 0) {
        return std::nullopt;
    }
    guid.data1 = static_cast<std::uint32_t>(d1);
    guid.data2 = static_cast<std::uint16_t>(d2);
    guid.data3 = static_cast<std::uint16_t>(d3);
    constexpr std::size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        const std::int64_t byte = read(kBytePositions[i], 2);
        if (byte < 0) {
            return std::nullopt;
        }
        guid.data4[i] = static_cast<std::uint8_t>(byte);
    }
    return guid;
}

}  // namespace detail

// Parses exactly the braced form; hex digits in either case. Anything else
// (missing braces, other lengths, blanks, misplaced hyphens) fails.
constexpr std::optional<Guid> ParseGuid(std::u16string_view text) {
    return detail::ParseGuidText(text);
}
constexpr std::optional<Guid> ParseGuid(std::string_view text) {
    return detail::ParseGuidText(text);
}

// The braced form with uppercase digits.
std::u16string GuidText(const Guid& guid);

}  // namespace tintwick
