#include "win32/Twips.h"

#include <windows.h>

namespace tintwick {
namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr float kDefaultTwipsPerPixel = 15.0f;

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

float ScreenTwipsPerPixelX() {
    return ScreenFactor(LOGPIXELSX);
}

float ScreenTwipsPerPixelY() {
    return ScreenFactor(LOGPIXELSY);
}

}  // namespace tintwick
