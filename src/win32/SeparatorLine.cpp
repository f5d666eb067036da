/*
 * Draws a line into a memory bitmap and answers WM_PAINT by copying that bitmap. The constructor
 * creates a child window of zero size and hands it the object's address, through which the window
 * procedure finds its way back. The placement and drawing overrides then size the window and
 * rebuild the bitmap, so nothing shows until both have run. The window, memory DC and bitmap
 * belong to the object and go with it.
 */
#include "win32/SeparatorLine.h"

namespace tintwick::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TintwickSeparatorLine";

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
    // Set only on success, so that the next separator tries again after a failure.
    registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

SeparatorLine::SeparatorLine(HWND parent, float twipsPerPixelX, float twipsPerPixelY)
    : factorX_(twipsPerPixelX), factorY_(twipsPerPixelY) {
    RegisterClassOnce(&SeparatorLine::WindowProc);
    // Messages arrive before this call returns, while hwnd_ is still null; the last argument
    // reaches WindowProc in WM_NCCREATE.
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0,
                            parent, nullptr, GetModuleHandleW(nullptr), this);
}

SeparatorLine::~SeparatorLine() {
    if (memory_ != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
        // first.
        SelectObject(memory_, oldBitmap_);
        DeleteDC(memory_);
    }
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
    // The parent may have destroyed its child already. Clearing the pointer keeps the messages
    // that DestroyWindow sends away from this object.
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

void SeparatorLine::placePixels(int left, int top, int width, int height) {
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SeparatorLine::drawLinePixels(int w, int h, int x1, int y1, int x2, int y2) {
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
        // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
        // with it would have no colors.
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
    }
    if (bitmap_ != nullptr) {
        oldBitmap_ = SelectObject(memory_, bitmap_);
        const RECT all{0, 0, w, h};
        FillRect(memory_, &all, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldPen = SelectObject(memory_, pen);
        MoveToEx(memory_, x1, y1, nullptr);
        // LineTo leaves out its end point: from (0, 0) to (10, 0) it paints x 0 to 9.
        LineTo(memory_, x2, y2);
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
    // BeginPaint also validates the window; without it WM_PAINT would keep coming, so it runs even
    // with no bitmap.
    HDC dc = BeginPaint(hwnd_, &paint);
    if (bitmap_ != nullptr) {
        BitBlt(dc, 0, 0, bitmapWidth_, bitmapHeight_, memory_, 0, 0, SRCCOPY);
    }
    EndPaint(hwnd_, &paint);
}

}  // namespace tintwick::win32
