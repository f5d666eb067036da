#include <cmath>

#include "controls/TwipsPerPixel.h"

// Toolkit-free, so that the Windows window converts its twips the same way.
namespace tintwick {
namespace {

// Window coordinates beyond this are meaningless to any window system.
constexpr float kMaxPixels = 16777215.0f;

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

}  // namespace tintwick
