#include "form/OnTop.h"

// Platforms without a client request for a topmost band: nothing to do.

namespace tintwick {

void SetOnTop(std::uintptr_t) {}

void ClearOnTop(std::uintptr_t) {}

}  // namespace tintwick
