/*
 * Pairs each combination of fill or outline with get or set with a printable name, as single
 * constants and as an array for loops over them.
 */
#pragma once

#include "exchange/ExchangeArguments.h"

namespace tintwick::test {

// The four exchange buttons, as ExchangeColor takes them.
struct Button {
    const char* name;
    bool isFill;
    bool isSet;
};
inline constexpr Button kGetFill{"GetFill", kFill, kGet};
inline constexpr Button kGetOutline{"GetOutline", kOutline, kGet};
inline constexpr Button kSetFill{"SetFill", kFill, kSet};
inline constexpr Button kSetOutline{"SetOutline", kOutline, kSet};
inline constexpr Button kButtons[] = {kGetFill, kGetOutline, kSetFill, kSetOutline};

}  // namespace tintwick::test
