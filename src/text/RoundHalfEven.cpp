#include "text/RoundHalfEven.h"

#include <cmath>

namespace tintwick {

std::optional<std::int32_t> RoundHalfEven(double number, IntegerRange range) {
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    // number - floor(number) is exact for every finite double, so the
    // halfway test below is exact too; no dependence on the FPU rounding mode.
    double whole = std::floor(number);
    const double fraction = number - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    const double low = range == IntegerRange::Bits32 ? -2147483648.0 : -32768.0;
    const double high = range == IntegerRange::Bits32 ? 2147483647.0 : 32767.0;
    if (whole < low || whole > high) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(whole);
}

}  // namespace tintwick
