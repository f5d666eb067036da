#pragma once

#include <string>
#include <string_view>

namespace tintwick {

// Windows' wide characters are UTF-16 code units, so the core's texts cross
// into the platform one code unit for one.
std::wstring ToWide(std::u16string_view text);
std::u16string FromWide(const wchar_t* text, std::size_t length);
std::u16string FromWide(const wchar_t* text);  // up to the terminating zero; null is empty

}  // namespace tintwick
