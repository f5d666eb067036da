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
    // Closes every open document, as loading a new one in the host does.
    // The host itself stays: application objects handed out keep answering,
    // objects of the closed documents report them gone.
    void closeDocuments();

    // Which identifiers the server answers under: the ones Tintwick asks for
    // first, or only those of the host's published type library. Set before
    // the type library is loaded.
    enum class Identifiers { Own, Published };
    void setIdentifiers(Identifiers identifiers) { identifiers_ = identifiers; }
    Identifiers identifiers() const { return identifiers_; }
    // The identifier under which the interface that the generated header
    // names `ownId` is answered; the control's own interface keeps its one.
    IID interfaceId(REFIID ownId) const;

    // The stand-in's own type information for an interface, named by its
    // generated identifier (the one IDispatch hands out), or null.
    ITypeInfo* typeInfo(REFIID ownId);
    // IDispatch::GetIDsOfNames of an object answering the interface, from
    // its type information.
    HRESULT idsOfNames(REFIID ownId, LPOLESTR* names, UINT count, DISPID* ids);
    // Loads the type library of the server's identifiers from the program
    // at `path`: resource 1 for its own, 2 for the published ones.
    bool loadTypeLibrary(const std::wstring& path);
    static std::wstring TypeLibraryResource(const std::wstring& path, Identifiers identifiers);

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
    Identifiers identifiers_ = Identifiers::Own;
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
