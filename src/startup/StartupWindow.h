#pragma once

#include <cstdint>
#include <string_view>

namespace tintwick {

// What the start-up sequence needs of the main window, before it is shown.
class StartupWindow {
  public:
    virtual ~StartupWindow() = default;

    virtual void setCaption(std::u16string_view caption) = 0;
    // The native handle; 0 when there is none yet.
    virtual std::uintptr_t windowHandle() const = 0;
    virtual void SetOnTop(std::uintptr_t handle) = 0;
    virtual void ToggleOnTop() = 0;
    virtual void ApplyLayout(std::int16_t index) = 0;

    virtual float twipsPerPixelX() const = 0;
    virtual float twipsPerPixelY() const = 0;
    // The window's outer left and top edges in twips. The value may lie
    // beyond what the window system can take, infinities included: the
    // window limits it to the nearest position it can take.
    virtual void setLeftTwips(float twips) = 0;
    virtual void setTopTwips(float twips) = 0;

    // A modal message with the information icon and one OK button; returns
    // once it is closed. The text comes partly from outside (the
    // executable's name): show it as plain text.
    virtual void showUsageMessage(std::u16string_view title, std::u16string_view text) = 0;
    // Closes the window without showing it, which ends the program.
    virtual void closeWindow() = 0;
};

}  // namespace tintwick
