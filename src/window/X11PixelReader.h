#pragma once

#include <memory>

#include "form/ScreenPixelReader.h"

namespace tintwick {

// The X11 reader: pixels of the root window, which holds what the screen
// shows (window manager frames and every program's windows), at the X
// server's own pixel coordinates, so that a scaled desktop still gives the
// true pixel under the pointer. Nothing when the toolkit has no X connection.
std::unique_ptr<ScreenPixelReader> CreateX11PixelReader();

}  // namespace tintwick
