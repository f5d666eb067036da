#pragma once

#include <cstdint>
#include <string_view>

#include "editor/EditorView.h"
#include "exchange/ExchangeEditor.h"

namespace tintwick {

inline constexpr std::u16string_view kInvalidHexMessage =
    u"Please enter a valid Hexadecimal string.\r\n"
    u"The following characters are valid: \r\n"
    u"0 1 2 3 4 5 6 7 8 9 A B C D E F";

inline constexpr std::int16_t kKeyUp = 38;
inline constexpr std::int16_t kKeyDown = 40;

// The colour editor's procedures and event handlers. It keeps no colour of
// its own: every run re-reads the boxes, so nested runs raised by its own
// writes always see the current texts. The colour exchange and the screen
// pick edit through it, as the window's editor.
class ColorEditor : public ExchangeEditor {
  public:
    explicit ColorEditor(EditorView& view) : view_(view) {}

    // ExchangeEditor: the boxes are the view's.
    std::u16string componentText(int index) const override { return view_.componentText(index); }
    void setComponentText(int index, std::u16string_view text) override {
        view_.setComponentText(index, text);
    }

    // Event handlers, called by the window for its boxes' events.
    void componentChange(int index);
    void componentGotFocus(int index);
    // keyCode is replaced by 0 when the key is consumed; the shift state is not used.
    void componentKeyDown(int index, std::int16_t& keyCode, std::int16_t shift);
    void hexChange();
    void hexGotFocus();
    void hexLostFocus();

    // Procedures shared with the other parts of the window.
    void ClampComponent(int index);
    void RefreshHex() override;
    void RefreshSwatch();

    // How deep the change handlers are nested right now, and the deepest seen.
    int nestingDepth() const { return depth_; }
    int deepestNesting() const { return deepest_; }

  private:
    class DepthGuard;

    EditorView& view_;
    int depth_ = 0;
    int deepest_ = 0;
};

}  // namespace tintwick
