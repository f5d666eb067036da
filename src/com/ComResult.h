#pragma once

#include <windows.h>

#include <oaidl.h>

#include <string>
#include <string_view>

#include "automation/HostResult.h"

namespace tintwick {

// Whether an HRESULT says that the server process is gone: the object's
// process ended or the connection to it broke.
bool IsHostGone(HRESULT result);

// The failure of a step that the drawing application answered with
// `result`. A description the host gave (from EXCEPINFO or IErrorInfo) becomes
// the reason, as plain text on one line and cut to a length a message box can
// show; without one the reason names the member and the code.
HostFailure ComFailure(std::u16string_view member, HRESULT result,
                       std::u16string_view description = {});

// The failure of an IDispatch::Invoke or ITypeInfo::Invoke that returned
// `result`: for DISP_E_EXCEPTION the host's EXCEPINFO gives the code and the
// description. Frees the exception's texts.
HostFailure InvokeFailure(std::u16string_view member, HRESULT result, EXCEPINFO& exception);

// A description text from the host, made fit for a one-line plain-text
// reason: at most kMaxHostReasonLength UTF-16 units ("..." marks the cut,
// never inside a surrogate pair), control characters and line breaks made
// blanks.
std::u16string HostReason(std::u16string_view description);

inline constexpr std::size_t kMaxHostReasonLength = 400;

// The code as the usual eight hexadecimal digits, 0x80004005.
std::u16string HresultText(HRESULT result);

}  // namespace tintwick
