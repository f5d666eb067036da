#pragma once

namespace tintwick {

// Sends what the toolkit has queued for the display now, for changes that
// must show while the event loop is not running.
void FlushDisplay();

}  // namespace tintwick
