#include "window/BusyCursor.h"

#include <QApplication>
#include <QCursor>

#include "window/DisplayFlush.h"

// The work runs without the event loop, which is what would send the new
// cursor to the display: it is sent at once, or it would only show once
// the work is over.

namespace tintwick {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FlushDisplay();
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
    FlushDisplay();
}

}  // namespace tintwick
