#pragma once

#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase2.hxx>

namespace css = ::com::sun::star;

namespace tintwick {

using ::rtl::OUString;

// Run by the office as it starts (its job configuration names the events):
// opens the user's pipe, so that the bridge reaches an office however it was
// started.
class StartupJob : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
  public:
    static constexpr char kImplementationName[] = "org.tintwick.comp.StartupJob";
    static constexpr char kServiceName[] = "com.sun.star.task.Job";

    explicit StartupJob(const css::uno::Reference<css::uno::XComponentContext>& context)
        : context_(context) {}

    css::uno::Any SAL_CALL
    execute(const css::uno::Sequence<css::beans::NamedValue>& arguments) override;

    OUString SAL_CALL getImplementationName() override;
    sal_Bool SAL_CALL supportsService(const OUString& name) override;
    css::uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override;

  private:
    const css::uno::Reference<css::uno::XComponentContext> context_;
};

}  // namespace tintwick
