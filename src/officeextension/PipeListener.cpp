/*
 * Opens a named pipe from inside the running office and gives each connection a bridge through
 * which the client can ask for the component context or the service manager. OpenOnce decides
 * whether the pipe is this office's to open; start then launches two threads, one that accepts
 * connections and one that narrows the socket's rights once it exists. close runs when the office
 * terminates, when opening fails or from the destructor: it sets closed_, which both threads look
 * at, and disposes the bridges still alive. mutex_ guards closed_ and bridges_.
 */
#include "officeextension/PipeListener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XInstanceProvider.hpp>
#include <com/sun/star/connection/Acceptor.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <rtl/ref.hxx>

#include "officeextension/ExtensionNames.h"
#include "officeextension/PipeProbe.h"

namespace tintwick {
namespace {

using css::uno::Reference;
using ::rtl::OUString;

// What a client of the pipe may ask for by name, as of an office started
// with --accept.
class ContextProvider : public cppu::WeakImplHelper1<css::bridge::XInstanceProvider> {
  public:
    explicit ContextProvider(const Reference<css::uno::XComponentContext>& context)
        : context_(context) {}
    Reference<css::uno::XInterface> SAL_CALL getInstance(const OUString& name) override {
        // The name is the last part of a client's connection text, as in
        // "uno:pipe,name=...;urp;StarOffice.ComponentContext".
        if (name == "StarOffice.ComponentContext") {
            return context_;
        }
        if (name == "StarOffice.ServiceManager") {
            return context_->getServiceManager();
        }
        throw css::container::NoSuchElementException(name);
    }

  private:
    const Reference<css::uno::XComponentContext> context_;
};

// Whether the office was started with --accept on this very pipe: its own
// acceptor opens it then, a moment later than this extension may look.
bool StartedAcceptingOn(const std::string& name) {
    // The arguments stand in this file one after the other, each ended by a NUL. If it cannot be
    // read, the text is empty and the answer is false.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string wanted = "name=" + name;
    for (std::size_t start = 0; start < all.size();) {
        // Without a further NUL, find gives npos, and the minimum turns that into the end of the
        // text.
        const std::size_t end = std::min(all.find('\0', start), all.size());
        std::string_view argument(all.data() + start, end - start);
        start = end + 1;
        // Drops one of two dashes, so that --accept and -accept compare alike.
        if (argument.starts_with("--")) {
            argument.remove_prefix(1);
        }
        if (!argument.starts_with("-accept=pipe")) {
            continue;
        }
        // The name must stand whole between separators: with name=tintwick-100 wanted,
        // "-accept=pipe,name=tintwick-100;urp;" matches and "-accept=pipe,name=tintwick-1000;urp;"
        // does not. Looking at the character before the match stays in range, since the argument
        // begins with "-accept=pipe" and the match comes later.
        for (std::size_t at = argument.find(wanted); at != std::string_view::npos;
             at = argument.find(wanted, at + 1)) {
            const std::size_t after = at + wanted.size();
            const bool whole =
                (argument[at - 1] == ',' || argument[at - 1] == ';') &&
                (after == argument.size() || argument[after] == ',' || argument[after] == ';');
            if (whole) {
                return true;
            }
        }
    }
    return false;
}

// One listener for the whole office process, opened by whichever window's job
// comes first.
std::mutex gOpening;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
// Set only once the listener has started and is registered with the desktop, so a failed attempt
// leaves it empty and a later call tries again.
rtl::Reference<PipeListener>
    gListener;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

PipeListener::PipeListener(const Reference<css::uno::XComponentContext>& context, std::string name)
    : context_(context), name_(std::move(name)) {}

PipeListener::~PipeListener() {
    // A std::thread destroyed while joinable ends the process, so the threads are joined or
    // detached first. After an earlier close this returns at once.
    close();
}

void PipeListener::OpenOnce(const Reference<css::uno::XComponentContext>& context) {
    // Held for the whole attempt: two jobs starting together could otherwise both find the pipe
    // missing and both open it.
    const std::lock_guard lock(gOpening);
    if (gListener.is()) {
        return;
    }
    const std::string name = OfficePipeName();
    if (StartedAcceptingOn(name)) {
        return;
    }
    const std::string path = OfficePipePath(name);
    switch (ProbePipe(path)) {
        case PipeState::Listening:
            std::fprintf(stderr, "tintwick: another office listens on the pipe %s already\n",
                         name.c_str());
            return;
        case PipeState::Foreign:
            std::fprintf(stderr, "tintwick: %s is not this user's pipe; it is left alone\n",
                         path.c_str());
            return;
        case PipeState::Stale:
            // Left by an office that was killed: nobody answers on it.
            unlink(path.c_str());
            break;
        case PipeState::Missing:
            break;
    }
    rtl::Reference<PipeListener> listener(new PipeListener(context, name));
    try {
        listener->start();
        // From here on the desktop calls notifyTermination, which closes the pipe as the office
        // ends.
        css::frame::Desktop::create(context)->addTerminateListener(listener.get());
    } catch (const css::uno::Exception& e) {
        std::fprintf(stderr, "tintwick: the pipe %s could not be opened: %s\n", name.c_str(),
                     e.Message.toUtf8().getStr());
        // The threads may be running already when registering fails; they have to end before the
        // last reference goes with this function.
        listener->close();
        return;
    }
    gListener = listener;
}

void PipeListener::start() {
    // Made before the threads start: acceptAll and close both use it, and if this throws there is
    // no thread to end.
    acceptor_ = css::connection::Acceptor::create(context_);
    accepting_ = std::thread([this] { acceptAll(); });
    // LibreOffice makes the socket as the umask allows; only this user may
    // connect, since whoever connects runs code in the office.
    tightening_ = std::thread([this] {
        const std::string path = OfficePipePath(name_);
        // The socket appears only after the other thread has called accept, so the path is looked
        // at every 5 ms, for 5 seconds at the longest.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            {
                // Released again before the file calls and the pause, so that close can set
                // closed_ meanwhile; the thread sees it at its next look, and close's join is
                // short.
                const std::lock_guard lock(mutex_);
                if (closed_) {
                    return;
                }
            }
            struct stat info {};
            // lstat looks at the entry itself, not at what a link points to; anything but a socket
            // of this user is waited out, not changed.
            if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
                info.st_uid == getuid()) {
                fchmodat(AT_FDCWD, path.c_str(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

void PipeListener::acceptAll() {
    const OUString description = "pipe,name=" + OUString::fromUtf8(name_.c_str());
    try {
        const Reference<css::bridge::XBridgeFactory2> factory =
            css::bridge::BridgeFactory::create(context_);
        const Reference<css::bridge::XInstanceProvider> provider(new ContextProvider(context_));
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                if (closed_) {
                    break;
                }
            }
            // Blocks until a client connects or the acceptor is stopped. mutex_ is free by now,
            // since close needs it to set closed_.
            const Reference<css::connection::XConnection> connection =
                acceptor_->accept(description);
            // None: stopAccepting() was called.
            if (!connection.is()) {
                break;
            }
            try {
                // The empty name makes a bridge without a name, a new one for each connection; urp
                // is the protocol spoken over it.
                const Reference<css::bridge::XBridge> bridge =
                    factory->createBridge("", "urp", connection, provider);
                const std::lock_guard lock(mutex_);
                // The list does not keep bridges alive. Dropping the dead entries at each new
                // connection stops it from growing with every client that came and went.
                std::erase_if(bridges_, [](const auto& weak) {
                    return !Reference<css::bridge::XBridge>(weak).is();
                });
                bridges_.emplace_back(bridge);
            } catch (const css::uno::Exception&) {
                // A client that went before its bridge was made.
            }
        }
    } catch (const css::uno::Exception& e) {
        std::fprintf(stderr, "tintwick: the pipe %s is not listened on: %s\n", name_.c_str(),
                     e.Message.toUtf8().getStr());
    }
    // Reached after a stop, after closed_ was seen and after a UNO exception alike; close joins
    // the thread only once this is set.
    accepted_ = true;
}

void PipeListener::close() {
    std::vector<css::uno::WeakReference<css::bridge::XBridge>> bridges;
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        closed_ = true;
        // Taken out under the lock but disposed after it: disposing calls into LibreOffice, and
        // the accepting thread needs mutex_ to come to its end.
        bridges.swap(bridges_);
    }
    // A stop that comes before the thread is in accept() stops nothing: it
    // is asked again until the thread has ended, for a bounded time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Skipped if start never got an acceptor or a thread. Otherwise the stop is repeated every 10
    // ms until accepted_ is set or the 2 seconds are over.
    while (acceptor_.is() && accepting_.joinable() && !accepted_ &&
           std::chrono::steady_clock::now() < deadline) {
        acceptor_->stopAccepting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (accepting_.joinable()) {
        if (accepted_) {
            accepting_.join();
        } else {
            accepting_.detach();
        }
    }
    if (tightening_.joinable()) {
        tightening_.join();
    }
    for (const auto& weak : bridges) {
        // A bridge that has gone meanwhile gives an empty reference, and the query on it gives
        // none, so it is passed over.
        if (const Reference<css::lang::XComponent> bridge(Reference<css::bridge::XBridge>(weak),
                                                          css::uno::UNO_QUERY);
            bridge.is()) {
            try {
                bridge->dispose();
            } catch (const css::uno::Exception&) {
            }
        }
    }
}

}  // namespace tintwick
