#pragma once

#include <string>
#include <string_view>

namespace tintwick::test {

// ASCII view of a UTF-16 text, for readable test output.
std::string Narrow(std::u16string_view text);
std::u16string Widen(std::string_view text);

}  // namespace tintwick::test
