#include "window/BusyCursor.h"

#include <QApplication>
#include <QCursor>

#if QT_CONFIG(xcb)
#include "window/XcbSupport.h"
#endif

namespace tintwick {
namespace {

// The work runs without the event loop, which is what would send the new
// cursor to the display: it is sent at once, or it would only show once
// the work is over.
void ShowNow() {
#if QT_CONFIG(xcb)
    if (xcb_connection_t* connection = xcb::ToolkitConnection()) {
        xcb_flush(connection);
    }
#endif
}

}  // namespace

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowNow();
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
    ShowNow();
}

}  // namespace tintwick
