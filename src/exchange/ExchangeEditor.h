#pragma once

#include <string>
#include <string_view>

namespace tintwick {

// What the colour exchange needs of the window's editor. Writing a component
// text runs the box's change handler nested inside the write, as a user's
// edit would.
class ExchangeEditor {
  public:
    virtual ~ExchangeEditor() = default;

    virtual std::u16string componentText(int index) const = 0;  // 0 red, 1 green, 2 blue
    virtual void setComponentText(int index, std::u16string_view text) = 0;
    virtual void RefreshHex() = 0;
};

}  // namespace tintwick
