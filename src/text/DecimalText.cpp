/*
 * Writes numbers as decimal text through std::to_chars, which ignores the locale, then widens the
 * ASCII result to UTF-16.
 */
#include "text/DecimalText.h"

#include <charconv>
#include <cmath>

namespace tintwick {
namespace {

std::u16string Widen(const char* begin, const char* end) {
    return std::u16string(begin, end);
}

}  // namespace

std::u16string DecimalText(std::int32_t number) {
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    (void)error;
    return Widen(buffer, end);
}

std::u16string DecimalText(double number) {
    if (number == 0.0) {
        return u"0";  // minus zero included
    }
    // The largest double has 309 digits before the decimal point, so 400 characters also leave
    // room for a sign.
    char buffer[400];
    const bool whole = std::isfinite(number) && std::trunc(number) == number;
    // Fixed notation keeps whole numbers free of exponents: the shortest form of 100000.0 would be
    // 1e+05.
    auto [end, error] =
        whole ? std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 0)
              : std::to_chars(buffer, buffer + sizeof buffer, number);
    (void)error;
    return Widen(buffer, end);
}

}  // namespace tintwick
