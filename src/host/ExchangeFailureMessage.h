#pragma once

#include <string>

#include "host/HostResult.h"

namespace tintwick {

// The user's words for a failed exchange: what could not be done and why on
// the first line, the step on the second, for example
//   Could not get the fill colour: the drawing application has no open document.
//   Failed step: CurrentDocument on the application (typed call).
// Meant for a plain-text message box; the reason may come from the host.
std::u16string ExchangeFailureMessage(bool isFill, bool isSet, const HostFailure& failure);

}  // namespace tintwick
