#pragma once

#include <utility>

namespace tintwick {

// The busy cursor over the program's windows while the guard lives: the
// pointer says that the window is at work and is not taking input, and it
// comes back as it was when the guard goes, however the work ended.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Runs `work` under the busy cursor and gives its result; the cursor is
    // back before the caller goes on (to a message box, say).
    template <class Work>
    static auto During(Work&& work) {
        BusyCursor busy;
        return std::forward<Work>(work)();
    }
};

}  // namespace tintwick
