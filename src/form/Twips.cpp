#include "form/Twips.h"

#include <cmath>

namespace tintwick {
namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr float kDefaultTwipsPerPixel = 15.0f;  // 96 dots per inch

// Window coordinates beyond this are meaningless to any window system.
constexpr float kMaxPixels = 16777215.0f;

}  // namespace

float TwipsPerPixelAt(float dotsPerInch) {
    const float factor = kTwipsPerInch / dotsPerInch;
    return std::isfinite(factor) && factor > 0.0f ? factor : kDefaultTwipsPerPixel;
}

int TwipsToPixels(float twips, float twipsPerPixel) {
    const float pixels = twips / twipsPerPixel;
    if (std::isnan(pixels)) {
        return 0;
    }
    if (pixels >= kMaxPixels) {
        return static_cast<int>(kMaxPixels);
    }
    if (pixels <= -kMaxPixels) {
        return -static_cast<int>(kMaxPixels);
    }
    return static_cast<int>(std::lround(pixels));
}

}  // namespace tintwick
