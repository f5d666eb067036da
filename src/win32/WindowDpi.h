#pragma once

#include <windows.h>

namespace tintwick::win32 {

// The resolution handling of the systems after Windows 7, looked up at run
// time so that the program still starts there; where a call is missing, the
// system-wide resolution stands in, which is all those systems have.

// The dots per inch of the monitor the window is on.
UINT WindowDpi(HWND hwnd);

// The dots per inch the system's own fonts and metrics are made for.
UINT SystemDpi();

// The outer rectangle around a client rectangle, with the frame measured at
// `dpi`.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace tintwick::win32
