#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "RecordingHost.h"
#include "editor/ColorEditor.h"
#include "editor/EditorView.h"
#include "exchange/ExchangeEditor.h"

namespace tintwick::test {

// The window's boxes as plain texts. A write that changes a text runs the
// box's change handler at once, nested inside the write, as the toolkit does.
class FakeEditorView : public EditorView {
  public:
    std::array<std::u16string, 3> components{u"255", u"255", u"255"};
    std::u16string hex = u"FFFFFF";
    std::uint32_t swatch = 0xFFFFFF;
    bool rgbMode = true;
    mutable int hexReads = 0;
    int messages = 0;
    ColorEditor* editor = nullptr;

    std::u16string componentText(int index) const override { return components[index]; }
    void setComponentText(int index, std::u16string_view text) override {
        if (components[index] == text) {
            return;
        }
        components[index] = std::u16string(text);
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
        if (editor) {
            editor->hexChange();
        }
    }
    void selectHexText(int, int) override {}

    void setSwatchColor(std::uint32_t colorValue) override { swatch = colorValue; }
    bool isRgbMode() const override { return rgbMode; }
    void selectRgbMode() override { rgbMode = true; }
    void selectHexMode() override { rgbMode = false; }
    void showInvalidHexMessage(std::u16string_view) override { ++messages; }
};

// The exchange's view of the window: a real ColorEditor over the fake boxes.
// Its own reads and writes go into the recorder's log when there is one.
class FakeExchangeEditor : public ExchangeEditor {
  public:
    explicit FakeExchangeEditor(Recorder* log = nullptr) : log_(log) { view.editor = &editor; }
    FakeExchangeEditor(const FakeExchangeEditor&) = delete;
    FakeExchangeEditor& operator=(const FakeExchangeEditor&) = delete;

    FakeEditorView view;
    ColorEditor editor{view};

    // Puts the editor into a consistent state showing red, green, blue, in
    // the given mode, as the user would leave it.
    void show(int red, int green, int blue, bool rgbMode = true) {
        view.rgbMode = true;
        view.editor = &editor;
        view.setComponentText(0, DecimalTextOf(red));
        view.setComponentText(1, DecimalTextOf(green));
        view.setComponentText(2, DecimalTextOf(blue));
        view.rgbMode = rgbMode;
    }

    std::u16string componentText(int index) const override {
        if (log_) {
            log_->note("box: read txtC(" + std::to_string(index) + ")");
        }
        return view.components[index];
    }
    void setComponentText(int index, std::u16string_view text) override {
        if (log_) {
            log_->note("box: write txtC(" + std::to_string(index) + ") = \"" + Narrow(text) + "\"");
        }
        view.setComponentText(index, text);
    }
    void RefreshHex() override {
        if (log_) {
            log_->note("box: RefreshHex()");
        }
        editor.RefreshHex();
    }

  private:
    static std::u16string DecimalTextOf(int value) { return Widen(std::to_string(value)); }

    Recorder* log_;
};

}  // namespace tintwick::test
