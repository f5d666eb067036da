#pragma once

#include <array>
#include <string>
#include <string_view>

#include "exchange/ExchangeEditor.h"

namespace tintwick::test {

// The editor side of an exchange: three component texts, nothing more.
class FixedEditor : public ExchangeEditor {
  public:
    std::array<std::u16string, 3> components{u"0", u"0", u"0"};
    std::u16string componentText(int index) const override { return components[index]; }
    void setComponentText(int index, std::u16string_view text) override {
        components[index] = std::u16string(text);
    }
    void RefreshHex() override {}
};

}  // namespace tintwick::test
