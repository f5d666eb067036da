#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <string_view>

#include "host/HostResult.h"

namespace tintwick {

// Longest wait for one reply from the drawing application. A hung host fails
// the step after this and the window comes back.
inline constexpr int kBusCallTimeoutMs = 3000;

// One drawing application as a client sees it: the unique bus name that
// answered for a class, and the connection it is reached on. Every call goes
// to that unique name only and every reply must come from it.
class BusPeer {
  public:
    BusPeer(QDBusConnection connection, QString uniqueName, int timeoutMs);

    const QString& uniqueName() const { return uniqueName_; }
    const QDBusConnection& connection() const { return connection_; }
    int timeoutMs() const { return timeoutMs_; }
    // Objects of two peers may be passed to each other only when this holds.
    bool sameAs(const BusPeer& other) const;

    // One synchronous call. The reply must have `replySignature`; anything
    // else (an error, a timeout, another shape) is the step's failure.
    HostResult<QDBusMessage> call(const QString& path, const QString& interface,
                                  const QString& member, const QVariantList& arguments,
                                  const QString& replySignature, Route route) const;

    // Drops one reference to an object, soon and without waiting for any
    // answer (see BusReleaseQueue).
    void release(const QString& path) const;

  private:
    // Whether the unique name is still on the bus, asked of the bus itself.
    bool stillThere() const;

    QDBusConnection connection_;
    QString uniqueName_;
    int timeoutMs_;
};

}  // namespace tintwick
