#pragma once

#include <windows.h>

namespace tintwick {

// The etched separator as a window class of its own: a one-pixel line in the
// button-shadow color on the button-highlight color, kept two screen pixels
// thick. Wider than high (or square) runs horizontally, higher than wide
// vertically.
//
// The container places it in twips. Whenever its twips size changes it draws
// into its memory bitmap and fits its own thickness, which may change its size
// again and so run the drawing once more from inside the first run. WM_PAINT
// only copies the bitmap to the screen. It takes no input: it is disabled and
// lets clicks through to what lies under it.
class SeparatorLine {
  public:
    enum class Orientation { Horizontal, Vertical };

    // Creates the child window; the factors are twips per screen pixel.
    SeparatorLine(HWND parent, float twipsPerPixelX, float twipsPerPixelY);
    ~SeparatorLine();
    SeparatorLine(const SeparatorLine&) = delete;
    SeparatorLine& operator=(const SeparatorLine&) = delete;

    HWND handle() const { return hwnd_; }

    float leftTwips() const { return left_; }
    float topTwips() const { return top_; }
    float widthTwips() const { return width_; }
    float heightTwips() const { return height_; }

    void setWidthTwips(float width);
    void setHeightTwips(float height);
    // Place and size as one change: at most one outer drawing run.
    void setGeometryTwips(float left, float top, float width, float height);

    int paintRuns() const { return paintRuns_; }
    Orientation orientation() const { return orientation_; }
    // The color of one pixel of the memory bitmap (CLR_INVALID outside it).
    COLORREF bitmapPixel(int x, int y) const;

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void handleResize();
    void handlePaint();
    void drawLineTwips(float x1, float y1, float x2, float y2);
    void applyPixelGeometry();
    void paintFromBitmap();

    HWND hwnd_ = nullptr;
    float factorX_;
    float factorY_;
    float left_ = 0;
    float top_ = 0;
    float width_ = 0;
    float height_ = 0;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    int paintRuns_ = 0;
    Orientation orientation_ = Orientation::Horizontal;
};

}  // namespace tintwick
