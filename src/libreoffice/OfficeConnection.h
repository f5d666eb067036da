#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ref.hxx>

#include "libreoffice/OfficeDocuments.h"
#include "libreoffice/OfficePipe.h"

namespace css = ::com::sun::star;

namespace tintwick {

// How long the bridge waits for LibreOffice to accept the pipe and to answer
// its greeting, as long as any call to a drawing application may take.
inline constexpr std::chrono::seconds kOfficeAnswerTimeout{3};

inline constexpr std::u16string_view kOfficeGoneReason = u"LibreOffice has gone away.";

// The one connection of the bridge to a running LibreOffice, over a named
// UNO pipe. It is made anew after LibreOffice has gone away; every
// connection has a number of its own, so that objects made over an earlier
// one know that they are of no further use.
class OfficeConnection {
  public:
    explicit OfficeConnection(std::string pipeName);
    ~OfficeConnection();
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    // What came of an attempt to connect: whether LibreOffice answers, and
    // if not, whether none runs on the pipe (so that one may be started) or
    // something else stands in the way.
    enum class Outcome { Connected, NotRunning, Failed };

    // Connects unless connected. Fails at once, with the reason in *reason,
    // when nothing listens on the pipe or someone else does, and after
    // kOfficeAnswerTimeout when LibreOffice does not answer.
    Outcome tryConnect(std::u16string* reason);
    // The same, true when a LibreOffice answers.
    bool connect(std::u16string* reason) { return tryConnect(reason) == Outcome::Connected; }

    // Starts LibreOffice listening on the pipe, with `arguments` (a file, or
    // an option such as --draw), and waits until it answers or `timeout` has
    // passed. The office outlives this program.
    bool startOffice(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
                     std::u16string* reason);

    // Waits for an office that runs but does not listen yet (it is starting,
    // and its extension opens the pipe once its first window is up) until it
    // answers, it ends, or `deadline`. Connected, NotRunning when it ended,
    // Failed with the reason when the deadline passed.
    Outcome awaitStartingOffice(const std::string& profileUrl,
                                std::chrono::system_clock::time_point deadline,
                                std::u16string* reason);

    // Whether the connection numbered `generation` still stands.
    bool alive(std::uint64_t generation) const { return generation == generation_ && !ended(); }
    // Whether the current connection has ended: the pipe closed or broke. A
    // call that found one of LibreOffice's objects disposed while this is
    // false met a closed document, not a LibreOffice that went away.
    bool ended() const;
    std::uint64_t generation() const { return generation_; }
    // Marks the current connection as gone (a call found LibreOffice gone).
    void markLost() { lost_->store(true); }

    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
    const css::uno::Reference<css::uno::XComponentContext>& context() const { return remote_; }
    const std::string& pipeName() const { return pipeName_; }
    // LibreOffice's documents in the order they were last active.
    OfficeDocuments& documents() { return *documents_; }

    // The automation objects of this connection that are alive.
    std::int64_t liveObjects() const { return liveObjects_; }
    void objectCreated() { ++liveObjects_; }
    void objectReleased() { --liveObjects_; }

  private:
    void drop();

    std::string pipeName_;
    css::uno::Reference<css::uno::XComponentContext> local_;
    rtl::Reference<OfficePipe> pipe_;
    css::uno::Reference<css::bridge::XBridge> bridge_;
    css::uno::Reference<css::uno::XComponentContext> remote_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
    // Shared with the listener that the UNO bridge tells when the pipe closes,
    // which may happen on any thread and after this connection has gone.
    std::shared_ptr<std::atomic<bool>> lost_;
    rtl::Reference<OfficeDocuments> documents_;
    std::uint64_t generation_ = 0;
    std::int64_t liveObjects_ = 0;
};

// The pipe LibreOffice listens on for this user unless told otherwise.
std::string DefaultPipeName();

// When the office of the profile at this file URL started, if one runs: an
// office that runs takes every later start on its profile over (a second
// "soffice" only hands its arguments to it), found by the single-instance
// pipe that it listens on.
std::optional<std::chrono::system_clock::time_point> OfficeRunningSince(
    const std::string& profileUrl);

// Whether an office of the profile in this folder loads Tintwick's extension:
// installed for the user, or for every user (then also as the office starts
// for the first time since, before it has taken it into the profile).
bool ExtensionRegistered(const std::string& profileFolder);

}  // namespace tintwick
