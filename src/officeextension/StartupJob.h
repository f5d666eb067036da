#pragma once

#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase2.hxx>

#include "officeextension/NamedComponent.h"

namespace css = ::com::sun::star;

namespace tintwick {

using ::rtl::OUString;

inline constexpr char kStartupJobImplementation[] = "org.tintwick.comp.StartupJob";
inline constexpr char kStartupJobService[] = "com.sun.star.task.Job";

// Run by the office as it starts (its job configuration names the events):
// opens the user's pipe, so that the bridge reaches an office however it was
// started.
class StartupJob
    : public NamedComponent<cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo>,
                            kStartupJobImplementation, kStartupJobService> {
  public:
    explicit StartupJob(const css::uno::Reference<css::uno::XComponentContext>& context)
        : context_(context) {}

    css::uno::Any SAL_CALL
    execute(const css::uno::Sequence<css::beans::NamedValue>& arguments) override;

  private:
    const css::uno::Reference<css::uno::XComponentContext> context_;
};

}  // namespace tintwick
