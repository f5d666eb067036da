/*
 * Flushes the toolkit's own xcb connection; without one it does nothing.
 */
#include "window/DisplayFlush.h"

#include "window/XcbSupport.h"

namespace tintwick {

void FlushDisplay() {
    if (xcb_connection_t* connection = xcb::ToolkitConnection()) {
        xcb_flush(connection);
    }
}

}  // namespace tintwick
