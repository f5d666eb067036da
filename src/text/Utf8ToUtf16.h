#pragma once

#include <string>
#include <string_view>

namespace tintwick {

// Decodes UTF-8 bytes into UTF-16. Anything that is not well-formed UTF-8
// (stray continuation bytes, truncated or overlong sequences, surrogates,
// values above U+10FFFF) becomes U+FFFD, one for each maximal ill-formed
// subpart, so no byte sequence is rejected and nothing valid around it is lost.
std::u16string Utf8ToUtf16(std::string_view bytes);

}  // namespace tintwick
