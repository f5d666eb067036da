#pragma once

namespace tintwick {

// How many twips (1/1440 inch) one screen pixel spans, across and down.
struct TwipsPerPixel {
    float x;
    float y;
};

// 1440 / dots per inch; 15, as at 96 dots per inch, for a resolution that
// gives no usable factor (0, negative, not a number).
float TwipsPerPixelAt(float dotsPerInch);

// Twips to whole pixels, rounded to the nearest pixel. Values that do not
// fit a window coordinate are clamped; a value that is not a number gives 0.
int TwipsToPixels(float twips, float twipsPerPixel);

}  // namespace tintwick
