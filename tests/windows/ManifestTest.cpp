// The manifest embedded in tintwick.exe, read back from the program's own
// resources and parsed as XML: what Windows reads before the program runs.
#include <windows.h>

#include <gtest/gtest.h>
#include <msxml2.h>
#include <objbase.h>

#include <set>
#include <string>

namespace {

// Reads the manifest resource out of an executable, loads it into an MSXML document and checks it
// with XPath queries. main has to store the path here before the tests run, because the fixture's
// SetUp reads it for each test and builds a fresh document from it. The tests compare only what
// select returns, a multiset of node texts, so the number of matches counts but their order in the
// manifest does not.
std::wstring g_exe;  // the program under test, from the command line

// The RT_MANIFEST resource with the process manifest's number.
std::string ManifestOf(const std::wstring& exe) {
    // Opened as data, the file is only mapped: none of its code runs and its imports are not
    // resolved. The handle serves for resource lookups alone.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A file that cannot be opened gives the same empty text as one without the resource, and
    // SetUp stops on either.
    if (module == nullptr) {
        return {};
    }
    std::string text;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found != nullptr) {
        HGLOBAL loaded = LoadResource(module, found);
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (bytes != nullptr) {
            // A resource has no terminating null, so its length comes from SizeofResource. The
            // copy must be made before FreeLibrary, since the bytes lie in the mapped module.
            text.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
        }
    }
    FreeLibrary(module);
    return text;
}

class ManifestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(g_exe.empty()) << "usage: win_manifest_test PATH_TO_TINTWICK_EXE";
        manifest = ManifestOf(g_exe);
        ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST 1 in the exe";
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        CLSID clsid{};
        ASSERT_TRUE(SUCCEEDED(CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &clsid)));
        // The toolchain's header declares the interface without its identifier.
        IID documentInterface{};
        ASSERT_TRUE(SUCCEEDED(
            IIDFromString(L"{2933BF95-7B36-11d2-B20E-00C04F983E60}", &documentInterface)));
        ASSERT_TRUE(
            SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, documentInterface,
                                       reinterpret_cast<void**>(&document))));
        // With async off, the document is complete when the load call returns, so the queries
        // never see half a tree.
        document->put_async(VARIANT_FALSE);
        const std::wstring wide(manifest.begin(), manifest.end());  // the manifest is ASCII
        BSTR xml = SysAllocString(wide.c_str());
        VARIANT_BOOL parsed = VARIANT_FALSE;
        // The call's own result is not looked at: parsed starts as VARIANT_FALSE, so a call that
        // fails outright is caught by the same assertion.
        document->loadXML(xml, &parsed);
        SysFreeString(xml);
        ASSERT_EQ(parsed, VARIANT_TRUE) << "the manifest is no well-formed XML:\n" << manifest;
        // XPath matches elements by namespace URI, and a name without a prefix means no namespace
        // at all. The prefixes set here are the ones the queries use; the manifest itself may use
        // others.
        setProperty(L"SelectionLanguage", L"XPath");
        setProperty(L"SelectionNamespaces",
                    L"xmlns:a='urn:schemas-microsoft-com:asm.v1' "
                    L"xmlns:v3='urn:schemas-microsoft-com:asm.v3' "
                    L"xmlns:c='urn:schemas-microsoft-com:compatibility.v1' "
                    L"xmlns:s5='http://schemas.microsoft.com/SMI/2005/WindowsSettings' "
                    L"xmlns:s16='http://schemas.microsoft.com/SMI/2016/WindowsSettings'");
    }
    void TearDown() override {
        // document is still null when SetUp stopped before creating it. The interface is released
        // while COM is still initialized.
        if (document != nullptr) {
            document->Release();
        }
        CoUninitialize();
    }

    void setProperty(const wchar_t* name, const wchar_t* value) {
        BSTR property = SysAllocString(name);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(value);
        document->setProperty(property, v);
        // VariantClear frees the value's string, because v is typed VT_BSTR; only the name needs a
        // free of its own.
        VariantClear(&v);
        SysFreeString(property);
    }

    // The texts of the nodes an XPath selects.
    std::multiset<std::wstring> select(const wchar_t* path) {
        // Stays empty both when nothing matches and when the query fails. Equal texts are kept
        // apart, so a duplicated element raises the size.
        std::multiset<std::wstring> texts;
        BSTR query = SysAllocString(path);
        IXMLDOMNodeList* nodes = nullptr;
        if (SUCCEEDED(document->selectNodes(query, &nodes)) && nodes != nullptr) {
            IXMLDOMNode* node = nullptr;
            while (nodes->nextNode(&node) == S_OK && node != nullptr) {
                BSTR text = nullptr;
                node->get_text(&text);
                // A node without text still adds an entry, which lets tests count elements that
                // carry only attributes.
                texts.insert(text != nullptr ? std::wstring(text) : std::wstring());
                SysFreeString(text);
                node->Release();
            }
            nodes->Release();
        }
        SysFreeString(query);
        return texts;
    }

    std::string manifest;
    IXMLDOMDocument2* document = nullptr;
};

TEST_F(ManifestTest, AsksForTheThemedCommonControls) {
    // All the attributes must sit on one element. It has no text to compare, so the count decides:
    // 0 means missing or different, 2 means declared twice.
    EXPECT_EQ(select(L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity"
                     L"[@type='win32' and @name='Microsoft.Windows.Common-Controls' and "
                     L"@version='6.0.0.0' and @publicKeyToken='6595b64144ccf1df' and "
                     L"@processorArchitecture='*' and @language='*']")
                  .size(),
              1u);
}

TEST_F(ManifestTest, HandlesItsResolutionPerMonitorWithAFallback) {
    const auto awareness =
        select(L"/a:assembly/v3:application/v3:windowsSettings/s16:dpiAwareness");
    // Has to be fatal: begin() of an empty set must not be dereferenced below.
    ASSERT_EQ(awareness.size(), 1u);
    // The first value a system knows is taken: per-monitor v2, else v1.
    EXPECT_EQ(*awareness.begin(), L"PerMonitorV2, PerMonitor");
    // The older setting, for systems that do not know dpiAwareness.
    const auto aware = select(L"/a:assembly/v3:application/v3:windowsSettings/s5:dpiAware");
    ASSERT_EQ(aware.size(), 1u);
    EXPECT_EQ(*aware.begin(), L"true/pm");
}

TEST_F(ManifestTest, NamesTheSystemsFromWindows7On) {
    const std::multiset<std::wstring> expected = {
        L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    // Compared as whole sets, so a missing, an extra and a repeated identifier each fail, while
    // the order is free.
    EXPECT_EQ(select(L"/a:assembly/c:compatibility/c:application/c:supportedOS/@Id"), expected);
}

TEST_F(ManifestTest, RunsWithTheUsersOwnRights) {
    // The level is part of the predicate, so an element that asks for another level is not counted
    // and the size drops to 0.
    EXPECT_EQ(select(L"//v3:trustInfo/v3:security/v3:requestedPrivileges/"
                     L"v3:requestedExecutionLevel[@level='asInvoker']")
                  .size(),
              1u);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv, so the first argument left is
    // the path.
    if (argc > 1) {
        const int length = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
        // The length includes the terminating null: 0 is a failed conversion and 1 an empty path,
        // and both leave g_exe empty. For "a.exe" it is 6; the string is sized to 6 for the call
        // and then cut to 5, so that no null stays in the path.
        if (length > 1) {
            g_exe.resize(static_cast<std::size_t>(length));
            MultiByteToWideChar(CP_ACP, 0, argv[1], -1, g_exe.data(), length);
            g_exe.resize(static_cast<std::size_t>(length - 1));
        }
    }
    return RUN_ALL_TESTS();
}
