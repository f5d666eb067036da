#include "officeextension/StartupJob.h"

#include <cppuhelper/supportsservice.hxx>

#include "officeextension/PipeListener.h"

namespace tintwick {

css::uno::Any StartupJob::execute(const css::uno::Sequence<css::beans::NamedValue>&) {
    PipeListener::OpenOnce(context_);
    return {};
}

OUString StartupJob::getImplementationName() {
    return OUString::createFromAscii(kImplementationName);
}

sal_Bool StartupJob::supportsService(const OUString& name) {
    return cppu::supportsService(this, name);
}

css::uno::Sequence<OUString> StartupJob::getSupportedServiceNames() {
    const OUString name = OUString::createFromAscii(kServiceName);
    return css::uno::Sequence<OUString>(&name, 1);
}

}  // namespace tintwick
