#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/XAcceptor.hpp>
#include <com/sun/star/frame/XTerminateListener.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/weakref.hxx>

namespace css = ::com::sun::star;

namespace tintwick {

// The office's end of the user's pipe, opened from inside the office at its
// start, so that an office started from the desktop's menu is reached as one
// started with --accept is: every connection gets a UNO bridge that hands out
// the office's component context. It closes as the office ends.
class PipeListener : public cppu::WeakImplHelper1<css::frame::XTerminateListener> {
  public:
    // Opens the pipe unless this office listens on it already (opened here
    // before, or by the office's own --accept) or another process does.
    static void OpenOnce(const css::uno::Reference<css::uno::XComponentContext>& context);

    ~PipeListener() override;

    void SAL_CALL queryTermination(const css::lang::EventObject&) override {}
    void SAL_CALL notifyTermination(const css::lang::EventObject&) override { close(); }
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

  private:
    PipeListener(const css::uno::Reference<css::uno::XComponentContext>& context, std::string name);
    void start();
    void acceptAll();
    void close();

    const css::uno::Reference<css::uno::XComponentContext> context_;
    const std::string name_;
    css::uno::Reference<css::connection::XAcceptor> acceptor_;
    std::thread accepting_;
    std::thread tightening_;
    std::mutex mutex_;
    std::vector<css::uno::WeakReference<css::bridge::XBridge>> bridges_;
    bool closed_ = false;
    std::atomic<bool> accepted_{false};  // the accepting thread has ended
};

}  // namespace tintwick
