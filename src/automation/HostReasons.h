#pragma once

#include <string>
#include <string_view>

#include "automation/Guid.h"

namespace tintwick {

// The reasons for a failed step that more than one host or transport gives,
// each worded once. The user reads them after "Could not get the fill
// color: ", so they start in lower case and end with a full stop.

inline constexpr std::u16string_view kUnreachableReason =
    u"the drawing application could not be reached.";
inline constexpr std::u16string_view kHostGoneReason = u"the drawing application has gone away.";
inline constexpr std::u16string_view kNoReasonGiven = u"the drawing application gave no reason.";
inline constexpr std::u16string_view kNoObjectReason = u"the drawing application gave no object.";
inline constexpr std::u16string_view kNotAShapeReason =
    u"the selection held something that is not a shape.";
inline constexpr std::u16string_view kNothingSelectedReason =
    u"nothing is selected in the document.";

// An object or colour handed in that another drawing application (or
// another connection to it) made.
inline constexpr std::u16string_view kForeignObjectReason =
    u"the object does not belong to this drawing application.";
inline constexpr std::u16string_view kForeignColorReason =
    u"the color does not belong to this drawing application.";

// `subject` is what was asked: "object" or the role of the object. `code`,
// when there is one, is the host's own error code.
inline std::u16string NoInterfaceReason(const Guid& interfaceId,
                                        std::u16string_view subject = u"object",
                                        std::u16string_view code = {}) {
    std::u16string reason = u"the " + std::u16string(subject) + u" does not answer the interface " +
                            GuidText(interfaceId);
    if (!code.empty()) {
        reason += u" (" + std::u16string(code) + u")";
    }
    return reason + u".";
}

inline std::u16string NoClassReason(const Guid& classId) {
    return u"the drawing application has no class " + GuidText(classId) + u".";
}

// `code` is the host's error name or code for the refusal.
inline std::u16string RefusedReason(std::u16string_view member, std::u16string_view code) {
    return u"the drawing application refused \"" + std::u16string(member) + u"\" (" +
           std::u16string(code) + u").";
}

inline std::u16string MalformedReplyReason(std::u16string_view member) {
    return u"the drawing application gave a malformed reply to \"" + std::u16string(member) +
           u"\".";
}

inline std::u16string NoObjectForReason(std::u16string_view member) {
    return u"the drawing application gave no object for \"" + std::u16string(member) + u"\".";
}

}  // namespace tintwick
