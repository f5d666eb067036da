#include "win32/SeparatorLine.h"

#include <algorithm>
#include <cmath>

#include "win32/Twips.h"

namespace tintwick {
namespace {

constexpr wchar_t kClassName[] = L"TintwickSeparatorLine";
// Larger bitmaps are of no use on any screen and would only cost memory.
constexpr int kMaxBitmapSide = 32767;

void RegisterClassOnce(WNDPROC proc) {
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

SeparatorLine::SeparatorLine(HWND parent, float twipsPerPixelX, float twipsPerPixelY)
    : factorX_(twipsPerPixelX), factorY_(twipsPerPixelY) {
    RegisterClassOnce(&SeparatorLine::WindowProc);
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0,
                            parent, nullptr, GetModuleHandleW(nullptr), this);
}

SeparatorLine::~SeparatorLine() {
    if (memory_ != nullptr) {
        SelectObject(memory_, oldBitmap_);
        DeleteDC(memory_);
    }
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
    if (hwnd_ != nullptr && IsWindow(hwnd_)) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK SeparatorLine::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<SeparatorLine*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // clicks belong to whatever lies beneath
        case WM_ERASEBKGND:
            return 1;  // the bitmap covers everything
        case WM_PAINT:
            if (self != nullptr) {
                self->paintFromBitmap();
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void SeparatorLine::setWidthTwips(float width) {
    setGeometryTwips(left_, top_, width, height_);
}

void SeparatorLine::setHeightTwips(float height) {
    setGeometryTwips(left_, top_, width_, height);
}

void SeparatorLine::setGeometryTwips(float left, float top, float width, float height) {
    const float newLeft = std::isfinite(left) ? left : left_;
    const float newTop = std::isfinite(top) ? top : top_;
    const float newWidth = std::isfinite(width) ? width : width_;
    const float newHeight = std::isfinite(height) ? height : height_;
    const bool moved = newLeft != left_ || newTop != top_;
    const bool resized = newWidth != width_ || newHeight != height_;
    if (!moved && !resized) {
        return;
    }
    left_ = newLeft;
    top_ = newTop;
    width_ = newWidth;
    height_ = newHeight;
    applyPixelGeometry();
    if (resized) {
        handleResize();
    }
}

void SeparatorLine::applyPixelGeometry() {
    SetWindowPos(hwnd_, nullptr, TwipsToPixels(left_, factorX_), TwipsToPixels(top_, factorY_),
                 std::max(0, TwipsToPixels(width_, factorX_)),
                 std::max(0, TwipsToPixels(height_, factorY_)), SWP_NOZORDER | SWP_NOACTIVATE);
}

void SeparatorLine::handleResize() {
    handlePaint();
}

void SeparatorLine::handlePaint() {
    ++paintRuns_;
    const float height = heightTwips();
    const float width = widthTwips();
    if (width < height) {
        orientation_ = Orientation::Vertical;
        drawLineTwips(0, 0, 0, heightTwips());
        // Fitting the thickness re-enters through handleResize when it
        // changes the width.
        setWidthTwips(2.0f * factorX_);
    } else {
        orientation_ = Orientation::Horizontal;
        drawLineTwips(0, 0, widthTwips(), 0);
        setHeightTwips(2.0f * factorY_);
    }
}

void SeparatorLine::drawLineTwips(float x1, float y1, float x2, float y2) {
    const int w = std::clamp(TwipsToPixels(width_, factorX_), 0, kMaxBitmapSide);
    const int h = std::clamp(TwipsToPixels(height_, factorY_), 0, kMaxBitmapSide);
    if (memory_ == nullptr) {
        HDC screen = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
    }
    if (memory_ == nullptr) {
        return;
    }
    // Each run starts from a clean background, so the bitmap shows exactly
    // the current line, not what earlier runs of a cascade drew.
    if (bitmap_ != nullptr) {
        SelectObject(memory_, oldBitmap_);
        DeleteObject(bitmap_);
        bitmap_ = nullptr;
    }
    bitmapWidth_ = w;
    bitmapHeight_ = h;
    if (w > 0 && h > 0) {
        HDC screen = GetDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
    }
    if (bitmap_ != nullptr) {
        oldBitmap_ = SelectObject(memory_, bitmap_);
        const RECT all{0, 0, w, h};
        FillRect(memory_, &all, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldPen = SelectObject(memory_, pen);
        MoveToEx(memory_, TwipsToPixels(x1, factorX_), TwipsToPixels(y1, factorY_), nullptr);
        LineTo(memory_, TwipsToPixels(x2, factorX_), TwipsToPixels(y2, factorY_));
        SelectObject(memory_, oldPen);
        DeleteObject(pen);
    } else {
        bitmapWidth_ = bitmapHeight_ = 0;
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

COLORREF SeparatorLine::bitmapPixel(int x, int y) const {
    if (bitmap_ == nullptr || x < 0 || y < 0 || x >= bitmapWidth_ || y >= bitmapHeight_) {
        return CLR_INVALID;
    }
    return GetPixel(memory_, x, y);
}

void SeparatorLine::paintFromBitmap() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd_, &paint);
    if (bitmap_ != nullptr) {
        BitBlt(dc, 0, 0, bitmapWidth_, bitmapHeight_, memory_, 0, 0, SRCCOPY);
    }
    EndPaint(hwnd_, &paint);
}

}  // namespace tintwick
