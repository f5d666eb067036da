#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "bus/protocol/BusMessage.h"

namespace tintwick {

// What the reply to one call means for the step that made it.
struct BusReplyCheck {
    enum class Kind {
        Ok,        // a reply of the expected shape from the expected sender
        Failed,    // the host refused, or the reply is not one the step accepts
        HostGone,  // nobody is there any more
        NoAnswer,  // no reply in time: the host may be hung or may have died
    };
    Kind kind = Kind::Failed;
    std::u16string reason;  // empty for Ok
};

// Checks a reply to `member`: its type, its sender (the unique name the call
// went to; none on a direct connection) and its signature. A reply that is
// anything else fails the step.
BusReplyCheck CheckBusReply(const BusMessage& reply, std::string_view expectedSender,
                            std::string_view expectedSignature, std::string_view member);

// A reason text sent by the peer, cut to a length a message box can show,
// with its control characters and line breaks made blanks.
std::u16string PeerReason(const QString& message);

// Longest reason taken from a peer, in UTF-16 code units.
inline constexpr int kMaxPeerReasonLength = 400;

}  // namespace tintwick
