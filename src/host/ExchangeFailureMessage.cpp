/*
 * Builds the text for a failed exchange from two flags and the failure's details. The reason
 * always gets a sentence, with a stock one if it is empty; the step follows only when its
 * operation is known.
 */
#include "host/ExchangeFailureMessage.h"

#include <string_view>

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
    // Reached only by a value outside the listed routes; the parentheses in the message would then
    // be empty.
    return u"";
}

}  // namespace

std::u16string ExchangeFailureMessage(bool isFill, bool isSet, const HostFailure& failure) {
    std::u16string text = u"Could not ";
    text += isSet ? u"set" : u"get";
    text += isFill ? u" the fill colour: " : u" the outline colour: ";
    if (failure.reason.empty()) {
        text += u"the drawing application gave no reason.";
    } else {
        text += failure.reason;
        // back() needs a non-empty string, which this branch guarantees. "No document" gains a
        // full stop, while "Busy!" stays as it is.
        const char16_t last = failure.reason.back();
        if (last != u'.' && last != u'!' && last != u'?') {
            text += u'.';
        }
    }
    // Without an operation the object and route are left out too.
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
