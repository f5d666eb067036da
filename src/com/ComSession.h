#pragma once

namespace tintwick {

// COM on the calling thread, single-threaded apartment, for the lifetime of
// the object: the window's thread is the one that talks to the drawing
// application, and every call is synchronous.
class ComSession {
  public:
    ComSession();
    ~ComSession();
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace tintwick
