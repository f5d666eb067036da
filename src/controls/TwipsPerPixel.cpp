/*
 * Finds the twips-per-pixel factors for a widget, falling back from its own screen to the primary
 * screen and then to a default.
 */
#include "controls/TwipsPerPixel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tintwick {

TwipsPerPixel ScreenTwipsPerPixel(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        // Zero is no usable resolution, so this yields the factor for 96 dots per inch: 1440 / 96
        // = 15.
        const float factor = TwipsPerPixelAt(0.0f);
        return {factor, factor};
    }
    return {TwipsPerPixelAt(static_cast<float>(screen->logicalDotsPerInchX())),
            TwipsPerPixelAt(static_cast<float>(screen->logicalDotsPerInchY()))};
}

}  // namespace tintwick
