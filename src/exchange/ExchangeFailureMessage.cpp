/*
 * Builds the text for a failed exchange out of two independent parts. The first line is chosen
 * from the progress counts and the failure's flags: a host that went away midway through a Set, a
 * Set that stopped midway for another reason, or an exchange that changed no shape for certain.
 * The second line names the failed step and its route. Nothing is stored between calls, so the
 * text depends on the arguments alone.
 */
#include "exchange/ExchangeFailureMessage.h"

#include <string_view>

#include "automation/ByNameMembers.h"
#include "automation/HostReasons.h"
#include "text/DecimalText.h"

namespace tintwick {
namespace {

std::u16string_view RouteText(Route route) {
    switch (route) {
        case Route::Creation:
            return u"creation";
        case Route::Query:
            return u"interface query";
        case Route::Typed:
            return u"typed call";
        case Route::ByName:
            return u"call by name";
        case Route::Enumeration:
            return u"enumeration";
        case Route::BoxText:
            return u"box text";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new Route lacks its words.
    return u"";
}

// The reason as a sentence of its own.
std::u16string Sentence(std::u16string_view reason) {
    // Returning here for an empty reason also keeps back() below from being called on an empty
    // string.
    if (reason.empty()) {
        return std::u16string(kNoReasonGiven);
    }
    std::u16string text(reason);
    const char16_t last = text.back();
    if (last != u'.' && last != u'!' && last != u'?') {
        text += u'.';
    }
    return text;
}

std::u16string Count(std::int32_t n) {
    return DecimalText(n);
}

// Whether the write-back that failed may have changed its shape after all:
// it went out and no answer came.
bool WriteInDoubt(bool isSet, const ExchangeFailure& failure) {
    return isSet && failure.unanswered && failure.step.operation == kCopyAssignMember;
}

// "57 of 300 shapes", or "57 or 58 of 300 shapes" when the last write is in
// doubt.
std::u16string ShapesDone(const ExchangeProgress& progress, bool inDoubt) {
    std::u16string done = Count(progress.shapesWritten);
    if (inDoubt) {
        done += u" or " + Count(progress.shapesWritten + 1);
    }
    return done + u" of " + Count(progress.selectedShapes) +
           (progress.selectedShapes == 1 ? u" shape" : u" shapes");
}

std::u16string FirstLine(bool isFill, bool isSet, const ExchangeFailure& failure,
                         const ExchangeProgress& progress) {
    const std::u16string_view part = isFill ? u"fill" : u"outline";
    // The upper bound keeps the doubtful count within the selection: 57 written of 300 gives "57
    // or 58", while 300 of 300 never gives "300 or 301".
    const bool inDoubt = WriteInDoubt(isSet, failure) && progress.selectedShapes > 0 &&
                         progress.shapesWritten < progress.selectedShapes;
    // An unanswered first write counts as midway, giving "0 or 1 of 300 shapes", since claiming
    // that nothing changed could be false.
    const bool midway =
        isSet && progress.selectedShapes > 0 && (progress.shapesWritten > 0 || inDoubt);
    if (midway && failure.hostGone) {
        return u"The drawing application stopped answering after " + ShapesDone(progress, inDoubt) +
               u" had their " + std::u16string(part) + u" set; the other shapes keep their colors.";
    }
    if (midway) {
        return u"Setting the " + std::u16string(part) + u" color stopped after " +
               ShapesDone(progress, inDoubt) + u": " + Sentence(failure.reason) +
               u" The other shapes keep their colors.";
    }
    std::u16string text = isSet ? u"Could not set the " : u"Could not get the ";
    text += part;
    text += u" color: ";
    text += Sentence(failure.reason);
    // Past the midway returns, a counted selection means zero writes and none in doubt, so this
    // holds. With a count of -1 or 0 the sentence is left out.
    if (isSet && progress.selectedShapes > 0) {
        text += u" No shape was changed.";
    }
    return text;
}

}  // namespace

std::u16string ExchangeFailureMessage(bool isFill, bool isSet, const ExchangeFailure& failure,
                                      const ExchangeProgress& progress) {
    std::u16string text = FirstLine(isFill, isSet, failure, progress);
    if (!failure.step.operation.empty()) {
        text += u"\nFailed step: ";
        text += failure.step.operation;
        if (!failure.step.object.empty()) {
            text += u" on the ";
            text += failure.step.object;
        }
        text += u" (";
        text += RouteText(failure.step.route);
        text += u").";
    }
    return text;
}

}  // namespace tintwick
