#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "editor/EditorView.h"
#include "form/Control.h"

namespace tintwick {

// What the colour editor needs of the window, in terms of the window's
// controls: which box holds a component or the hex text, which option is
// which mode. A toolkit's window says only how a box's text is read,
// written and selected and how an option is read and chosen.
class FormView : public EditorView {
  public:
    std::u16string componentText(int index) const override { return boxText(ComponentBox(index)); }
    void setComponentText(int index, std::u16string_view text) override {
        writeBoxText(ComponentBox(index), text);
    }
    void selectComponentText(int index, int start, int length) override {
        selectBoxText(ComponentBox(index), start, length);
    }
    std::u16string hexText() const override { return boxText(Control::hexBox); }
    void setHexText(std::u16string_view text) override { writeBoxText(Control::hexBox, text); }
    void selectHexText(int start, int length) override {
        selectBoxText(Control::hexBox, start, length);
    }
    bool isRgbMode() const override { return isOptionChosen(Control::rgbOption); }
    void selectRgbMode() override { chooseOption(Control::rgbOption); }
    void selectHexMode() override { chooseOption(Control::hexOption); }

  protected:
    virtual std::u16string boxText(Control box) const = 0;
    // Raises the box's change handler as EditorView's writes must.
    virtual void writeBoxText(Control box, std::u16string_view text) = 0;
    virtual void selectBoxText(Control box, int start, int length) = 0;
    virtual bool isOptionChosen(Control option) const = 0;
    // The other options are no longer chosen.
    virtual void chooseOption(Control option) = 0;

  private:
    static Control ComponentBox(int index) {
        return kComponentBoxes[static_cast<std::size_t>(index)];
    }
};

}  // namespace tintwick
