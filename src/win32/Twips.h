#pragma once

#include "controls/TwipsPerPixel.h"  // TwipsToPixels, shared with the Qt window

namespace tintwick {

// The screen's twips per pixel (1440 / dots per inch), across and down; 15
// when the screen reports no usable resolution.
float ScreenTwipsPerPixelX();
float ScreenTwipsPerPixelY();

}  // namespace tintwick
