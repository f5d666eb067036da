/*
 * Decides whether the answer to one call lets the step go on, and words the reason when it does
 * not. CheckBusReply sorts the message by type first, then judges a return by sender and signature
 * and an error by its name. Error text and unknown error names pass through PeerReason before they
 * become part of a reason. Nothing is kept between calls.
 */
#include "bus/client/BusReply.h"

#include "automation/HostReasons.h"
#include "bus/protocol/BusNames.h"

namespace tintwick {
namespace {

BusReplyCheck Failed(std::u16string reason) {
    return {BusReplyCheck::Kind::Failed, std::move(reason)};
}

std::u16string Quoted(std::string_view member) {
    return u"\"" + FromUtf8(member) + u"\"";
}

std::u16string Elsewhere(std::string_view member) {
    return u"the reply to " + Quoted(member) +
           u" came from another program than the drawing application.";
}

bool IsGoneError(std::string_view name) {
    return name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
           name == "org.freedesktop.DBus.Error.Disconnected" ||
           name == "org.freedesktop.DBus.Error.NoServer";
}

bool IsNoAnswerError(std::string_view name) {
    return name == "org.freedesktop.DBus.Error.NoReply" ||
           name == "org.freedesktop.DBus.Error.Timeout" ||
           name == "org.freedesktop.DBus.Error.TimedOut";
}

QString Qt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace

std::u16string PeerReason(const QString& message) {
    QString text = message;
    if (text.size() > kMaxPeerReasonLength) {
        // Counted in UTF-16 units: if unit 399 is a high surrogate, the cut falls to 399 and the
        // result has 402 units with the dots, otherwise 403.
        int cut = kMaxPeerReasonLength;
        // Never leave half of a surrogate pair at the end.
        if (text.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        text = text.left(cut) + QStringLiteral("...");
    }
    // The peer's words stay on the one line they are shown on: a line break
    // could make them pass for the program's own lines of the message.
    for (QChar& c : text) {
        // Each unit is replaced by exactly one blank, so the length set above stays as it is.
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
            c = QLatin1Char(' ');
        }
    }
    return text.toStdU16String();
}

BusReplyCheck CheckBusReply(const BusMessage& reply, std::string_view expectedSender,
                            std::string_view expectedSignature, std::string_view member) {
    if (reply.isReturn()) {
        // The sender comes first, so a stranger's reply is reported as such even when its
        // signature would fit.
        if (reply.sender() != expectedSender) {
            return Failed(Elsewhere(member));
        }
        if (reply.signature() != expectedSignature) {
            return Failed(MalformedReplyReason(FromUtf8(member)));
        }
        return {BusReplyCheck::Kind::Ok, {}};
    }
    if (reply.isError()) {
        const std::string_view name = reply.errorName();
        if (name == bus::kErrorFailed || name == bus::kErrorHostGone) {
            // Only the host itself sends these; the bus never makes them up.
            if (reply.sender() != expectedSender) {
                return Failed(Elsewhere(member));
            }
            return {name == bus::kErrorFailed ? BusReplyCheck::Kind::Failed
                                              : BusReplyCheck::Kind::HostGone,
                    PeerReason(Qt(reply.errorText()))};
        }
        // No sender check from here on: the bus daemon or sd-bus itself can produce these errors,
        // and then the sender is not the peer.
        if (IsGoneError(name)) {
            return {BusReplyCheck::Kind::HostGone, std::u16string(kUnreachableReason)};
        }
        if (IsNoAnswerError(name)) {
            return {BusReplyCheck::Kind::NoAnswer,
                    u"the drawing application did not answer " + Quoted(member) + u" in time."};
        }
        // Any other error fails the step and is reported by its name, not its text.
        return Failed(RefusedReason(FromUtf8(member), PeerReason(Qt(name))));
    }
    return Failed(u"the drawing application gave no reply to " + Quoted(member) + u".");
}

}  // namespace tintwick
