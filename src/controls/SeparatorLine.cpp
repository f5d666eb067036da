/*
 * Renders the separator line into an image and paints the widget from it. The SeparatorTwips base
 * keeps the geometry in twips; this class supplies the factors, moves the widget in placePixels
 * and draws in drawLinePixels. New factors take effect through applyPixelGeometry.
 */
#include "controls/SeparatorLine.h"

#include <QPainter>
#include <QPalette>
#include <cmath>

namespace tintwick {

namespace {

// The factors divide twips to give pixels, so zero, negative, infinite and NaN values are refused.
bool UsableFactor(float factor) {
    return std::isfinite(factor) && factor > 0.0f;
}

}  // namespace

SeparatorLine::SeparatorLine(QWidget* parent) : QWidget(parent) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Called here and not in a base constructor, where virtual calls would not yet reach this
    // class's overrides.
    applyPixelGeometry();
}

// The delegated constructor has already used the screen's factors, and they stay in use if the
// given ones are refused.
SeparatorLine::SeparatorLine(TwipsPerPixel factors, QWidget* parent) : SeparatorLine(parent) {
    setTwipsPerPixel(factors);
}

TwipsPerPixel SeparatorLine::twipsPerPixel() const {
    return m_fixedFactors ? *m_fixedFactors : ScreenTwipsPerPixel(this);
}

void SeparatorLine::setTwipsPerPixel(TwipsPerPixel factors) {
    if (!UsableFactor(factors.x) || !UsableFactor(factors.y)) {
        return;
    }
    m_fixedFactors = factors;
    applyPixelGeometry();
}

void SeparatorLine::placePixels(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

void SeparatorLine::drawLinePixels(int width, int height, int x1, int y1, int x2, int y2) {
    // Each run starts from a clean background so the image shows exactly
    // the current line, not what earlier runs of a cascade drew.
    m_image = QImage(QSize(width, height), QImage::Format_RGB32);
    // A width or height of zero gives a null image, which cannot be painted on; paintEvent then
    // draws nothing.
    if (!m_image.isNull()) {
        m_image.fill(palette().color(QPalette::Active, QPalette::Light));
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Dark), 1.0, Qt::SolidLine));
        painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
    }
    update();
}

void SeparatorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

}  // namespace tintwick
