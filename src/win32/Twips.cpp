/*
 * Divides twips per inch by dots per inch: 144 dots give 10 twips per pixel.
 */
#include "win32/Twips.h"

namespace tintwick {
namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr float kDefaultTwipsPerPixel = 15.0f;

}  // namespace

float TwipsPerPixelAt(UINT dpi) {
    return dpi > 0 ? kTwipsPerInch / static_cast<float>(dpi) : kDefaultTwipsPerPixel;
}

}  // namespace tintwick
