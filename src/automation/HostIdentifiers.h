#pragma once

#include <optional>
#include <string_view>

#include "automation/Guid.h"

namespace tintwick {

// The drawing application's identifiers, in two sets. A typo here would only
// show as a refused creation or query at run time, so they are parsed at
// compile time: a malformed text does not build.
//
// The first set is the one the program asks for first. The second is the
// one the drawing application publishes in its type library (VGCoreAuto.tlb,
// version 14: the interfaces IVGApplication ... IVGColor) and in its ProgID;
// an installation that does not know the first set is reached through it.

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

// The application class as the drawing application's scripts name it; the
// published type library defines no classes, so the colour is made by the
// application (its CreateColor method) where the colour class is unknown.
inline constexpr std::u16string_view kApplicationProgId = u"CorelDRAW.Application.14";

// The published type library itself.
inline constexpr Guid kPublishedTypeLibrary =
    ParseGuid(u"{95E23C91-BC5A-49F3-8CD1-1FC515597048}").value();
inline constexpr unsigned kPublishedTypeLibraryMajor = 14;
inline constexpr unsigned kPublishedTypeLibraryMinor = 0;

// Each interface under both identifiers, with the published interface's name.
struct InterfaceIdentifiers {
    Guid interfaceId;
    Guid publishedId;
    std::u16string_view publishedName;
};

inline constexpr InterfaceIdentifiers kInterfaceIdentifiers[] = {
    {kApplicationInterface, ParseGuid(u"{B058000B-9AA4-44FD-9547-4F91EB757AC4}").value(),
     u"IVGApplication"},
    {kDocumentInterface, ParseGuid(u"{B0580024-9AA4-44FD-9547-4F91EB757AC4}").value(),
     u"IVGDocument"},
    {kShapeCollectionInterface, ParseGuid(u"{B058005E-9AA4-44FD-9547-4F91EB757AC4}").value(),
     u"IVGShapeRange"},
    {kShapeInterface, ParseGuid(u"{B058005D-9AA4-44FD-9547-4F91EB757AC4}").value(), u"IVGShape"},
    {kFillInterface, ParseGuid(u"{B0580038-9AA4-44FD-9547-4F91EB757AC4}").value(), u"IVGFill"},
    {kOutlineInterface, ParseGuid(u"{B0580045-9AA4-44FD-9547-4F91EB757AC4}").value(),
     u"IVGOutline"},
    {kColorInterface, ParseGuid(u"{B0580012-9AA4-44FD-9547-4F91EB757AC4}").value(), u"IVGColor"},
};

// The published identifier of one of the interfaces above, or nullopt.
constexpr std::optional<Guid> PublishedInterfaceOf(const Guid& interfaceId) {
    for (const InterfaceIdentifiers& ids : kInterfaceIdentifiers) {
        if (ids.interfaceId == interfaceId) {
            return ids.publishedId;
        }
    }
    return std::nullopt;
}

}  // namespace tintwick
