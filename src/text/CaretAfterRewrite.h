#pragma once

#include <string_view>

namespace tintwick {

// Where the caret goes when a box's text `before` is replaced by `after`
// while the caret stood at `caret`: unchanged ahead of the rewritten
// stretch, the same distance from the end behind it, and after the new text
// when it stood in it, as if the user had typed what the rewrite put there.
// Both windows call this after every write from code, so that editing in the
// middle of a text keeps the caret where the user was.
int CaretAfterRewrite(std::u16string_view before, std::u16string_view after, int caret);

// A selection from `start` to `end` (start <= end); empty is a caret.
struct TextSelection {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The selection mapped the same way. An empty one moves as the caret does;
// a selection that reaches into the rewritten stretch grows to cover what
// the rewrite put there, rather than collapsing behind it.
TextSelection SelectionAfterRewrite(std::u16string_view before, std::u16string_view after,
                                    TextSelection selection);

}  // namespace tintwick
