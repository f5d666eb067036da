#pragma once

#include <array>
#include <string>
#include <string_view>

#include "exchange/ExchangeEditor.h"

namespace tintwick::bench {

// The component boxes alone: a set reads them and writes nothing back, so
// the exchange benchmarks need no window.
class BoxesOnlyEditor : public ExchangeEditor {
  public:
    std::u16string componentText(int index) const override { return texts_[index]; }
    void setComponentText(int index, std::u16string_view text) override {
        texts_[index] = std::u16string(text);
    }
    void RefreshHex() override {}

  private:
    std::array<std::u16string, 3> texts_{u"12", u"200", u"99"};
};

}  // namespace tintwick::bench
