#include "window/FrameExtents.h"

// Platforms where the toolkit places a window by its outer edge itself, or
// where clients do not place windows: nothing to learn here.

namespace tintwick {

std::optional<FrameExtents> CurrentFrameExtents(std::uintptr_t) {
    return std::nullopt;
}

FrameEstimate EstimateFrameExtents(std::uintptr_t, std::chrono::milliseconds) {
    return {};
}

}  // namespace tintwick
