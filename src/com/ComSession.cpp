/*
 * Balances each successful CoInitializeEx, S_FALSE included, with one CoUninitialize on
 * destruction.
 */
#include "com/ComSession.h"

#include <objbase.h>

namespace tintwick {

ComSession::ComSession() {
    ok_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

ComSession::~ComSession() {
    if (ok_) {
        CoUninitialize();
    }
}

}  // namespace tintwick
