#pragma once

#include <sys/types.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <com/sun/star/connection/XConnection.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include "libreoffice/OfficeText.h"

namespace css = ::com::sun::star;

namespace tintwick {

// The byte stream to a LibreOffice listening on a named UNO pipe, opened by
// the bridge itself so that the peer can be checked before a byte is sent:
// only a socket of a process of this user is spoken to. UNO's bridge reads
// and writes it on threads of its own.
class OfficePipe : public cppu::WeakImplHelper1<css::connection::XConnection> {
  public:
    enum class Outcome { Connected, NotListening, Foreign, NoAnswer, Failed };

    // Connects to the pipe of that name, waiting at most until `deadline` for
    // a listener that is too busy to accept. `owner` is the user the peer
    // must run as. On failure *pipe is left empty.
    static Outcome Open(const std::string& name, uid_t owner,
                        std::chrono::steady_clock::time_point deadline,
                        rtl::Reference<OfficePipe>* pipe);

    // Where the pipe of that name lives for this user.
    static std::string PathOf(const std::string& name);

    ~OfficePipe() override;

    // Until Answered(), a read that waits past `deadline` ends the stream: a
    // LibreOffice that accepts and never speaks must not hold the caller.
    void expectAnswerBy(std::chrono::steady_clock::time_point deadline);
    void answered();
    // Whether the stream ended because that deadline passed.
    bool timedOut() const { return timedOut_.load(); }
    // Whether the stream has ended, by the peer, an error or close().
    bool ended() const { return ended_.load(); }

    // The answers LibreOffice has sent to calls of this process, over every
    // pipe: each is one round trip that a caller waited for. Calls that need
    // no answer (releases) and calls of LibreOffice into this process are
    // not among them.
    static std::uint64_t RoundTrips() { return roundTrips_.load(); }

    sal_Int32 SAL_CALL read(css::uno::Sequence<sal_Int8>& bytes, sal_Int32 count) override;
    void SAL_CALL write(const css::uno::Sequence<sal_Int8>& bytes) override;
    void SAL_CALL flush() override {}
    void SAL_CALL close() override;
    OUString SAL_CALL getDescription() override { return description_; }

  private:
    OfficePipe(int socket, const std::string& name);
    // Waits until the socket can be read; false when the stream is to end.
    bool waitReadable();
    void end();
    // Follows the blocks of UNO's remote protocol as they arrive, to tell
    // the answers among their messages.
    void tally(const sal_Int8* bytes, std::size_t count);

    const int socket_;
    const OUString description_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> timedOut_{false};
    std::atomic<bool> awaiting_{false};
    std::atomic<std::chrono::steady_clock::rep> deadline_{0};
    // The block being read (only UNO's reader thread reads): its header's
    // bytes so far, then what is left of its body.
    unsigned char header_[8] = {};
    std::size_t headerBytes_ = 0;
    std::uint32_t bodySize_ = 0;
    std::uint32_t bodyLeft_ = 0;
    // Counted over every pipe of the process: UNO's bridge may open more than one.
    static std::atomic<std::uint64_t>
        roundTrips_;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
};

}  // namespace tintwick
