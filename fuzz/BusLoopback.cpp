/*
 * Carries a D-Bus call from a client end to a server end over a local socket, both in one process
 * and driven by the same Qt event loop. The constructor listens, connects to its own address and
 * pumps events until both ends are up. Each exchange then lends the receiver an answer function,
 * sends the call and runs a nested loop until the reply is in. The receiver's flag tells a
 * delivered answer from one that was not sent.
 */
#include "BusLoopback.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace tintwick::fuzz {
namespace {

constexpr int kReplyTimeoutMs = 5000;

[[noreturn]] void Fatal(const char* what) {
    std::fprintf(stderr, "bus loopback: %s\n", what);
    std::abort();
}

}  // namespace

// Answers every call on every path of the server's end.
class BusLoopback::Receiver : public QDBusVirtualObject {
  public:
    // Borrowed from the caller of exchange() and null between exchanges, when incoming calls are
    // declined.
    const Answer* answer = nullptr;
    bool answered = false;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage || !answer) {
            return false;
        }
        // Stays false if the send fails, so exchange() gives nullopt even though the error reply
        // below reaches the caller.
        answered = connection.send((*answer)(message));
        if (!answered) {
            // Never leave the caller waiting for its timeout.
            connection.send(message.createErrorReply(QStringLiteral("org.tintwick.Fuzz.NotSent"),
                                                     QStringLiteral("reply not marshalled")));
        }
        return true;
    }
};

BusLoopback::BusLoopback()
    : receiver_(std::make_unique<Receiver>()),
      server_(std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=") + QDir::tempPath())) {
    if (!server_->isConnected()) {
        Fatal("cannot listen");
    }
    server_->setAnonymousAuthenticationAllowed(true);
    QObject::connect(server_.get(), &QDBusServer::newConnection,
                     [this](const QDBusConnection& connection) {
                         serverEnd_ = connection;
                         // SubPath at the root brings calls to any object path here.
                         serverEnd_->registerVirtualObject(QStringLiteral("/"), receiver_.get(),
                                                           QDBusConnection::SubPath);
                     });
    clientEnd_ = QDBusConnection::connectToPeer(server_->address(),
                                                QStringLiteral("tintwick-fuzz-loopback"));
    // The server end is set from a signal, so events must run before it exists; the round limit
    // keeps a failed connection from hanging.
    for (int i = 0; i < 3000 && !(serverEnd_ && clientEnd_->isConnected()); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!serverEnd_ || !clientEnd_->isConnected()) {
        Fatal("cannot connect to itself");
    }
}

BusLoopback::~BusLoopback() {
    if (clientEnd_) {
        QDBusConnection::disconnectFromPeer(clientEnd_->name());
    }
}

std::optional<QDBusMessage> BusLoopback::exchange(const QDBusMessage& call, const Answer& answer) {
    receiver_->answer = &answer;
    receiver_->answered = false;
    QDBusPendingCall pending = clientEnd_->asyncCall(call, kReplyTimeoutMs);
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // A quit() before exec() would be lost and the loop would never end, hence this second
        // check.
        if (!watcher.isFinished()) {
            loop.exec();
        }
    }
    receiver_->answer = nullptr;
    if (!receiver_->answered) {
        return std::nullopt;
    }
    return pending.reply();
}

}  // namespace tintwick::fuzz
