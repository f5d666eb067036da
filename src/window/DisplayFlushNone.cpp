#include "window/DisplayFlush.h"

// Where the toolkit sends its requests itself, nothing waits to be sent.

namespace tintwick {

void FlushDisplay() {}

}  // namespace tintwick
