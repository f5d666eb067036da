#pragma once

#include <systemd/sd-bus.h>

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "bus/protocol/BusMessage.h"

class QSocketNotifier;
class QTimer;

namespace tintwick {

// One sd-bus connection of a server, run by the Qt event loop of the thread
// it lives on: whatever arrives is read and handled there, each call to its
// end, and the replies go out from there. Used for the session bus and for
// each direct connection a client opened.
class BusServerConnection : public QObject {
    Q_OBJECT

  public:
    // Handles one incoming method call; false leaves it to sd-bus, which
    // answers calls on unknown objects with the standard error.
    using Handler = std::function<bool(BusServerConnection& from, BusMessage& call)>;

    // Takes over the reference `bus` carries. `client` names the far end of
    // a direct connection; over the bus each call's sender names its client.
    BusServerConnection(sd_bus* bus, std::string client, Handler handler,
                        QObject* parent = nullptr);
    ~BusServerConnection() override;

    sd_bus* get() const { return bus_; }
    // The client of a direct connection; empty on the bus.
    const std::string& client() const { return client_; }
    bool isOpen() const;
    // Reads and handles what has arrived; call after sending from elsewhere
    // than a handler, so that the sending is seen to.
    void pump();

  Q_SIGNALS:
    // The other end went away; emitted once, from the event loop.
    void closed();

  private:
    static int filter(sd_bus_message* message, void* userdata, sd_bus_error* error);
    void watch();

    sd_bus* bus_;
    std::string client_;
    Handler handler_;
    sd_bus_slot* filterSlot_ = nullptr;
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QTimer* deadline_ = nullptr;
    bool closedSent_ = false;
};

}  // namespace tintwick
