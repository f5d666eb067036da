#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tintwick::fuzz {

// Two ends of a private peer-to-peer bus connection inside this process.
// What one end sends is marshalled, goes through a socket and is demarshalled
// at the other end, so both ends see messages exactly as they would from
// another program: real signatures, containers as QDBusArgument.
// Needs a QCoreApplication; runs its event loop while a message is under way.
class BusLoopback {
  public:
    // The answering end's reply to a call as it arrived there.
    using Answer = std::function<QDBusMessage(const QDBusMessage& call)>;

    // Aborts the process when the connection cannot be made: a fuzz target
    // without it would test nothing.
    BusLoopback();
    ~BusLoopback();
    BusLoopback(const BusLoopback&) = delete;
    BusLoopback& operator=(const BusLoopback&) = delete;

    // Sends `call` (its service is ignored) and returns the reply as the
    // calling end received it; nullopt when the call or the reply could not
    // be sent, i.e. Qt refused to marshal it.
    std::optional<QDBusMessage> exchange(const QDBusMessage& call, const Answer& answer);

  private:
    class Receiver;
    std::unique_ptr<Receiver> receiver_;
    std::unique_ptr<QDBusServer> server_;
    std::optional<QDBusConnection> serverEnd_;
    std::optional<QDBusConnection> clientEnd_;
};

}  // namespace tintwick::fuzz
