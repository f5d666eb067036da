#pragma once

#include "automation/Guid.h"

namespace tintwick {

// The drawing application's own identifiers. A typo here would only show as a
// refused creation or query at run time, so they are parsed at compile time:
// a malformed text does not build.

// Classes the program creates.
inline constexpr Guid kApplicationClass =
    ParseGuid(u"{7A000001-8012-4257-B144-A4FA512BA689}").value();
inline constexpr Guid kColorClass = ParseGuid(u"{7A000008-8012-4257-B144-A4FA512BA689}").value();

// Interfaces.
inline constexpr Guid kApplicationInterface =
    ParseGuid(u"{398C0002-8D24-11D2-89E7-0000861EBBD6}").value();
inline constexpr Guid kColorInterface =
    ParseGuid(u"{398C0009-8583-4382-B9A1-4BDF347594AC}").value();
inline constexpr Guid kDocumentInterface =
    ParseGuid(u"{398C0051-8583-4382-B9A1-4BDF347594AC}").value();
inline constexpr Guid kShapeCollectionInterface =
    ParseGuid(u"{398C0052-8583-4382-B9A1-4BDF347594AC}").value();
inline constexpr Guid kShapeInterface =
    ParseGuid(u"{398C0050-8583-4382-B9A1-4BDF347594AC}").value();
inline constexpr Guid kFillInterface = ParseGuid(u"{398C002B-8583-4382-B9A1-4BDF347594AC}").value();
inline constexpr Guid kOutlineInterface =
    ParseGuid(u"{398C0038-8583-4382-B9A1-4BDF347594AC}").value();

}  // namespace tintwick
