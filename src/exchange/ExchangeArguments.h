#pragma once

namespace tintwick {

// The two choices of an exchange, by name, for the isFill and isSet
// arguments of ExchangeColor and of its failure message.
inline constexpr bool kFill = true;
inline constexpr bool kOutline = false;
inline constexpr bool kSet = true;
inline constexpr bool kGet = false;

}  // namespace tintwick
