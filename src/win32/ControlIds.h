#pragma once

#include <array>
#include <cstddef>

#include "form/Control.h"

namespace tintwick::win32 {

// Control identifiers, by which the dialog keys and the tools that read the
// window from outside find the controls; 1 and 2 are left to the dialog keys'
// IDOK and IDCANCEL. They follow from the form's data: 100 on in Tab order,
// then the controls that take no focus in the form's order. The separator
// line, a window of its own class, has none.
inline constexpr std::array<int, kControlCount> kControlIds = [] {
    std::array<int, kControlCount> ids{};
    int next = 100;
    for (const Control control : kTabOrder) {
        ids[IndexOf(control)] = next++;
    }
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (ids[i] == 0 && static_cast<Control>(i) != Control::separatorLine) {
            ids[i] = next++;
        }
    }
    return ids;
}();

constexpr int ControlId(Control control) {
    return kControlIds[IndexOf(control)];
}

// The control of an identifier; Control::count for none.
constexpr Control ControlOfId(int id) {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (id != 0 && kControlIds[i] == id) {
            return static_cast<Control>(i);
        }
    }
    return Control::count;
}

}  // namespace tintwick::win32
