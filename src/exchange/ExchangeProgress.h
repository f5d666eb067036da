#pragma once

#include <cstdint>

namespace tintwick {

// How far the last Set got through the selection, so that a failure can say
// which shapes were changed. The count is absent (-1) until the selection
// has been counted and for every Get.
struct ExchangeProgress {
    std::int32_t selectedShapes = -1;
    std::int32_t shapesWritten = 0;
};

}  // namespace tintwick
