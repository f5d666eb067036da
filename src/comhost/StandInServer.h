#pragma once

#include <windows.h>

#include <oaidl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/HostResult.h"
#include "standin/DrawingHost.h"

namespace tintwick::comhost {

// The stand-in server's process-wide state: the drawing host it serves, the
// faults the tests asked for, its type library and how many COM objects are
// alive (the process ends when the last one goes).
class StandInServer {
  public:
    static StandInServer& instance();

    std::shared_ptr<DrawingHost>& host() { return host_; }
    void replaceHost();

    // The stand-in's own type information for an interface (the one
    // IDispatch hands out), or null.
    ITypeInfo* typeInfo(REFIID interfaceId);
    // IDispatch::GetIDsOfNames of an object answering the interface, from
    // its type information.
    HRESULT idsOfNames(REFIID interfaceId, LPOLESTR* names, UINT count, DISPID* ids);
    bool loadTypeLibrary(const std::wstring& path);

    // Called at the start of every member, typed or by name: whether the
    // call may go on. A fault the tests asked for fails it (the reason in
    // `reason`) or ends the process right here.
    bool passGate(std::u16string_view member, std::u16string& reason);
    void failOn(std::u16string member, long nth, std::u16string reason);
    void exitOn(std::u16string member, long nth);

    void objectCreated();
    void objectDestroyed();
    void lockServer(bool lock);
    // Ends the message loop when no object is held and no lock is taken.
    // The classes are withdrawn at once, so that a client asking meanwhile
    // starts a new server instead of reaching this one while it goes.
    void quitIfIdle();
    void setClassCookies(std::vector<DWORD> cookies) { cookies_ = std::move(cookies); }

  private:
    struct Fault {
        std::u16string member;
        long nth = 0;
        std::u16string reason;
        bool exit = false;
        long seen = 0;
    };

    std::shared_ptr<DrawingHost> host_ = std::make_shared<DrawingHost>();
    ITypeLib* typeLib_ = nullptr;
    std::vector<Fault> faults_;
    std::vector<DWORD> cookies_;
    long objects_ = 0;
    long locks_ = 0;
};

// Sets the COM error information for the calling thread and gives the code
// a typed member returns with it.
HRESULT ReportFailure(const std::u16string& reason, REFIID interfaceId);

}  // namespace tintwick::comhost
