/*
 * Declares one UNO object that plays both parts of a command: the provider asked for a dispatch
 * and the dispatch that then carries it out. initialize() brings the frame, queryDispatch()
 * answers for a URL, and dispatch() runs the command. Between these calls the object keeps just
 * the component context and a weak reference to the frame.
 */
#pragma once

#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase4.hxx>
#include <cppuhelper/weakref.hxx>

#include "officeextension/NamedComponent.h"

namespace css = ::com::sun::star;

namespace tintwick {

using ::rtl::OUString;

// Named arrays, not literals: NamedComponent takes them as template arguments, and a string
// literal cannot bind to a pointer or reference template parameter.
inline constexpr char kToolsCommandImplementation[] = "org.tintwick.comp.ToolsCommand";
inline constexpr char kToolsCommandService[] = "com.sun.star.frame.ProtocolHandler";

// The command behind Tools > Tintwick and the toolbar button, for the frame
// it was chosen in: starts the bridge and Tintwick beside the frame's window,
// or brings Tintwick to the front.
class ToolsCommand : public NamedComponent<
                         cppu::WeakImplHelper4<css::frame::XDispatchProvider, css::frame::XDispatch,
                                               css::lang::XInitialization, css::lang::XServiceInfo>,
                         kToolsCommandImplementation, kToolsCommandService> {
  public:
    // Stores the context only; frame_ stays empty until initialize() has run.
    explicit ToolsCommand(const css::uno::Reference<css::uno::XComponentContext>& context)
        : context_(context) {}

    // XInitialization: the frame comes first.
    void SAL_CALL initialize(const css::uno::Sequence<css::uno::Any>& arguments) override;

    // XDispatchProvider
    css::uno::Reference<css::frame::XDispatch> SAL_CALL queryDispatch(const css::util::URL& url,
                                                                      const OUString& target,
                                                                      sal_Int32 flags) override;
    css::uno::Sequence<css::uno::Reference<css::frame::XDispatch>> SAL_CALL
    queryDispatches(const css::uno::Sequence<css::frame::DispatchDescriptor>& requests) override;

    // XDispatch
    void SAL_CALL dispatch(const css::util::URL& url,
                           const css::uno::Sequence<css::beans::PropertyValue>& arguments) override;
    void SAL_CALL
    addStatusListener(const css::uno::Reference<css::frame::XStatusListener>& listener,
                      const css::util::URL& url) override;
    // Does nothing, whatever the listener or URL, so a call for a listener that was never added is
    // harmless.
    void SAL_CALL removeStatusListener(const css::uno::Reference<css::frame::XStatusListener>&,
                                       const css::util::URL&) override {}

  private:
    void tell(const OUString& text);

    const css::uno::Reference<css::uno::XComponentContext> context_;
    // Weak, so that this object does not keep a closed frame alive. Get a hard reference before
    // use and test it for null.
    css::uno::WeakReference<css::frame::XFrame> frame_;
};

}  // namespace tintwick
