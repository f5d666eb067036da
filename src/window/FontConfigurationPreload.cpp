#include "window/FontConfigurationPreload.h"

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <system_error>

namespace tintwick {

FontConfigurationPreload::FontConfigurationPreload() {
    // The toolkit sets the locale from the environment as it starts, while
    // fontconfig parses its files here (numbers by the locale's decimal
    // point): the same locale set first makes that setting change nothing.
    std::setlocale(LC_ALL, "");
    try {
        // Loads the same default configuration the toolkit asks for later;
        // fontconfig keeps it, and sets it only once between threads.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit loads the configuration itself.
    }
}

FontConfigurationPreload::~FontConfigurationPreload() {
    wait();
}

void FontConfigurationPreload::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace tintwick
