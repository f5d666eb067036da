#pragma once

#include <windows.h>

namespace tintwick::comhost {

// A COM object's reference count, starting with the creator's reference.
// Release hands the last release to the object's own deleter, so that
// objects keep their destructors private.
class ComReferences {
  public:
    ULONG add() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }

    template <class Deleter>
    ULONG release(Deleter deleteObject) {
        const LONG left = InterlockedDecrement(&count_);
        if (left == 0) {
            deleteObject();
        }
        return static_cast<ULONG>(left);
    }

  private:
    LONG count_ = 1;
};

}  // namespace tintwick::comhost
