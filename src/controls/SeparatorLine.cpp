#include "controls/SeparatorLine.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace tintwick {

namespace {

// Larger images are of no use on any screen and would only cost memory.
constexpr int kMaxImageSide = 32767;

bool UsableFactor(float factor) {
    return std::isfinite(factor) && factor > 0.0f;
}

}  // namespace

SeparatorLine::SeparatorLine(QWidget* parent) : QWidget(parent) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    applyPixelGeometry();
}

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

void SeparatorLine::setLeftTwips(float left) {
    setGeometryTwips(left, m_top, m_width, m_height);
}

void SeparatorLine::setTopTwips(float top) {
    setGeometryTwips(m_left, top, m_width, m_height);
}

void SeparatorLine::setWidthTwips(float width) {
    setGeometryTwips(m_left, m_top, width, m_height);
}

void SeparatorLine::setHeightTwips(float height) {
    setGeometryTwips(m_left, m_top, m_width, height);
}

void SeparatorLine::setGeometryTwips(float left, float top, float width, float height) {
    const float newLeft = std::isfinite(left) ? left : m_left;
    const float newTop = std::isfinite(top) ? top : m_top;
    const float newWidth = std::isfinite(width) ? width : m_width;
    const float newHeight = std::isfinite(height) ? height : m_height;
    const bool moved = newLeft != m_left || newTop != m_top;
    const bool resized = newWidth != m_width || newHeight != m_height;
    if (!moved && !resized) {
        return;
    }
    m_left = newLeft;
    m_top = newTop;
    m_width = newWidth;
    m_height = newHeight;
    applyPixelGeometry();
    if (resized) {
        handleResize();
    }
}

void SeparatorLine::applyPixelGeometry() {
    const TwipsPerPixel factors = twipsPerPixel();
    setGeometry(TwipsToPixels(m_left, factors.x), TwipsToPixels(m_top, factors.y),
                std::max(0, TwipsToPixels(m_width, factors.x)),
                std::max(0, TwipsToPixels(m_height, factors.y)));
}

void SeparatorLine::handleResize() {
    handlePaint();
}

void SeparatorLine::handlePaint() {
    ++m_paintRuns;
    const float height = heightTwips();
    const float width = widthTwips();
    const TwipsPerPixel factors = twipsPerPixel();
    if (width < height) {
        m_orientation = Qt::Vertical;
        drawLineTwips(0.0f, 0.0f, 0.0f, heightTwips());
        // Fitting the thickness re-enters through handleResize when it
        // changes the width.
        setWidthTwips(2.0f * factors.x);
    } else {
        m_orientation = Qt::Horizontal;
        drawLineTwips(0.0f, 0.0f, widthTwips(), 0.0f);
        setHeightTwips(2.0f * factors.y);
    }
}

void SeparatorLine::drawLineTwips(float x1, float y1, float x2, float y2) {
    const TwipsPerPixel factors = twipsPerPixel();
    const QSize pixels(std::clamp(TwipsToPixels(m_width, factors.x), 0, kMaxImageSide),
                       std::clamp(TwipsToPixels(m_height, factors.y), 0, kMaxImageSide));
    // Each run starts from a clean background so the image shows exactly
    // the current line, not what earlier runs of a cascade drew.
    m_image = QImage(pixels, QImage::Format_RGB32);
    if (!m_image.isNull()) {
        m_image.fill(palette().color(QPalette::Active, QPalette::Light));
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Dark), 1.0, Qt::SolidLine));
        painter.drawLine(QPoint(TwipsToPixels(x1, factors.x), TwipsToPixels(y1, factors.y)),
                         QPoint(TwipsToPixels(x2, factors.x), TwipsToPixels(y2, factors.y)));
    }
    update();
}

void SeparatorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

}  // namespace tintwick
