#pragma once

#include <string>

struct xcb_connection_t;

namespace tintwick {

// A connection to the X server that DISPLAY names, opened before the toolkit
// starts so that a display that cannot be reached, or a screen the server
// does not have, is reported in one line (the toolkit itself aborts with a
// trace).
//
// It stays open until the toolkit has a connection of its own: an X server
// resets when its last client leaves, and while it does so it turns new
// connections away, the toolkit's among them.
class DisplayProbe {
  public:
    DisplayProbe();
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    // Empty when the server answered and has the screen named; otherwise
    // the reason, such as "cannot open display :99".
    const std::string& problem() const { return m_problem; }

  private:
    xcb_connection_t* m_connection = nullptr;
    std::string m_problem;
};

}  // namespace tintwick
