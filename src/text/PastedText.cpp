/*
 * Trims one final line break, testing CR LF first because it also ends in LF.
 */
#include "text/PastedText.h"

namespace tintwick {

std::u16string_view PastedText(std::u16string_view clipboard) {
    if (clipboard.ends_with(u"\r\n")) {
        clipboard.remove_suffix(2);
    } else if (clipboard.ends_with(u'\n') || clipboard.ends_with(u'\r')) {
        clipboard.remove_suffix(1);
    }
    return clipboard;
}

}  // namespace tintwick
