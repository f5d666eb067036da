/*
 * Answers for one command URL and, when it is dispatched, gets the bridge and Tintwick running
 * beside the office window. The frame given to initialize is used later to place Tintwick and as
 * the parent of the error box. A dispatch first looks for the program folder, then opens the pipe,
 * and only then hands copies of what it gathered to a detached thread that does the slow work.
 */
#include "officeextension/ToolsCommand.h"

#include <thread>

#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XMessageBoxFactory.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/frame/FeatureStateEvent.hpp>
#include <com/sun/star/frame/XStatusListener.hpp>

#include "officeextension/ExtensionNames.h"
#include "officeextension/PipeListener.h"
#include "officeextension/TintwickLauncher.h"

namespace tintwick {

using css::uno::Reference;

// Without arguments, or with a first one that is no frame, frame_ stays as it was; dispatch and
// tell both cope with an empty one.
void ToolsCommand::initialize(const css::uno::Sequence<css::uno::Any>& arguments) {
    Reference<css::frame::XFrame> frame;
    if (arguments.getLength() > 0 && (arguments[0] >>= frame)) {
        frame_ = frame;
    }
}

// An empty reference means that this object does not handle the URL.
Reference<css::frame::XDispatch> ToolsCommand::queryDispatch(const css::util::URL& url,
                                                             const OUString&, sal_Int32) {
    if (url.Complete == OUString::createFromAscii(kOpenTintwickCommand)) {
        return this;
    }
    return {};
}

// The answer has one element per request, in the same order, left empty where the URL is another
// command's.
css::uno::Sequence<Reference<css::frame::XDispatch>> ToolsCommand::queryDispatches(
    const css::uno::Sequence<css::frame::DispatchDescriptor>& requests) {
    css::uno::Sequence<Reference<css::frame::XDispatch>> dispatches(requests.getLength());
    auto* out = dispatches.getArray();
    for (sal_Int32 i = 0; i < requests.getLength(); ++i) {
        out[i] =
            queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
    }
    return dispatches;
}

// The state is sent once, at registration, and the listener is not kept: the command is always
// reported as enabled.
void ToolsCommand::addStatusListener(const Reference<css::frame::XStatusListener>& listener,
                                     const css::util::URL& url) {
    if (!listener.is()) {
        return;
    }
    css::frame::FeatureStateEvent state;
    state.FeatureURL = url;
    state.IsEnabled = true;
    state.Source = static_cast<cppu::OWeakObject*>(this);
    listener->statusChanged(state);
}

void ToolsCommand::dispatch(const css::util::URL& url,
                            const css::uno::Sequence<css::beans::PropertyValue>&) {
    if (url.Complete != OUString::createFromAscii(kOpenTintwickCommand)) {
        return;
    }
    const std::optional<std::string> folder = TintwickLauncher::ProgramFolder();
    if (!folder) {
        tell(
            "Tintwick cannot be started: its programs (tintwick and tintwick-libreoffice) "
            "were not found in " TINTWICK_INSTALLED_PROGRAMS
            ". Install Tintwick, or build it again.");
        return;
    }
    // The office that was started without the pipe (before the extension
    // was installed, say) opens it now, so that the bridge finds it.
    PipeListener::OpenOnce(context_);
    // Stays all zeros without a frame or window; a Tintwick started on an X display then gets /x=0
    // and /y=0, the top left corner.
    TintwickLauncher::Area area;
    if (const Reference<css::frame::XFrame> frame(frame_); frame.is()) {
        if (const Reference<css::awt::XWindow> window = frame->getContainerWindow(); window.is()) {
            const css::awt::Rectangle bounds = window->getPosSize();
            area = {bounds.X, bounds.Y, bounds.Width, bounds.Height};
        }
    }
    // Off the office's own thread: looking for the window and starting the
    // programs must not hold its window up.
    std::thread([folder = *folder, pipe = OfficePipeName(), area] {
        // Uses only the captured copies, since the thread may outlive both this call and the
        // object.
        TintwickLauncher::Open(folder, pipe, area);
    }).detach();
}

// Shows an error box and returns once it is closed; without a frame the text is dropped.
void ToolsCommand::tell(const OUString& text) {
    try {
        const Reference<css::frame::XFrame> frame(frame_);
        if (!frame.is()) {
            return;
        }
        const Reference<css::awt::XWindowPeer> parent(frame->getContainerWindow(),
                                                      css::uno::UNO_QUERY_THROW);
        const Reference<css::awt::XMessageBoxFactory> boxes(css::awt::Toolkit::create(context_),
                                                            css::uno::UNO_QUERY_THROW);
        boxes
            ->createMessageBox(parent, css::awt::MessageBoxType_ERRORBOX,
                               css::awt::MessageBoxButtons::BUTTONS_OK, "Tintwick", text)
            ->execute();
    } catch (const css::uno::Exception&) {
        // No window to show it in.
    }
}

}  // namespace tintwick
