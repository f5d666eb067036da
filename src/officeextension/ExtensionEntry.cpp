// The entry LibreOffice's loader looks up in the extension's library.
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/registry/XRegistryKey.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <type_traits>

#include "officeextension/ControllerLock.h"
#include "officeextension/ExtensionNames.h"
#include "officeextension/SelectionReader.h"
#include "officeextension/SetUndoAction.h"
#include "officeextension/StartupJob.h"
#include "officeextension/ToolsCommand.h"

namespace {

using ::rtl::OUString;

// What the loader asks of a component of the library: an instance, the
// implementation's name, the service it offers.
template <typename Component>
struct Entry {
    static css::uno::Reference<css::uno::XInterface> SAL_CALL
    Create(const css::uno::Reference<css::uno::XComponentContext>& context) {
        // Decided at compile time, so a component that needs no context, such as ControllerLock,
        // does not have to declare a constructor for it.
        if constexpr (std::is_constructible_v<Component,
                                              css::uno::Reference<css::uno::XComponentContext>>) {
            // A component with several interfaces has several XInterface bases; going through
            // OWeakObject picks one. The returned reference takes the first count on the new
            // object.
            return static_cast<cppu::OWeakObject*>(new Component(context));
        } else {
            return static_cast<cppu::OWeakObject*>(new Component);
        }
    }
    static OUString SAL_CALL Name() {
        return OUString::createFromAscii(Component::kImplementationName);
    }
    static css::uno::Sequence<OUString> SAL_CALL Services() {
        const OUString name = OUString::createFromAscii(Component::kServiceName);
        return css::uno::Sequence<OUString>(&name, 1);
    }
};

template <typename E>
constexpr cppu::ImplementationEntry EntryOf() {
    // The single component factory calls Create for each instance asked of it.
    return {E::Create, E::Name, E::Services, cppu::createSingleComponentFactory, nullptr, 0};
}

// The entry of nulls ends the table: the helper walks it until an entry has no create function, so
// a new component goes before it.
const cppu::ImplementationEntry kEntries[] = {
    EntryOf<Entry<tintwick::SetUndoAction>>(),  EntryOf<Entry<tintwick::StartupJob>>(),
    EntryOf<Entry<tintwick::ToolsCommand>>(),   EntryOf<Entry<tintwick::SelectionReader>>(),
    EntryOf<Entry<tintwick::ControllerLock>>(), {nullptr, nullptr, nullptr, nullptr, nullptr, 0}};

}  // namespace

// Looked up by its plain C name, hence extern "C" and the export. The helper compares name with
// what each entry's Name returns, and gives null if none matches.
extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* name,
                                                                    void* serviceManager,
                                                                    void* registryKey) {
    return cppu::component_getFactoryHelper(name, serviceManager, registryKey, kEntries);
}
