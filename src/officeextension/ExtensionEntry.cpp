// The entry LibreOffice's loader looks up in the extension's library.
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/registry/XRegistryKey.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implementationentry.hxx>

#include "officeextension/ControllerLock.h"
#include "officeextension/ExtensionNames.h"
#include "officeextension/SelectionReader.h"
#include "officeextension/SetUndoAction.h"

namespace {

using ::rtl::OUString;

css::uno::Reference<css::uno::XInterface> SAL_CALL
CreateSetUndoAction(const css::uno::Reference<css::uno::XComponentContext>&) {
    return static_cast<cppu::OWeakObject*>(new tintwick::SetUndoAction);
}

OUString SAL_CALL SetUndoActionName() {
    return OUString::createFromAscii(tintwick::SetUndoAction::kImplementationName);
}

css::uno::Sequence<OUString> SAL_CALL SetUndoActionServices() {
    const OUString name = OUString::createFromAscii(tintwick::kSetUndoActionService);
    return css::uno::Sequence<OUString>(&name, 1);
}

const cppu::ImplementationEntry kEntries[] = {
    {CreateSetUndoAction, SetUndoActionName, SetUndoActionServices,
     cppu::createSingleComponentFactory, nullptr, 0},
    {tintwick::SelectionReader::Create, tintwick::SelectionReader::ImplementationName,
     tintwick::SelectionReader::ServiceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {tintwick::ControllerLock::Create, tintwick::ControllerLock::ImplementationName,
     tintwick::ControllerLock::ServiceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0}};

}  // namespace

extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* name,
                                                                    void* serviceManager,
                                                                    void* registryKey) {
    return cppu::component_getFactoryHelper(name, serviceManager, registryKey, kEntries);
}
