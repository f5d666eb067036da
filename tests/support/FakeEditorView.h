#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ColorEditor.h"
#include "editor/EditorView.h"

namespace tintwick::test {

// The window's boxes as plain texts, keeping the toolkit's promises the
// editor relies on: a write that changes a text runs the box's change
// handler at once, nested inside the write, and a write that changes
// nothing runs none. It counts every change event, swatch write and message.
class FakeEditorView : public EditorView {
  public:
    std::array<std::u16string, 3> components{u"255", u"255", u"255"};
    std::u16string hex = u"FFFFFF";
    std::uint32_t swatch = 0xFFFFFF;
    bool rgbMode = true;
    mutable int hexReads = 0;
    int componentChanges = 0;
    int hexChanges = 0;
    int swatchWrites = 0;
    std::vector<std::u16string> messages;
    ColorEditor* editor = nullptr;

    void resetCounts() { componentChanges = hexChanges = swatchWrites = 0; }

    std::u16string componentText(int index) const override { return components[index]; }
    void setComponentText(int index, std::u16string_view text) override {
        if (components[index] == text) {
            return;
        }
        components[index] = std::u16string(text);
        ++componentChanges;
        if (editor) {
            editor->componentChange(index);
        }
    }
    void selectComponentText(int, int, int) override {}

    std::u16string hexText() const override {
        ++hexReads;
        return hex;
    }
    void setHexText(std::u16string_view text) override {
        if (hex == text) {
            return;
        }
        hex = std::u16string(text);
        ++hexChanges;
        if (editor) {
            editor->hexChange();
        }
    }
    void selectHexText(int, int) override {}

    void setSwatchColor(std::uint32_t colorValue) override {
        swatch = colorValue;
        ++swatchWrites;
    }
    bool isRgbMode() const override { return rgbMode; }
    void selectRgbMode() override { rgbMode = true; }
    void selectHexMode() override { rgbMode = false; }
    void showInvalidHexMessage(std::u16string_view text) override { messages.emplace_back(text); }
};

}  // namespace tintwick::test
