/*
 * Sorts one D-Bus reply into usable, failed, host gone or not answered, and words the reason shown
 * for it. `BusPeer::call` passes every reply through `CheckBusReply` before any value is read, so
 * callers can rely on the sender and signature. Text from the other side goes through
 * `PeerReason`, which shortens it and keeps it on one line.
 */
#include "bus/BusReply.h"

#include "bus/BusNames.h"
#include "host/UnreachableClassFactory.h"

namespace tintwick {
namespace {

BusReplyCheck Failed(std::u16string reason) {
    return {BusReplyCheck::Kind::Failed, std::move(reason)};
}

std::u16string Quoted(const QString& member) {
    return u"\"" + member.toStdU16String() + u"\"";
}

bool IsGoneError(const QString& name) {
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NoServer");
}

// These leave open whether the host is slow or dead, so they get a kind of their own and
// `BusPeer::call` then asks the bus.
bool IsNoAnswerError(const QString& name) {
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
           name == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

}  // namespace

std::u16string PeerReason(const QString& message) {
    QString text = message;
    if (text.size() > kMaxPeerReasonLength) {
        // Lengths count UTF-16 units. Were the limit 10 and unit 9 the first half of a pair, the
        // cut would move to 9. The dots come on top of the limit.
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
        const char16_t u = c.unicode();
        // Covers the control characters, tab included, and the Unicode line and paragraph
        // separators. Each becomes one space, so a carriage return and line feed leave two.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
            c = QLatin1Char(' ');
        }
    }
    return text.toStdU16String();
}

BusReplyCheck CheckBusReply(const QDBusMessage& reply, const QString& expectedSender,
                            const QString& expectedSignature, const QString& member) {
    switch (reply.type()) {
        case QDBusMessage::ReplyMessage:
            // Replies carry the sender's unique name, so `expectedSender` must be one too; a
            // well-known name would never match.
            if (reply.service() != expectedSender) {
                return Failed(u"the reply to " + Quoted(member) +
                              u" came from another program than the drawing application.");
            }
            // The match is exact: "i" rejects both "u" and "ii".
            if (reply.signature() != expectedSignature) {
                return Failed(u"the drawing application gave a malformed reply to " +
                              Quoted(member) + u".");
            }
            return {BusReplyCheck::Kind::Ok, {}};
        case QDBusMessage::ErrorMessage: {
            const QString name = reply.errorName();
            if (name == QLatin1String(bus::kErrorFailed) ||
                name == QLatin1String(bus::kErrorHostGone)) {
                // Only the host itself sends these; the bus never makes them up.
                if (reply.service() != expectedSender) {
                    return Failed(u"the reply to " + Quoted(member) +
                                  u" came from another program than the drawing application.");
                }
                return {name == QLatin1String(bus::kErrorFailed) ? BusReplyCheck::Kind::Failed
                                                                 : BusReplyCheck::Kind::HostGone,
                        PeerReason(reply.errorMessage())};
            }
            if (IsGoneError(name)) {
                return {BusReplyCheck::Kind::HostGone, std::u16string(kUnreachableReason)};
            }
            if (IsNoAnswerError(name)) {
                return {BusReplyCheck::Kind::NoAnswer,
                        u"the drawing application did not answer " + Quoted(member) + u" in time."};
            }
            // Any other error shows its name rather than its message, for example
            // org.freedesktop.DBus.Error.UnknownMethod.
            return Failed(u"the drawing application refused " + Quoted(member) + u" (" +
                          PeerReason(name) + u").");
        }
        // Invalid messages and types that are not replies end up in the failure below.
        default:
            break;
    }
    return Failed(u"the drawing application gave no reply to " + Quoted(member) + u".");
}

}  // namespace tintwick
