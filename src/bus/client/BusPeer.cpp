/*
 * Sends calls to one host over a given connection and sorts the outcomes into a reply or a
 * HostFailure. Proxies build a message with newCall and pass it to call, which blocks until the
 * answer or the time limit. The failure tells the caller two things apart from the reason: whether
 * the host is gone, and whether the call may have been carried out without an answer. Releases
 * take another way, through BusReleaseQueue.
 */
#include "bus/client/BusPeer.h"

#include <utility>

#include "automation/HostReasons.h"
#include "bus/client/BusReleaseQueue.h"
#include "bus/client/BusReply.h"
#include "bus/protocol/BusNames.h"

namespace tintwick {

BusPeer::BusPeer(std::shared_ptr<BusConnection> connection, std::string uniqueName, int timeoutMs)
    : connection_(std::move(connection)),
      uniqueName_(std::move(uniqueName)),
      timeoutMs_(timeoutMs) {}

bool BusPeer::sameAs(const BusPeer& other) const {
    // Both parts are needed: hosts reached over the bus share a connection and differ by name,
    // while direct peers have an empty name and differ by connection.
    return connection_ == other.connection_ && uniqueName_ == other.uniqueName_;
}

BusMessage BusPeer::newCall(const std::string& path, const char* interface,
                            const char* member) const {
    return connection_->newCall(uniqueName_, path.c_str(), interface, member);
}

HostResult<BusMessage> BusPeer::call(const BusMessage& message, std::string_view member,
                                     std::string_view replySignature) const {
    const auto failure = [&](std::u16string reason, bool gone) {
        return HostFailure{std::move(reason), gone};
    };
    // Tested before the message, so that a lost connection is reported as the host being gone even
    // when the message is empty too.
    if (!connection_->isOpen()) {
        return failure(std::u16string(kUnreachableReason), true);
    }
    if (!message) {
        return failure(u"the call \"" + FromUtf8(member) + u"\" could not be made.", false);
    }
    // The host may have carried out a call that went out and was not
    // answered: the caller must not count it as left undone.
    const auto unanswered = [&](std::u16string reason, bool gone) {
        HostFailure f = failure(std::move(reason), gone);
        f.unanswered = true;
        return f;
    };
    BusMessage reply;
    if (connection_->call(message, timeoutMs_, &reply) < 0) {
        std::uint64_t cookie = 0;
        // sd-bus gives a message its cookie when it is sealed for sending. Without one, the call
        // never left and may be counted as not carried out.
        const bool sent = sd_bus_message_get_cookie(message.get(), &cookie) >= 0;
        if (!connection_->isOpen()) {
            return sent ? unanswered(std::u16string(kUnreachableReason), true)
                        : failure(std::u16string(kUnreachableReason), true);
        }
        return failure(u"the call \"" + FromUtf8(member) + u"\" could not be sent.", false);
    }
    BusReplyCheck check = CheckBusReply(reply, uniqueName_, replySignature, member);
    switch (check.kind) {
        case BusReplyCheck::Kind::Ok:
            return reply;
        case BusReplyCheck::Kind::Failed:
            return failure(std::move(check.reason), false);
        case BusReplyCheck::Kind::HostGone:
            return failure(std::move(check.reason), true);
        case BusReplyCheck::Kind::NoAnswer:
            BusReleaseQueue::watchForLateReplies(connection_);
            // "No reply" also comes when the host died during the call.
            if (!stillThere()) {
                return unanswered(std::u16string(kUnreachableReason), true);
            }
            return unanswered(std::move(check.reason), false);
    }
    // Reached only when kind holds none of the values listed above.
    return failure(std::move(check.reason), false);
}

void BusPeer::release(const std::string& path) const {
    BusReleaseQueue::add(connection_, uniqueName_, path);
}

bool BusPeer::stillThere() const {
    if (!connection_->isOpen()) {
        return false;
    }
    // There is no daemon to ask on a direct connection, and the far end is the host itself, so an
    // open connection is the answer.
    if (connection_->direct()) {
        return true;
    }
    BusMessage ask = connection_->newCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "NameHasOwner");
    BusMessage reply;
    bool owned = false;
    // The order matters: the reply is looked at only after the call succeeded, and the flag is
    // read only once sender and signature fit.
    if (!ask.addText(uniqueName_) || connection_->call(ask, timeoutMs_, &reply) < 0 ||
        !reply.isReturn() || reply.sender() != "org.freedesktop.DBus" || reply.signature() != "b" ||
        !reply.readBool(owned)) {
        // Without an answer from the bus itself, count the host as lost.
        return false;
    }
    return owned;
}

}  // namespace tintwick
