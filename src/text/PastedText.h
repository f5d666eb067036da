#pragma once

#include <string_view>

namespace tintwick {

// What a paste puts into a box: the clipboard's text less one line break at
// its end (LF, CR LF or CR), which a line copied from a terminal or an editor
// brings along. Anything else, blanks and further line breaks included,
// stays for the box's own checks to judge.
std::u16string_view PastedText(std::u16string_view clipboard);

}  // namespace tintwick
