#pragma once

namespace tintwick {

// Twips to whole screen pixels, rounded to the nearest pixel. Values beyond
// what a window coordinate can hold are limited; not-a-number gives 0.
int TwipsToPixels(float twips, float twipsPerPixel);

// The screen's twips per pixel (1440 / dots per inch), across and down; 15
// when the screen reports no usable resolution.
float ScreenTwipsPerPixelX();
float ScreenTwipsPerPixelY();

}  // namespace tintwick
