#include "controls/TwipsPerPixel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace tintwick {

namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr float kDefaultTwipsPerPixel = 15.0f;  // 96 dots per inch

float FactorFor(qreal dotsPerInch) {
    const float factor = kTwipsPerInch / static_cast<float>(dotsPerInch);
    return std::isfinite(factor) && factor > 0.0f ? factor : kDefaultTwipsPerPixel;
}

}  // namespace

TwipsPerPixel ScreenTwipsPerPixel(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return {kDefaultTwipsPerPixel, kDefaultTwipsPerPixel};
    }
    return {FactorFor(screen->logicalDotsPerInchX()), FactorFor(screen->logicalDotsPerInchY())};
}

}  // namespace tintwick
