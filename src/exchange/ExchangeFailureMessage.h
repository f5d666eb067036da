#pragma once

#include <string>

#include "exchange/ExchangeArguments.h"
#include "exchange/ExchangeFailure.h"
#include "exchange/ExchangeProgress.h"

namespace tintwick {

// The user's words for a failed exchange: what happened and how far it got
// on the first line, the failed step's technical name on the second, e.g.
//   The drawing application stopped answering after 57 of 300 shapes had
//   their fill set; the other shapes keep their colors.
//   Failed step: CopyAssign on the fill color (call by name).
// A write-back that went out and got no answer may have changed its shape
// all the same; the count then says "57 or 58 of 300 shapes".
// Meant for a plain-text message box; the reason may come from the host.
std::u16string ExchangeFailureMessage(bool isFill, bool isSet, const ExchangeFailure& failure,
                                      const ExchangeProgress& progress = {});

}  // namespace tintwick
