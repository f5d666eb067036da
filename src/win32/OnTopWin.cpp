#include <windows.h>

#include "form/OnTop.h"

namespace tintwick {

namespace {

void PlaceInBand(std::uintptr_t handle, HWND insertAfter) {
    if (handle == 0) {
        return;
    }
    // Only the z-order changes; the result is deliberately not examined.
    SetWindowPos(reinterpret_cast<HWND>(handle), insertAfter, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

}  // namespace

void SetOnTop(std::uintptr_t handle) {
    PlaceInBand(handle, HWND_TOPMOST);
}

void ClearOnTop(std::uintptr_t handle) {
    PlaceInBand(handle, HWND_NOTOPMOST);
}

}  // namespace tintwick
