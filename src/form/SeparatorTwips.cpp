/*
 * Keeps the separator's place and size in twips and passes each change on to the toolkit's control
 * in pixels. All setters end in setGeometryTwips, which stores the values, places the control and,
 * if the size changed, has handleResize draw the line. That in turn fits the thickness through a
 * setter, so the calls nest until the size no longer changes.
 */
#include "form/SeparatorTwips.h"

#include <algorithm>
#include <cmath>

namespace tintwick {
namespace {

// Larger images are of no use on any screen and would only cost memory.
constexpr int kMaxImageSide = 32767;

}  // namespace

void SeparatorTwips::setLeftTwips(float left) {
    setGeometryTwips(left, top_, width_, height_);
}

void SeparatorTwips::setTopTwips(float top) {
    setGeometryTwips(left_, top, width_, height_);
}

void SeparatorTwips::setWidthTwips(float width) {
    setGeometryTwips(left_, top_, width, height_);
}

void SeparatorTwips::setHeightTwips(float height) {
    setGeometryTwips(left_, top_, width_, height);
}

void SeparatorTwips::setGeometryTwips(float left, float top, float width, float height) {
    const float newLeft = std::isfinite(left) ? left : left_;
    const float newTop = std::isfinite(top) ? top : top_;
    const float newWidth = std::isfinite(width) ? width : width_;
    const float newHeight = std::isfinite(height) ? height : height_;
    const bool moved = newLeft != left_ || newTop != top_;
    const bool resized = newWidth != width_ || newHeight != height_;
    // This return ends the nesting: once the thickness already has the fitted value, setting it
    // again does nothing.
    if (!moved && !resized) {
        return;
    }
    // The fields are stored before the calls below because those read them, and a nested call
    // compares against them.
    left_ = newLeft;
    top_ = newTop;
    width_ = newWidth;
    height_ = newHeight;
    applyPixelGeometry();
    if (resized) {
        handleResize();
    }
}

void SeparatorTwips::applyPixelGeometry() {
    const TwipsPerPixel f = factors();
    // A negative size becomes 0, but a negative position is kept: -15 twips at 15 per pixel is
    // pixel -1.
    placePixels(TwipsToPixels(left_, f.x), TwipsToPixels(top_, f.y),
                std::max(0, TwipsToPixels(width_, f.x)), std::max(0, TwipsToPixels(height_, f.y)));
}

void SeparatorTwips::handleResize() {
    ++paintRuns_;
    const float height = heightTwips();
    const float width = widthTwips();
    const TwipsPerPixel f = factors();
    if (width < height) {
        // Set before the thickness is fitted, because a nested run may choose the other direction
        // and the last run's choice must stand. At 15 twips per pixel, 20 x 10 is horizontal,
        // grows to 20 x 30 and turns vertical, then ends as a horizontal 30 x 30.
        vertical_ = true;
        drawLineTwips(0.0f, 0.0f, 0.0f, heightTwips());
        // Fitting the thickness re-enters through handleResize when it
        // changes the width.
        setWidthTwips(2.0f * f.x);
    } else {
        vertical_ = false;
        drawLineTwips(0.0f, 0.0f, widthTwips(), 0.0f);
        setHeightTwips(2.0f * f.y);
    }
}

void SeparatorTwips::drawLineTwips(float x1, float y1, float x2, float y2) {
    const TwipsPerPixel f = factors();
    // The image takes the size stored now, so an outer run draws with the unfitted thickness and
    // the nested run replaces that image.
    drawLinePixels(std::clamp(TwipsToPixels(width_, f.x), 0, kMaxImageSide),
                   std::clamp(TwipsToPixels(height_, f.y), 0, kMaxImageSide),
                   TwipsToPixels(x1, f.x), TwipsToPixels(y1, f.y), TwipsToPixels(x2, f.x),
                   TwipsToPixels(y2, f.y));
}

}  // namespace tintwick
