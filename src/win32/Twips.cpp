#include "win32/Twips.h"

#include <windows.h>

#include <cmath>

namespace tintwick {
namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr float kDefaultTwipsPerPixel = 15.0f;
// Window coordinates are 32-bit, but nothing sensible lies beyond 24 bits.
constexpr float kMaxPixels = 16777215.0f;

float ScreenFactor(int capability) {
    HDC screen = GetDC(nullptr);
    const int dotsPerInch = screen != nullptr ? GetDeviceCaps(screen, capability) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dotsPerInch > 0 ? kTwipsPerInch / static_cast<float>(dotsPerInch)
                           : kDefaultTwipsPerPixel;
}

}  // namespace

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

float ScreenTwipsPerPixelX() {
    return ScreenFactor(LOGPIXELSX);
}

float ScreenTwipsPerPixelY() {
    return ScreenFactor(LOGPIXELSY);
}

}  // namespace tintwick
