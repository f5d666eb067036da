/*
 * Checks the text shown for a failed exchange against literal messages. Each row supplies the two
 * button flags and a hand-made HostFailure, so no host or exchange runs. The first line combines
 * the flags with the reason, and the second describes the failed step.
 */
#include <gtest/gtest.h>

#include "host/ExchangeFailureMessage.h"

namespace tintwick {
namespace {

TEST(ExchangeFailureMessage, SaysWhatCouldNotBeDoneWhyAndWhere) {
    // The failure lists the target before the operation, and the message turns them round: fill
    // color, CopyAssign, ByName becomes "CopyAssign on the fill color (call by name)". The flags
    // choose the verb and the noun, so isFill false with isSet true reads "set the outline color".
    const struct {
        bool isFill, isSet;
        HostFailure failure;
        const char16_t* message;
    } cases[] = {
        {false,
         true,
         {{u"fill color", u"CopyAssign", Route::ByName}, u"the shape is locked.", false},
         u"Could not set the outline color: the shape is locked.\n"
         u"Failed step: CopyAssign on the fill color (call by name)."},
        // A reason without a full stop gets one; an empty reason is worded.
        {true,
         false,
         {{u"document", u"QueryInterface", Route::Query}, u"no such interface", false},
         u"Could not get the fill color: no such interface.\n"
         u"Failed step: QueryInterface on the document (interface query)."},
        {true,
         true,
         {{u"enumerator", u"Next", Route::Enumeration}, u"", true},
         u"Could not set the fill color: the drawing application gave no reason.\n"
         u"Failed step: Next on the enumerator (enumeration)."},
        {true,
         true,
         {{u"green box", u"StrictInteger", Route::BoxText},
          u"the green box does not hold a whole number.",
          false},
         u"Could not set the fill color: the green box does not hold a whole number.\n"
         u"Failed step: StrictInteger on the green box (box text)."},
        // A failure that names no step gives one line.
        {false,
         false,
         {{}, u"the drawing application has gone away.", true},
         u"Could not get the outline color: the drawing application has gone away."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExchangeFailureMessage(c.isFill, c.isSet, c.failure), c.message);
    }
}

}  // namespace
}  // namespace tintwick
