/*
 * Turns COM result codes and host error texts into the HostFailure that callers show.
 * InvokeFailure unpacks an EXCEPINFO and hands the code and text to ComFailure, which picks one
 * reason: host gone, the host's own words, or the member with its code. Host text passes through
 * HostReason first.
 */
#include "com/ComResult.h"

#include <oleauto.h>
#include <winerror.h>

#include "text/WideText.h"

#include "automation/HostReasons.h"

namespace tintwick {

// RPC errors can arrive as Win32 codes wrapped in an HRESULT, so RPC_S_SERVER_UNAVAILABLE (1722)
// is matched as 0x800706BA.
bool IsHostGone(HRESULT result) {
    switch (result) {
        case RPC_E_DISCONNECTED:
        case RPC_E_SERVER_DIED:
        case RPC_E_SERVER_DIED_DNE:
        case CO_E_OBJNOTCONNECTED:
        case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE):
            return true;
        default:
            return false;
    }
}

std::u16string HresultText(HRESULT result) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text = u"0x";
    const auto value = static_cast<unsigned long>(result);
    // The top four bits come first, so 0x80004005 starts with the digit 8 and leading zeros are
    // kept.
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += kDigits[(value >> shift) & 0xF];
    }
    return text;
}

std::u16string HostReason(std::u16string_view description) {
    std::u16string text(description);
    if (text.size() > kMaxHostReasonLength) {
        // With a high surrogate at index 399 the cut moves to 399, which drops the whole pair.
        std::size_t cut = kMaxHostReasonLength;
        // Never leave half of a surrogate pair at the end.
        if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) {
            --cut;
        }
        text.resize(cut);
        text += u"...";
    }
    // The host's words stay on the one line they are shown on: a line break
    // could make them pass for the program's own lines of the message.
    for (char16_t& c : text) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            c = u' ';
        }
    }
    return text;
}

HostFailure ComFailure(std::u16string_view member, HRESULT result,
                       std::u16string_view description) {
    HostFailure failure{{}, IsHostGone(result)};
    // A lost host outranks any description.
    if (failure.hostGone) {
        failure.reason = kHostGoneReason;
    } else if (!description.empty()) {
        failure.reason = HostReason(description);
    } else {
        failure.reason = RefusedReason(member, HresultText(result));
    }
    return failure;
}

}  // namespace tintwick

namespace tintwick {

HostFailure InvokeFailure(std::u16string_view member, HRESULT result, EXCEPINFO& exception) {
    std::u16string description;
    if (result == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn != nullptr) {
            exception.pfnDeferredFillIn(&exception);
        }
        // The host's own code replaces DISP_E_EXCEPTION, so ComFailure can still recognise a lost
        // connection in it.
        if (exception.scode != 0) {
            result = exception.scode;
        }
        description = FromWide(exception.bstrDescription);
    }
    // The description is already copied; clearing the structure afterwards keeps a caller from
    // freeing these strings twice.
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    exception = EXCEPINFO{};
    return ComFailure(member, result, description);
}

}  // namespace tintwick
