/*
 * Opens the pipe through PipeListener when the job runs, ignores its arguments and answers void.
 */
#include "officeextension/StartupJob.h"

#include "officeextension/PipeListener.h"

namespace tintwick {

css::uno::Any StartupJob::execute(const css::uno::Sequence<css::beans::NamedValue>&) {
    PipeListener::OpenOnce(context_);
    return {};
}

}  // namespace tintwick
