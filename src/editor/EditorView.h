#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tintwick {

// What the colour editor needs of the window. Writing a text must raise the
// box's change handler at once, nested inside the write, and only when the
// text really changes: the editor's cascade ends because of that.
class EditorView {
  public:
    virtual ~EditorView() = default;

    virtual std::u16string componentText(int index) const = 0;  // 0 red, 1 green, 2 blue
    virtual void setComponentText(int index, std::u16string_view text) = 0;
    virtual void selectComponentText(int index, int start, int length) = 0;

    virtual std::u16string hexText() const = 0;
    virtual void setHexText(std::u16string_view text) = 0;
    virtual void selectHexText(int start, int length) = 0;

    // Red in the lowest byte, then green, then blue; top byte 0.
    virtual void setSwatchColor(std::uint32_t colorValue) = 0;

    virtual bool isRgbMode() const = 0;
    virtual void selectRgbMode() = 0;
    virtual void selectHexMode() = 0;

    // Modal: returns once the user has closed the message.
    virtual void showInvalidHexMessage(std::u16string_view text) = 0;
};

}  // namespace tintwick
