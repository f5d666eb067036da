// The color exchange over COM against the stand-in drawing application in
// its own process (tintwick-comhost, registered in wine's prefix), checked
// against the same exchange run in-process on the same document; then the
// failures that come over COM. The stand-in declares its members as the
// drawing application's type library does. With TINTWICK_COMHOST_IDENTIFIERS
// set to "published" the tests expect it registered under the host's
// published identifiers only (tintwick-comhost /RegServer /published).
#include <windows.h>

#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sstream>
#include <string_view>

#include "ExchangeOutcome.h"
#include "StandInHost.h"
#include "automation/HostIdentifiers.h"
#include "automation/HostReasons.h"
#include "com/ComClassFactory.h"
#include "com/ComObjectProxy.h"
#include "com/ComResult.h"
#include "com/ComSession.h"
#include "com/ComTypedCall.h"
#include "com/HostMemberNames.h"
#include "comhost/StandInComObject.h"
#include "comhost/StandInServer.h"
#include "exchange/ColorExchange.h"
#include "standin/StandInClassFactory.h"
#include "standin/StandInObjects.h"
#include "text/WideText.h"

using Microsoft::WRL::ComPtr;

namespace tintwick::test {
namespace {

BSTR Bstr(const wchar_t* text) {
    return SysAllocString(text);
}

bool PublishedIdentifiers() {
    const char* identifiers = std::getenv("TINTWICK_COMHOST_IDENTIFIERS");
    return identifiers != nullptr && std::string_view(identifiers) == "published";
}

// The identifier the stand-in answers an interface under in this run.
Guid Registered(const Guid& interfaceId) {
    return PublishedIdentifiers() ? PublishedInterfaceOf(interfaceId).value() : interfaceId;
}

// Whether the application's class and its ProgID are registered.
HRESULT ClassRegistered(const Guid& classId) {
    ComPtr<IUnknown> object;
    return CoCreateInstance(ToComGuid(classId), nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(object.GetAddressOf()));
}

Outcome RunExchange(ClassFactory& factory, Button button, bool rgbMode) {
    FakeExchangeEditor editor;
    editor.show(10, 20, 30, rgbMode);
    ColorExchange exchange(factory, editor);
    Outcome out;
    Finish(out, exchange.ExchangeColor(button.isFill, button.isSet), exchange, editor);
    return out;
}

class ComExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(com.ok());
        // Starts the stand-in server; it serves until the last object goes.
        // The previous test's server may still be on its way out.
        HRESULT hr = E_FAIL;
        for (int attempt = 0; attempt < 3 && FAILED(hr); ++attempt) {
            hr = CoCreateInstance(CLSID_StandInControl, nullptr, CLSCTX_LOCAL_SERVER,
                                  IID_ITwStandInControl,
                                  reinterpret_cast<void**>(control.ReleaseAndGetAddressOf()));
            if (FAILED(hr)) {
                Sleep(100);
            }
        }
        ASSERT_EQ(hr, S_OK) << "tintwick-comhost is not registered in this wine prefix";
        // The run's identifiers are really the only ones registered, so that
        // an exchange that passes has taken the way they leave it.
        CLSID named{};
        const HRESULT progId = CLSIDFromProgID(ToWide(kApplicationProgId).c_str(), &named);
        if (PublishedIdentifiers()) {
            ASSERT_EQ(progId, S_OK);
            ASSERT_EQ(ClassRegistered(kApplicationClass), REGDB_E_CLASSNOTREG);
            ASSERT_EQ(ClassRegistered(kColorClass), REGDB_E_CLASSNOTREG);
        } else {
            ASSERT_NE(progId, S_OK);
        }
    }

    void load(const char* scenario) {
        VARIANT_BOOL known = VARIANT_FALSE;
        const std::wstring name(scenario, scenario + std::strlen(scenario));
        BSTR text = SysAllocString(name.c_str());
        ASSERT_EQ(control->LoadScenario(text, &known), S_OK);
        SysFreeString(text);
        ASSERT_EQ(known, VARIANT_TRUE) << scenario;
    }

    std::vector<std::string> shapes() {
        BSTR lines = nullptr;
        EXPECT_EQ(control->Describe(&lines), S_OK);
        std::istringstream text(Narrow(FromWide(lines, SysStringLen(lines))));
        SysFreeString(lines);
        std::vector<std::string> out;
        for (std::string line; std::getline(text, line);) {
            out.push_back(line);
        }
        return out;
    }

    long liveObjects() {
        LONG count = -1;
        EXPECT_EQ(control->get_LiveObjects(&count), S_OK);
        return count;
    }

    ComSession com;
    ComPtr<ITwStandInControl> control;
};

TEST_F(ComExchangeTest, EveryButtonOverEveryScenarioMatchesTheInProcessHost) {
    const char* scenarios[] = {"nothing", "one", "three-models", "fountain-after-cmyk",
                               "outline-over-fountain"};
    for (const char* scenario : scenarios) {
        for (bool rgbMode : {true, false}) {
            for (const Button& button : kButtons) {
                SCOPED_TRACE(std::string(scenario) + " " + button.name +
                             (rgbMode ? " rgb" : " hex"));
                const Outcome expected = InProcess(scenario, button, rgbMode);
                load(scenario);
                ComClassFactory factory;
                const Outcome got = RunExchange(factory, button, rgbMode);
                EXPECT_EQ(got.ok, expected.ok) << Narrow(got.reason);
                EXPECT_EQ(got.steps, expected.steps);
                EXPECT_EQ(got.boxes, expected.boxes);
                EXPECT_EQ(got.hex, expected.hex);
                EXPECT_EQ(shapes(), expected.shapes);
                // Every host object the exchange reached has been released,
                // the held application object with the exchange.
                EXPECT_EQ(liveObjects(), 0);
            }
        }
    }
}

TEST_F(ComExchangeTest, TheHeldApplicationKeepsAnsweringAfterANewDocument) {
    load("one");
    ComClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kGet).ok());
    HostResult<ObjectRef> oldDocument =
        std::dynamic_pointer_cast<ApplicationInterface>(
            factory.createInstance(kApplicationClass, kApplicationInterface).value())
            ->CurrentDocument();
    ASSERT_TRUE(oldDocument.ok());

    // A new document in place of the old one before every click: the
    // application held since the first click is the host's, not the old
    // document's.
    for (const Button& button : kButtons) {
        SCOPED_TRACE(button.name);
        load("three-models");
        ASSERT_TRUE(exchange.holdsApplication());
        const Outcome expected = InProcess("three-models", button);
        editor.show(10, 20, 30);
        Outcome got;
        Finish(got, exchange.ExchangeColor(button.isFill, button.isSet), exchange, editor);
        EXPECT_TRUE(got.ok) << Narrow(got.reason);
        // The same steps but the application's creation.
        EXPECT_EQ(got.steps, expected.steps - 1);
        EXPECT_EQ(got.boxes, expected.boxes);
        EXPECT_EQ(shapes(), expected.shapes);
    }
    // The old document itself is gone with its window, and says so.
    HostResult<std::shared_ptr<DocumentInterface>> document =
        QueryAs<DocumentInterface>(*oldDocument.value());
    ASSERT_TRUE(document.ok());
    HostResult<std::shared_ptr<ShapeCollectionInterface>> shapesOfOld =
        document.value()->SelectedShapes();
    EXPECT_FALSE(shapesOfOld.ok());
}

TEST_F(ComExchangeTest, AReadIsFoundByNameWhetherDeclaredAsAPropertyOrAMethod) {
    load("three-models");
    ComClassFactory factory;
    auto application = std::dynamic_pointer_cast<ApplicationInterface>(
        factory.createInstance(kApplicationClass, kApplicationInterface).value());
    ASSERT_TRUE(application);
    HostResult<ObjectRef> document = application->CurrentDocument();
    ASSERT_TRUE(document.ok());
    // Selection is declared as a method, SelectionRange as a property get.
    for (const char16_t* member : {u"Selection", u"SelectionRange"}) {
        SCOPED_TRACE(Narrow(member));
        HostResult<Variant> read = document.value()->invoke(member, {});
        ASSERT_TRUE(read.ok()) << Narrow(read.failure().reason);
        EXPECT_NE(std::get_if<ObjectRef>(&read.value()), nullptr);
    }
    HostResult<Variant> range = document.value()->invoke(u"SelectionRange", {});
    HostResult<Variant> count = std::get<ObjectRef>(range.value())->invoke(u"Count", {});
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value(), Variant(std::int32_t{3}));

    // The collection's default member, Item, counts from 1.
    auto proxy = std::dynamic_pointer_cast<ComObjectProxy>(std::get<ObjectRef>(range.value()));
    ASSERT_TRUE(proxy);
    ComPtr<IDispatch> collection;
    ASSERT_EQ(proxy->object()->QueryInterface(IID_IDispatch,
                                              reinterpret_cast<void**>(collection.GetAddressOf())),
              S_OK);
    for (const auto& [index, exists] : {std::pair{1, true}, {3, true}, {0, false}, {4, false}}) {
        SCOPED_TRACE(index);
        VARIANT argument;
        VariantInit(&argument);
        V_VT(&argument) = VT_I4;
        V_I4(&argument) = index;
        DISPPARAMS parameters{&argument, nullptr, 1, 0};
        VARIANT item;
        VariantInit(&item);
        EXCEPINFO exception{};
        const HRESULT hr = collection->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                              DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters,
                                              &item, &exception, nullptr);
        ASSERT_EQ(SUCCEEDED(hr), exists);
        if (exists) {
            EXPECT_EQ(V_VT(&item), VT_DISPATCH);
        }
        VariantClear(&item);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
    }
}

// Where no colour class is registered the application makes the working
// colour; a refusal there ends the exchange with the host's reason.
TEST_F(ComExchangeTest, TheWorkingColorComesFromTheApplicationOnlyWhereNoColorClassIsRegistered) {
    load("one");
    BSTR member = Bstr(L"CreateColor");
    BSTR reason = Bstr(L"no colors today");
    ASSERT_EQ(control->FailOn(member, 1, reason), S_OK);
    SysFreeString(member);
    SysFreeString(reason);
    ComClassFactory factory;
    const Outcome got = RunExchange(factory, kGetFill, true);
    if (!PublishedIdentifiers()) {
        EXPECT_TRUE(got.ok) << Narrow(got.reason);
        return;
    }
    ASSERT_FALSE(got.ok);
    EXPECT_FALSE(got.hostGone);
    EXPECT_EQ(got.failedOperation, u"CreateObject");
    EXPECT_EQ(got.reason, u"no colors today");
    EXPECT_EQ(got.boxes, (std::array<std::u16string, 3>{u"10", u"20", u"30"}));
    EXPECT_EQ(liveObjects(), 0);
}

std::wstring LongReason() {
    std::wstring reason = L"first line\r\nsecond\tline ";
    reason.append(500, L'x');
    return reason;
}

void ExpectCutToOneLine(const std::u16string& reason) {
    EXPECT_EQ(reason.size(), kMaxHostReasonLength + 3);
    EXPECT_EQ(reason.substr(0, 24), u"first line  second line ");
    EXPECT_EQ(reason.find_first_of(u"\r\n\t"), std::u16string::npos);
    EXPECT_EQ(reason.substr(reason.size() - 3), u"...");
}

TEST_F(ComExchangeTest, TheHostsDescriptionOfAFailedCallByNameBecomesAPlainOneLineReason) {
    const std::wstring longReason = LongReason();
    struct Case {
        const wchar_t* member;
        Button button;
        const char16_t* operation;  // as the failure names the step
    };
    // Members the set path reads by name; a get reads them typed.
    const Case cases[] = {{L"UniformColor", kSetFill, u"UniformColor"},
                          {L"Outline", kSetOutline, u"Outline"},
                          {L"CopyAssign", kSetFill, u"CopyAssign"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(FromWide(c.member)) + " " + c.button.name);
        load("one");
        BSTR member = Bstr(c.member);
        BSTR reason = Bstr(longReason.c_str());
        // The typed CopyAssign (copying the shape's color) comes first.
        ASSERT_EQ(control->FailOn(member, std::wstring(c.member) == L"CopyAssign" ? 2 : 1, reason),
                  S_OK);
        SysFreeString(member);
        SysFreeString(reason);
        ComClassFactory factory;
        const Outcome got = RunExchange(factory, c.button, true);
        ASSERT_FALSE(got.ok);
        EXPECT_FALSE(got.hostGone);
        EXPECT_EQ(got.failedOperation, c.operation);
        ExpectCutToOneLine(got.reason);
    }
}

TEST_F(ComExchangeTest, ATypedCallTheHostRefusesEndsTheExchangeNamingTheMember) {
    ASSERT_EQ(control->CloseAll(), S_OK);
    ComClassFactory factory;
    const Outcome got = RunExchange(factory, kGetFill, true);
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.hostGone);
    EXPECT_EQ(got.failedOperation, u"CurrentDocument");
    // Windows carries the host's error information across processes and
    // ITypeInfo::Invoke hands it over as EXCEPINFO; wine does not carry it,
    // and then the reason names the member and the code.
    EXPECT_TRUE(got.reason == u"the drawing application has no open document." ||
                got.reason == u"the drawing application refused \"ActiveDocument\" (0x80004005).")
        << Narrow(got.reason);
    EXPECT_EQ(got.boxes, (std::array<std::u16string, 3>{u"10", u"20", u"30"}));
}

// The typed route's EXCEPINFO, in one process where the error information
// always arrives: the stand-in's objects called directly.
TEST(ComTypedRoute, TheHostsDescriptionOfAFailedTypedCallBecomesThePlainReason) {
    ComSession com;
    BSTR path = nullptr;
    ASSERT_EQ(QueryPathOfRegTypeLib(LIBID_TintwickStandInHost, 1, 0, LOCALE_NEUTRAL, &path), S_OK);
    comhost::StandInServer& server = comhost::StandInServer::instance();
    ASSERT_TRUE(server.loadTypeLibrary(path));
    SysFreeString(path);

    ComPtr<IUnknown> application;
    application.Attach(static_cast<ITwApplication*>(
        comhost::StandInComObject::Create(MakeStandInApplication(server.host()))));
    ComObjectProxy proxy(application);
    HostResult<ObjectRef> none = proxy.CurrentDocument();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure().reason, u"the drawing application has no open document.");

    server.failOn(u"ActiveDocument", 1, FromWide(LongReason().c_str()));
    HostResult<ObjectRef> refused = proxy.CurrentDocument();
    ASSERT_FALSE(refused.ok());
    ExpectCutToOneLine(refused.failure().reason);
}

TEST_F(ComExchangeTest, AClassNobodyRegisteredIsAHostThatCannotBeReached) {
    // {7A0000FF-...}: the application class's family, registered by no one.
    constexpr Guid kNobody = ParseGuid(u"{7A0000FF-8012-4257-B144-A4FA512BA689}").value();
    ComClassFactory factory;
    HostResult<ObjectRef> created = factory.createInstance(kNobody, kApplicationInterface);
    ASSERT_FALSE(created.ok());
    EXPECT_TRUE(created.failure().hostGone);
    EXPECT_EQ(created.failure().reason, kUnreachableReason);
}

TEST_F(ComExchangeTest, AServerKilledInTheMiddleOfASetIsAHostGoneAndTheNextClickStartsItAgain) {
    load("three-models");
    BSTR member = Bstr(L"CopyAssign");
    // The by-name write-back of the second shape (each shape also copies
    // its color with the typed CopyAssign first).
    ASSERT_EQ(control->ExitOn(member, 4), S_OK);
    SysFreeString(member);

    ComClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    const ExchangeStatus killed = exchange.ExchangeColor(kFill, kSet);
    ASSERT_FALSE(killed.ok());
    EXPECT_TRUE(killed.failure().hostGone) << Narrow(killed.failure().reason);
    EXPECT_EQ(killed.failure().step.operation, u"CopyAssign");
    EXPECT_EQ(killed.failure().reason, u"the drawing application has gone away.");
    EXPECT_FALSE(exchange.holdsApplication());
    EXPECT_EQ(editor.view.components, (std::array<std::u16string, 3>{u"10", u"20", u"30"}));
    control.Reset();  // its server is gone with the others

    // The next click asks COM for the application anew. Windows starts a
    // new server, which has no document yet; wine keeps the dead server's
    // class registered until its wineserver ends, so there the drawing
    // application stays unreachable. Either way the click fails cleanly.
    const ExchangeStatus again = exchange.ExchangeColor(kFill, kGet);
    ASSERT_FALSE(again.ok());
    if (again.failure().hostGone) {
        EXPECT_EQ(again.failure().reason, kUnreachableReason);
        EXPECT_FALSE(exchange.holdsApplication());
    } else {
        EXPECT_EQ(again.failure().step.operation, u"CurrentDocument");
        EXPECT_TRUE(exchange.holdsApplication());
    }
    EXPECT_EQ(editor.view.components, (std::array<std::u16string, 3>{u"10", u"20", u"30"}));
}

// The published registration would overwrite the drawing application's own
// one on a machine where it is installed; the stand-in leaves that alone.
TEST_F(ComExchangeTest, ThePublishedRegistrationLeavesAnotherProgramsTypeLibraryAlone) {
#ifdef _WIN64
    const wchar_t* platform = L"win64";
#else
    const wchar_t* platform = L"win32";
#endif
    const std::wstring library = L"TypeLib\\" + ToWide(GuidText(kPublishedTypeLibrary)) + L"\\e.0";
    const std::wstring key = library + L"\\0\\" + platform;
    const std::wstring foreign = L"C:\\Program Files\\Host\\VGCoreAuto.tlb";
    ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, foreign.c_str(),
                           static_cast<DWORD>((foreign.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    // The server's program, as COM starts it.
    wchar_t server[MAX_PATH * 2] = {};
    LONG size = sizeof(server);
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT,
                             (L"CLSID\\" + ToWide(GuidText(FromComGuid(CLSID_StandInControl))) +
                              L"\\LocalServer32")
                                 .c_str(),
                             server, &size),
              ERROR_SUCCESS);
    std::wstring command = std::wstring(server) + L" /RegServer /published";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_EQ(exitCode, 2u);
    wchar_t kept[MAX_PATH] = {};
    size = sizeof(kept);
    EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), kept, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(kept), foreign);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, library.c_str());
    // The stand-in's own registration is as it was.
    CLSID named{};
    EXPECT_NE(CLSIDFromProgID(ToWide(kApplicationProgId).c_str(), &named), S_OK);
    load("one");
    ComClassFactory factory;
    EXPECT_TRUE(RunExchange(factory, kGetFill, true).ok);
}

// The stand-in's type library declares each member the exchange uses as the
// member table says the host's does: kind, DISPID and parameters.
TEST(HostMemberNames, TheRegisteredTypeInformationDeclaresEveryMemberAsTheTableSays) {
    ComSession com;
    std::vector<HostMember> members(AllHostMembers().begin(), AllHostMembers().end());
    members.push_back(CollectionEnumeratorMember());
    members.push_back(CollectionItemMember());
    members.push_back(CreateColorMember());
    for (const HostMember& member : members) {
        SCOPED_TRACE(Narrow(member.role));
        EXPECT_NE(member.checkedAgainst.find(u"VGCore"), std::u16string_view::npos);
        ComPtr<ITypeInfo> info = InterfaceTypeInfo(Registered(member.interfaceId));
        ASSERT_TRUE(info);
        const INVOKEKIND kind = member.kind == MemberKind::PropertyGet   ? INVOKE_PROPERTYGET
                                : member.kind == MemberKind::PropertyPut ? INVOKE_PROPERTYPUT
                                                                         : INVOKE_FUNC;
        TypedMember found;
        ASSERT_TRUE(FindTypedMember(*info.Get(), member.name, kind, found));
        EXPECT_EQ(found.memberId, member.dispatchId);
        EXPECT_EQ(found.kind, kind);
    }
}

// Looking a member up follows the interface's bases, and the kind counts.
TEST(HostMemberNames, AMemberIsLookedUpInTheBaseInterfacesAndByItsKind) {
    ComSession com;
    ComPtr<ITypeInfo> info = InterfaceTypeInfo(Registered(kDocumentInterface));
    ASSERT_TRUE(info);
    TypedMember found;
    EXPECT_TRUE(FindTypedMember(*info.Get(), u"AddRef", INVOKE_FUNC, found));  // IUnknown's
    EXPECT_TRUE(FindTypedMember(*info.Get(), u"GetIDsOfNames", INVOKE_FUNC, found));
    EXPECT_FALSE(FindTypedMember(*info.Get(), u"Selection", INVOKE_PROPERTYGET, found));
    ASSERT_TRUE(
        FindTypedMember(*info.Get(), u"selection", INVOKE_PROPERTYGET | INVOKE_FUNC, found));
    EXPECT_EQ(found.kind, INVOKE_FUNC);
    EXPECT_EQ(found.parameterCount, 0);
    EXPECT_FALSE(FindTypedMember(*info.Get(), u"Nothing", INVOKE_FUNC, found));
}

}  // namespace
}  // namespace tintwick::test
