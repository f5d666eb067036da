#pragma once

#include <thread>

namespace tintwick {

// Loads fontconfig's configuration and font caches on a thread of its own
// while the toolkit starts. The toolkit loads them only when the window lays
// out its first text, and then waits for them: several milliseconds, the
// largest single step of a start, during which it needs no font at all.
class FontConfigurationPreload {
  public:
    FontConfigurationPreload();
    // Waits for the thread.
    ~FontConfigurationPreload();
    FontConfigurationPreload(const FontConfigurationPreload&) = delete;
    FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

    // Returns once the configuration is loaded, or has failed to load (the
    // toolkit then tries again itself and reports what it finds). Called
    // before the first font is asked for: fontconfig does not wait for a
    // load under way, and the toolkit would load a second copy meanwhile.
    void wait();

  private:
    std::thread thread_;
};

}  // namespace tintwick
