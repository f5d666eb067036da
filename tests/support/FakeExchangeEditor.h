#pragma once

#include <string>
#include <string_view>

#include "FakeEditorView.h"
#include "RecordingHost.h"
#include "editor/ColorEditor.h"
#include "exchange/ExchangeEditor.h"

namespace tintwick::test {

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
