#pragma once

#include <string>
#include <utility>

#include "form/ScreenPixelReader.h"

namespace tintwick {

// No way to look at the screen here: a drag from the swatch stays a click,
// and the reason is shown to the user.
class UnavailablePixelReader final : public ScreenPixelReader {
  public:
    explicit UnavailablePixelReader(std::u16string reason) : reason_(std::move(reason)) {}

    Mode mode() const override { return Mode::Unavailable; }
    std::u16string unavailableReason() const override { return reason_; }

    static constexpr std::u16string_view kNoScreenAccess =
        u"Picking a color from the screen is not possible on this display.";

  private:
    std::u16string reason_;
};

}  // namespace tintwick
