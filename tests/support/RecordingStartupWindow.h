#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "startup/StartupWindow.h"

namespace tintwick::test {

// Records every call that changes the window, in order, as readable text:
// "caption Tintwick", "SetOnTop 42", "left 1500", "ApplyLayout 2", "usage
// Command Line Options", "close". The factors differ so that a mixed-up
// axis shows.
class RecordingStartupWindow : public StartupWindow {
  public:
    std::vector<std::string> calls;
    std::u16string usageText;
    std::uintptr_t handle = 42;
    float factorX = 15.0f;
    float factorY = 12.0f;

    void setCaption(std::u16string_view caption) override;
    std::uintptr_t windowHandle() const override { return handle; }
    void SetOnTop(std::uintptr_t onTopHandle) override;
    void ToggleOnTop() override;
    void ApplyLayout(std::int16_t index) override;
    float twipsPerPixelX() const override { return factorX; }
    float twipsPerPixelY() const override { return factorY; }
    void setLeftTwips(float twips) override;
    void setTopTwips(float twips) override;
    void showUsageMessage(std::u16string_view title, std::u16string_view text) override;
    void closeWindow() override;
};

}  // namespace tintwick::test
