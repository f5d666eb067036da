#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/HostColor.h"

namespace tintwick {

// Where the screen colour pick gets its colours from. Each platform has its
// own kind of access to the screen:
// - Live: the program reads any pixel itself, as often as the pointer moves
//   (X11), and may move the pointer.
// - Delegated: only the desktop may look at the screen (a Wayland session);
//   it lets the user pick a pixel with its own pointer and hands the colour
//   back, later.
// - Unavailable: neither; the reason says why, in words for the user.
class ScreenPixelReader {
  public:
    enum class Mode { Live, Delegated, Unavailable };

    virtual ~ScreenPixelReader() = default;

    virtual Mode mode() const = 0;
    // Why picking is not possible here; empty when it is.
    virtual std::u16string unavailableReason() const { return {}; }

    // Live: the colour of the screen pixel under the pointer's hot spot, in
    // the screen's own pixels; nothing when the screen cannot be read.
    virtual std::optional<Rgb> colorUnderPointer() { return std::nullopt; }
    // Live: moves the pointer by this many screen pixels.
    virtual void movePointerBy(int /*dx*/, int /*dy*/) {}

    // Delegated: asks the desktop to let the user pick; done runs once, with
    // the colour, or with nothing when the user cancelled or it failed. It
    // does not run after the reader is destroyed.
    // By value: a reader that picks keeps the callback until the pick ends.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void pickElsewhere(std::function<void(std::optional<Rgb>)> done) { done(std::nullopt); }
};

// The reader for the platform the program runs on.
std::unique_ptr<ScreenPixelReader> CreateScreenPixelReader();

}  // namespace tintwick
