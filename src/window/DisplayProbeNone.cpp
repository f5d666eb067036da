#include "window/DisplayProbe.h"

namespace tintwick {

// Without X11 support the toolkit reaches its own window system.
DisplayProbe::DisplayProbe() = default;
DisplayProbe::~DisplayProbe() = default;

}  // namespace tintwick
