#include "form/ScreenPixelReader.h"
#include "form/UnavailablePixelReader.h"

// Platforms whose screen the program cannot read yet.

namespace tintwick {

std::unique_ptr<ScreenPixelReader> CreateScreenPixelReader() {
    return std::make_unique<UnavailablePixelReader>(
        std::u16string(UnavailablePixelReader::kNoScreenAccess));
}

}  // namespace tintwick
