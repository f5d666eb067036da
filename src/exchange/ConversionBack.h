#pragma once

#include <cstdint>
#include <string_view>

#include "automation/HostInterfaces.h"
#include "automation/HostOperations.h"

namespace tintwick {

// The host's code of the RGB model: the only model whose components the
// exchange reads or sets.
inline constexpr std::int32_t kRgbModelCode = 5;

// A model that a Set converts a shape's new colour back into, by the colour
// interface's own conversion for it.
struct ConversionBack {
    std::int32_t code = 0;
    HostStatus (ColorInterface::*member)() = nullptr;
    std::u16string_view name;  // the operation as steps and failures name it
};

namespace conversion_back_detail {

template <HostStatus (ColorInterface::*Member)()>
constexpr ConversionBack Back(std::int32_t code) {
    return {code, Member, HostOperationOf<Member>().role};
}

}  // namespace conversion_back_detail

// This list is the exchange's, whatever models a host knows: a colour
// recorded in any other model (RGB, an ink, registration, mixed, a code no
// host has) stays in RGB after a Set.
inline constexpr ConversionBack kConversionsBack[] = {
    conversion_back_detail::Back<&ColorInterface::ToCMYK>(2),
    conversion_back_detail::Back<&ColorInterface::ToCMY>(4),
    conversion_back_detail::Back<&ColorInterface::ToHSB>(6),
    conversion_back_detail::Back<&ColorInterface::ToHLS>(7),
    conversion_back_detail::Back<&ColorInterface::ToBW>(8),
    conversion_back_detail::Back<&ColorInterface::ToGray>(9),
    conversion_back_detail::Back<&ColorInterface::ToYIQ>(11),
    conversion_back_detail::Back<&ColorInterface::ToLab>(12),
};

// The conversion back into a recorded model; null when it stays in RGB.
constexpr const ConversionBack* FindConversionBack(std::int32_t code) {
    for (const ConversionBack& back : kConversionsBack) {
        if (back.code == code) {
            return &back;
        }
    }
    return nullptr;
}

}  // namespace tintwick
