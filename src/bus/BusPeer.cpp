#include "bus/BusPeer.h"

#include <utility>

#include "bus/BusNames.h"
#include "bus/BusReleaseQueue.h"
#include "bus/BusReply.h"
#include "host/UnreachableClassFactory.h"

namespace tintwick {

BusPeer::BusPeer(QDBusConnection connection, QString uniqueName, int timeoutMs)
    : connection_(std::move(connection)),
      uniqueName_(std::move(uniqueName)),
      timeoutMs_(timeoutMs) {}

bool BusPeer::sameAs(const BusPeer& other) const {
    return uniqueName_ == other.uniqueName_ && connection_.name() == other.connection_.name();
}

HostResult<QDBusMessage> BusPeer::call(const QString& path, const QString& interface,
                                       const QString& member, const QVariantList& arguments,
                                       const QString& replySignature, Route route) const {
    const auto failure = [&](std::u16string reason, bool gone) {
        return HostFailure{{u"", member.toStdU16String(), route}, std::move(reason), gone};
    };
    if (!connection_.isConnected()) {
        return failure(std::u16string(kUnreachableReason), true);
    }
    QDBusMessage message = QDBusMessage::createMethodCall(uniqueName_, path, interface, member);
    message.setArguments(arguments);
    // A unique name is never started on demand.
    message.setAutoStartService(false);
    // Block: the event loop does not run during the call, so nothing of the
    // window runs nested inside a host step.
    const QDBusMessage reply = connection_.call(message, QDBus::Block, timeoutMs_);
    BusReplyCheck check = CheckBusReply(reply, uniqueName_, replySignature, member);
    switch (check.kind) {
        case BusReplyCheck::Kind::Ok:
            return reply;
        case BusReplyCheck::Kind::Failed:
            return failure(std::move(check.reason), false);
        case BusReplyCheck::Kind::HostGone:
            return failure(std::move(check.reason), true);
        case BusReplyCheck::Kind::NoAnswer:
            // The bus also says "no reply" when the host died during the call.
            if (!stillThere()) {
                return failure(std::u16string(kUnreachableReason), true);
            }
            return failure(std::move(check.reason), false);
    }
    return failure(std::move(check.reason), false);
}

void BusPeer::release(const QString& path) const {
    BusReleaseQueue::add(connection_, uniqueName_, path);
}

bool BusPeer::stillThere() const {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << uniqueName_;
    const QDBusMessage reply = connection_.call(ask, QDBus::Block, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage ||
        reply.service() != QLatin1String("org.freedesktop.DBus") ||
        reply.signature() != QLatin1String("b")) {
        // Without an answer from the bus itself, count the host as lost.
        return false;
    }
    return reply.arguments().value(0).toBool();
}

}  // namespace tintwick
