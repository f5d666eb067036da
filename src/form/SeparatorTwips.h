#pragma once

#include "form/Twips.h"

namespace tintwick {

// What the separator line does with its place and size, without a toolkit.
// The container places it in twips; the pixel geometry follows from the
// twips-per-pixel factors. Whenever the twips size changes the line is drawn
// again and its thickness fitted to two screen pixels, which may change the
// size again and so run the drawing once more from inside the first run.
// Wider than high (or square) draws a horizontal line, higher than wide a
// vertical one. The toolkit's control places itself and draws.
class SeparatorTwips {
  public:
    virtual ~SeparatorTwips() = default;

    float leftTwips() const { return left_; }
    float topTwips() const { return top_; }
    float widthTwips() const { return width_; }
    float heightTwips() const { return height_; }

    // Values that are not finite are ignored. Only a change of width or
    // height draws the line; moving the control does not.
    void setLeftTwips(float left);
    void setTopTwips(float top);
    void setWidthTwips(float width);
    void setHeightTwips(float height);
    // Place and size as one change: at most one outer drawing run.
    void setGeometryTwips(float left, float top, float width, float height);

    // The number of drawing runs so far, and the direction of the last line.
    int paintRuns() const { return paintRuns_; }
    bool isVertical() const { return vertical_; }

  protected:
    virtual TwipsPerPixel factors() const = 0;
    // Puts the control at this place and size in pixels.
    virtual void placePixels(int left, int top, int width, int height) = 0;
    // Draws a one-pixel line from (x1, y1) to (x2, y2) into a fresh image of
    // width x height pixels, and has the control show it.
    virtual void drawLinePixels(int width, int height, int x1, int y1, int x2, int y2) = 0;

    // Places the control from the twips with the current factors.
    void applyPixelGeometry();

  private:
    void handleResize();
    void drawLineTwips(float x1, float y1, float x2, float y2);

    float left_ = 0.0f;
    float top_ = 0.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    int paintRuns_ = 0;
    bool vertical_ = false;
};

}  // namespace tintwick
