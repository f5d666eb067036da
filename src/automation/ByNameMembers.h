#pragma once

#include <string_view>

#include "automation/HostOperations.h"

namespace tintwick {

// The members reached by name are the drawing application's own names of
// these typed operations, so the operation table spells them once.
inline constexpr std::u16string_view kFillMember =
    HostOperationOf<&ShapeInterface::ShapeFill>().hostMember;
inline constexpr std::u16string_view kOutlineMember =
    HostOperationOf<&ShapeInterface::ShapeOutline>().hostMember;
// A fill's and an outline's kind alike.
inline constexpr std::u16string_view kTypeMember =
    HostOperationOf<&FillInterface::FillKind>().hostMember;
inline constexpr std::u16string_view kUniformColorMember =
    HostOperationOf<&FillInterface::FillColor>().hostMember;
inline constexpr std::u16string_view kColorMember =
    HostOperationOf<&OutlineInterface::OutlineColor>().hostMember;
inline constexpr std::u16string_view kCopyAssignMember =
    HostOperationOf<&ColorInterface::CopyFrom>().hostMember;

static_assert(HostOperationOf<&OutlineInterface::OutlineKind>().hostMember == kTypeMember,
              "a fill and an outline give their kind by the same name");

}  // namespace tintwick
