#pragma once

#include "form/Twips.h"

class QWidget;

namespace tintwick {

// The factors of the screen the widget is on (1440 / logical dots per inch),
// or of the primary screen when the widget has none yet. Without any screen,
// or with a screen that reports no usable resolution, 96 dots per inch.
TwipsPerPixel ScreenTwipsPerPixel(const QWidget* widget);

}  // namespace tintwick
