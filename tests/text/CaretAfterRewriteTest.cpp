// Where the caret and the selection go when the editor rewrites the text the
// user is editing.
#include <gtest/gtest.h>

#include "text/CaretAfterRewrite.h"

namespace tintwick {
namespace {

// `caret` is an offset into `before` and `expected` one into `after`, from 0 in front of the first
// character to the length behind the last.
struct CaretCase {
    const char* what;
    std::u16string_view before;
    std::u16string_view after;
    int caret;
    int expected;
};

// A caret behind the change keeps its distance from the end: 5 in AA#BB becomes 4 in AABB. One
// ahead of it keeps its distance from the start.
TEST(CaretAfterRewrite, StaysWithTheUsersEdit) {
    const CaretCase cases[] = {
        {"clamped", u"300", u"255", 3, 3},
        {"emptied box becomes 0", u"", u"0", 0, 1},
        {"typed after that 0, which is dropped", u"07", u"7", 2, 1},
        {"letter after 12 refused", u"12q", u"12", 3, 2},
        {"leading zero dropped", u"01", u"1", 2, 1},
        {"# in front removed", u"#AABB", u"AABB", 1, 0},
        {"# in the middle, caret behind", u"AA#BB", u"AABB", 5, 4},
        {"# typed in the middle", u"FF#", u"FF", 3, 2},
        {"caret ahead of the change", u"AAB#B", u"AABB", 1, 1},
        {"invalid text rebuilt", u"FFG", u"FF0000", 3, 6},
        {"text unchanged", u"123", u"123", 2, 2},
        {"whole text replaced, caret at the front", u"255", u"10", 0, 2},
        // A box may report a caret outside its text; it stays inside the new one.
        {"caret past the end", u"12q", u"12", 9, 2},
        {"negative caret", u"12", u"120", -4, 0},
    };
    for (const CaretCase& c : cases) {
        EXPECT_EQ(CaretAfterRewrite(c.before, c.after, c.caret), c.expected) << c.what;
    }
}

// The ends in `selection` may come in either order; those in `expected` have the start first.
struct SelectionCase {
    const char* what;
    std::u16string_view before;
    std::u16string_view after;
    TextSelection selection;
    TextSelection expected;
};

// In 12345 to 12X5 the change turns 34 into X. The selection's end at 3 lies inside it and moves
// behind the X, which is 3 again.
TEST(SelectionAfterRewrite, KeepsOrCoversWhatWasSelected) {
    const SelectionCase cases[] = {
        {"empty: moves as the caret", u"07", u"7", {2, 2}, {1, 1}},
        {"whole text replaced stays whole", u"255", u"10", {0, 3}, {0, 2}},
        {"ahead of the change", u"AAB#B", u"AABB", {0, 2}, {0, 2}},
        {"behind the change", u"#AABB", u"AABB", {3, 5}, {2, 4}},
        {"reaching into the change covers the new text", u"12345", u"12X5", {1, 3}, {1, 3}},
        {"starting in the change", u"AA#BB", u"AABB", {2, 5}, {2, 4}},
        {"given end first", u"#AABB", u"AABB", {5, 3}, {2, 4}},
    };
    // EXPECT_EQ goes on after a failure, so one run reports every wrong row by its name.
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(SelectionAfterRewrite(c.before, c.after, c.selection), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tintwick
