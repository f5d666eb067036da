#include "text/CaretAfterRewrite.h"

#include <algorithm>

namespace tintwick {
namespace {

// The rewritten stretch: `before` and `after` agree on `prefix` characters
// at the front and `suffix` at the back, which do not overlap.
struct Rewrite {
    int oldLength;
    int newLength;
    int prefix;
    int suffix;

    // The stretch of `before` that was replaced is [prefix, oldLength - suffix].
    int oldEnd() const { return oldLength - suffix; }
    int newEnd() const { return newLength - suffix; }
    int shift() const { return newLength - oldLength; }
};

Rewrite Compare(std::u16string_view before, std::u16string_view after) {
    const int oldLength = static_cast<int>(before.size());
    const int newLength = static_cast<int>(after.size());
    int prefix = 0;
    while (prefix < oldLength && prefix < newLength && before[prefix] == after[prefix]) {
        ++prefix;
    }
    int suffix = 0;
    while (suffix < oldLength - prefix && suffix < newLength - prefix &&
           before[oldLength - 1 - suffix] == after[newLength - 1 - suffix]) {
        ++suffix;
    }
    return {oldLength, newLength, prefix, suffix};
}

// A position the box reported, kept inside the text it reported it for.
int Within(int position, const Rewrite& rewrite) {
    return std::clamp(position, 0, rewrite.oldLength);
}

int MapEnd(const Rewrite& rewrite, int position) {
    if (position < rewrite.prefix) {
        return position;
    }
    if (position > rewrite.oldEnd()) {
        return position + rewrite.shift();
    }
    // In the rewritten stretch or at its edge, where the user's edit was.
    return rewrite.newEnd();
}

int MapStart(const Rewrite& rewrite, int position) {
    if (position > rewrite.oldEnd()) {
        return position + rewrite.shift();
    }
    return std::min(position, rewrite.prefix);
}

}  // namespace

int CaretAfterRewrite(std::u16string_view before, std::u16string_view after, int caret) {
    const Rewrite rewrite = Compare(before, after);
    return MapEnd(rewrite, Within(caret, rewrite));
}

TextSelection SelectionAfterRewrite(std::u16string_view before, std::u16string_view after,
                                    TextSelection selection) {
    const Rewrite rewrite = Compare(before, after);
    int start = Within(selection.start, rewrite);
    int end = Within(selection.end, rewrite);
    if (start > end) {
        std::swap(start, end);
    }
    if (start == end) {
        const int caret = MapEnd(rewrite, start);
        return {caret, caret};
    }
    return {MapStart(rewrite, start), MapEnd(rewrite, end)};
}

}  // namespace tintwick
