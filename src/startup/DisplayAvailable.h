#pragma once

namespace tintwick {

// Whether a window can be shown at all. Without a display the toolkit would
// abort with a trace; the programs check first and say so in one line.
bool DisplayAvailable();

}  // namespace tintwick
