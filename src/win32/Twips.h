#pragma once

#include <windows.h>

#include "controls/TwipsPerPixel.h"  // TwipsToPixels, shared with the Qt window

namespace tintwick {

// Twips per pixel at a resolution in dots per inch (1440 / dpi); 15, as at
// 96 dots per inch, for a resolution of 0.
float TwipsPerPixelAt(UINT dpi);

}  // namespace tintwick
