#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "bus/protocol/BusDirectSocket.h"

class QSocketNotifier;

namespace tintwick {

// The private socket a host serves direct connections on: a socket file in a
// folder of the user's runtime folder that only the user may enter, or, where
// there is no runtime folder, a name in the abstract namespace. Every client
// that connects is taken only when the kernel says it runs as the allowed
// user; anybody else is cut off at once.
class BusDirectListener : public QObject {
    Q_OBJECT

  public:
    // A connected and accepted socket, handed over to the callee.
    using Accepted = std::function<void(int fd)>;

    BusDirectListener(Accepted accepted, QObject* parent = nullptr);
    ~BusDirectListener() override;

    // Starts listening. `abstract` asks for the abstract namespace even with
    // a runtime folder. False, with a one-line reason, when it cannot.
    bool listen(bool abstract, QString* error);
    // The D-Bus address clients connect to.
    const std::string& address() const { return endpoint_.address; }
    // The user allowed to connect; this process's own unless a test says
    // otherwise.
    void setAllowedUser(uid_t uid) { allowedUid_ = uid; }
    // Clients turned away so far.
    int refusedCount() const { return refused_; }

  private:
    void acceptAll();

    Accepted accepted_;
    uid_t allowedUid_;
    int fd_ = -1;
    DirectEndpoint endpoint_;
    QSocketNotifier* notifier_ = nullptr;
    int refused_ = 0;
};

}  // namespace tintwick
