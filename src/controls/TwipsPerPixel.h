#pragma once

class QWidget;

namespace tintwick {

// How many twips (1/1440 inch) one screen pixel spans, across and down.
struct TwipsPerPixel {
    float x;
    float y;
};

// The factors of the screen the widget is on (1440 / logical dots per inch),
// or of the primary screen when the widget has none yet. Without any screen,
// or with a screen that reports no usable resolution, 96 dots per inch.
TwipsPerPixel ScreenTwipsPerPixel(const QWidget* widget);

// Twips to whole pixels, rounded to the nearest pixel. Values that do not
// fit a widget coordinate are clamped; a value that is not a number gives 0.
int TwipsToPixels(float twips, float twipsPerPixel);

}  // namespace tintwick
