/*
 * Checks the text shown to the user when an exchange fails, as tables of a failure and the exact
 * message expected for it. The message has a sentence saying what failed and why, then a line
 * naming the failed step, its object and its route. The first table passes no progress; the second
 * passes the number of shapes and how many were written, which can turn the sentence into a report
 * of how far a set got.
 */
#include <gtest/gtest.h>

#include "exchange/ExchangeFailureMessage.h"

namespace tintwick {
namespace {

// The flags choose the opening words and the failure supplies the rest. The two are independent:
// the first row opens with the outline color, while its failed step is on the fill color.
TEST(ExchangeFailureMessage, SaysWhatCouldNotBeDoneWhyAndWhere) {
    const struct {
        bool isFill, isSet;
        ExchangeFailure failure;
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
    // No progress is passed here, so no sentence about changed shapes is expected, even for a set.
    for (const auto& c : cases) {
        EXPECT_EQ(ExchangeFailureMessage(c.isFill, c.isSet, c.failure), c.message);
    }
}

// The progress is the total first, then the shapes written: 300, 57 reads as 57 of 300. With a
// shape written, or possibly written, the message gives the count. With none, it falls back to the
// plain sentence and adds that no shape was changed. When the host has gone, the count sentence
// says that it stopped answering and leaves the reason out.
TEST(ExchangeFailureMessage, ASetThatStopsHalfwaySaysHowFarItGot) {
    // An unanswered CopyAssign makes the count a range, since the write may have arrived: 213
    // becomes 213 or 214. With 0 of 1 written, the same doubt gives 0 or 1 of 1 shape, so the
    // message must not claim that nothing changed. An unanswered SetRGB leaves the count exact.
    const HostStep copyAssign{u"fill color", u"CopyAssign", Route::ByName};
    const HostStep outlineAssign{u"outline color", u"CopyAssign", Route::ByName};
    // The reason already ends in a full stop, so the message must not add a second one before the
    // next sentence.
    const std::u16string late = u"the drawing application did not answer \"CopyAssign\" in time.";
    const struct {
        bool isFill;
        ExchangeFailure failure;
        ExchangeProgress progress;
        const char16_t* message;
    } cases[] = {
        {true,
         {copyAssign, u"the drawing application has gone away.", true},
         {300, 57},
         u"The drawing application stopped answering after 57 of 300 shapes had their fill set; "
         u"the other shapes keep their colors.\n"
         u"Failed step: CopyAssign on the fill color (call by name)."},
        {false,
         {{u"working color", u"ToCMYK", Route::Typed}, u"the color is locked", false},
         {2, 1},
         u"Setting the outline color stopped after 1 of 2 shapes: the color is locked. The "
         u"other shapes keep their colors.\n"
         u"Failed step: ToCMYK on the working color (typed call)."},
        // Nothing written yet: the plain form, and that nothing changed.
        {true,
         {copyAssign, u"the shape is locked.", false},
         {1, 0},
         u"Could not set the fill color: the shape is locked. No shape was changed.\n"
         u"Failed step: CopyAssign on the fill color (call by name)."},
        // A write-back that went out and got no answer may have changed its
        // shape: the count says so.
        {true,
         {copyAssign, late, false, true},
         {300, 213},
         u"Setting the fill color stopped after 213 or 214 of 300 shapes: the drawing "
         u"application did not answer \"CopyAssign\" in time. The other shapes keep their colors.\n"
         u"Failed step: CopyAssign on the fill color (call by name)."},
        {true,
         {copyAssign, u"the drawing application could not be reached.", true, true},
         {300, 57},
         u"The drawing application stopped answering after 57 or 58 of 300 shapes had their fill "
         u"set; the other shapes keep their colors.\n"
         u"Failed step: CopyAssign on the fill color (call by name)."},
        {false,
         {outlineAssign, late, false, true},
         {1, 0},
         u"Setting the outline color stopped after 0 or 1 of 1 shape: the drawing application "
         u"did not answer \"CopyAssign\" in time. The other shapes keep their colors.\n"
         u"Failed step: CopyAssign on the outline color (call by name)."},
        // Any other step left unanswered changed no shape.
        {false,
         {{u"working color", u"SetRGB", Route::Typed},
          u"the drawing application did not answer \"SetRGB\" in time.",
          false,
          true},
         {2, 1},
         u"Setting the outline color stopped after 1 of 2 shapes: the drawing application did "
         u"not answer \"SetRGB\" in time. The other shapes keep their colors.\n"
         u"Failed step: SetRGB on the working color (typed call)."},
    };
    // The set flag is fixed at true, because the count is of shapes written and a get writes none.
    for (const auto& c : cases) {
        EXPECT_EQ(ExchangeFailureMessage(c.isFill, true, c.failure, c.progress), c.message);
    }
}

}  // namespace
}  // namespace tintwick
