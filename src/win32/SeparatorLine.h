#pragma once

#include <windows.h>

#include "form/SeparatorTwips.h"

namespace tintwick::win32 {

// The etched separator as a window class of its own: a one-pixel line in the
// button-shadow color on the button-highlight color, kept two screen pixels
// thick. Wider than high (or square) runs horizontally, higher than wide
// vertically.
//
// The container places it in twips (see SeparatorTwips); the line is drawn
// into a memory bitmap and WM_PAINT only copies the bitmap to the screen. It takes no input: it is
// disabled and lets clicks through to what lies under it.
class SeparatorLine : public SeparatorTwips {
  public:
    enum class Orientation { Horizontal, Vertical };

    // Creates the child window; the factors are twips per screen pixel.
    SeparatorLine(HWND parent, float twipsPerPixelX, float twipsPerPixelY);
    ~SeparatorLine();
    SeparatorLine(const SeparatorLine&) = delete;
    SeparatorLine& operator=(const SeparatorLine&) = delete;

    HWND handle() const { return hwnd_; }
    // For a new resolution; the next placement converts with them.
    void setFactors(float twipsPerPixelX, float twipsPerPixelY) {
        factorX_ = twipsPerPixelX;
        factorY_ = twipsPerPixelY;
    }

    Orientation orientation() const {
        return isVertical() ? Orientation::Vertical : Orientation::Horizontal;
    }
    // The color of one pixel of the memory bitmap (CLR_INVALID outside it).
    COLORREF bitmapPixel(int x, int y) const;

  protected:
    TwipsPerPixel factors() const override { return {factorX_, factorY_}; }
    void placePixels(int left, int top, int width, int height) override;
    void drawLinePixels(int width, int height, int x1, int y1, int x2, int y2) override;

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void paintFromBitmap();

    HWND hwnd_ = nullptr;
    float factorX_;
    float factorY_;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
};

}  // namespace tintwick::win32
