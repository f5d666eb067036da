#include <windows.h>

#include "form/ScreenPixelReader.h"

// On Windows the program reads the screen itself: the pixel of the screen's
// device context under the cursor.

namespace tintwick {
namespace {

// The screen's own pixels, also where the desktop is scaled: for the span of
// one read the thread is aware of each monitor's scale, so that the cursor
// position and the pixel are not stretched for a program that is not. The
// call is looked up, since systems before Windows 10 do not have it.
class PhysicalPixels {
  public:
    PhysicalPixels() {
        using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
            set_ = reinterpret_cast<SetContext>(
                reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
        }
        if (set_ != nullptr) {
            previous_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        }
    }
    ~PhysicalPixels() {
        if (set_ != nullptr && previous_ != nullptr) {
            set_(previous_);
        }
    }
    PhysicalPixels(const PhysicalPixels&) = delete;
    PhysicalPixels& operator=(const PhysicalPixels&) = delete;

  private:
    DPI_AWARENESS_CONTEXT(WINAPI* set_)(DPI_AWARENESS_CONTEXT) = nullptr;
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

class ScreenDcReader final : public ScreenPixelReader {
  public:
    Mode mode() const override { return Mode::Live; }

    std::optional<Rgb> colorUnderPointer() override {
        const PhysicalPixels physical;
        POINT at{};
        if (!GetCursorPos(&at)) {
            return std::nullopt;
        }
        HDC screen = GetDC(nullptr);
        if (screen == nullptr) {
            return std::nullopt;
        }
        const COLORREF pixel = GetPixel(screen, at.x, at.y);
        ReleaseDC(nullptr, screen);
        if (pixel == CLR_INVALID) {
            return std::nullopt;
        }
        return Rgb{GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    }

    void movePointerBy(int dx, int dy) override {
        const PhysicalPixels physical;
        POINT at{};
        if (GetCursorPos(&at)) {
            SetCursorPos(at.x + dx, at.y + dy);
        }
    }
};

}  // namespace

std::unique_ptr<ScreenPixelReader> CreateScreenPixelReader() {
    return std::make_unique<ScreenDcReader>();
}

}  // namespace tintwick
