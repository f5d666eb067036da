// A program that owns the drawing application's bus names and answers badly,
// for the tests of what a client does with whatever a peer sends.
//
//   bus_fake_peer MODE [direct]
//     wrong-type   every call is answered with a text
//     bad-path     objects are paths outside the host's object tree
//     refuse       every call gets a standard error
//     long-reason  every call fails with a reason of 100,000 characters
//     random:SEED  every call gets a reply picked at random (seeded): mostly
//                  of the right shape with odd values, else of the wrong
//                  shape, an error of any kind, or an odd value inside a v
// Like a host of old it offers no direct connection, unless "direct" is
// given: then it serves the same answers on a private peer-to-peer socket
// whose address it offers. Prints "READY" once both names are owned.
//
// Or it offers a direct address that leads nowhere useful:
//   full-backlog     a socket of its own whose queue of waiting connections
//                    is full, so that a connect waits for room
//   silent           a socket of its own that takes every connection and
//                    never says a word
//   address:ADDRESS  ADDRESS, whoever serves it
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "automation/HostIdentifiers.h"
#include "automation/HostOperations.h"
#include "bus/protocol/BusNames.h"

namespace {

// The reply signature the protocol gives each member.
QString ExpectedSignature(const QString& member) {
    for (const tintwick::HostOperation& operation : tintwick::kHostOperations) {
        if (member == QLatin1String(operation.name.data(), qsizetype(operation.name.size()))) {
            return QString::fromLatin1(operation.reply.data(), qsizetype(operation.reply.size()));
        }
    }
    static const QStringList kObjects = {"CreateInstance", "QueryInterface", "NewEnum"};
    if (kObjects.contains(member)) {
        return QStringLiteral("o");
    }
    if (member == QLatin1String("Invoke")) {
        return QStringLiteral("vav");
    }
    if (member == QLatin1String("Next")) {
        return QStringLiteral("bv");
    }
    return {};
}

class Peer : public QDBusVirtualObject {
  public:
    Peer(QString mode, std::uint32_t seed) : mode_(std::move(mode)), random_(seed) {}

    QString introspect(const QString&) const override { return {}; }

    QString directAddress;

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override {
        if (call.type() != QDBusMessage::MethodCallMessage) {
            return false;
        }
        if (call.member() == QLatin1String("Release")) {
            connection.send(call.createReply());
            return true;
        }
        if (call.member() == QLatin1String("DirectAddress")) {
            connection.send(directAddress.isEmpty()
                                ? call.createErrorReply(
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      QStringLiteral("no such member."))
                                : call.createReply(directAddress));
            return true;
        }
        connection.send(answer(call));
        return true;
    }

  private:
    QDBusMessage answer(const QDBusMessage& call) {
        const QString expected = ExpectedSignature(call.member());
        if (mode_ == QLatin1String("wrong-type")) {
            return call.createReply(QStringLiteral("not what you asked for"));
        }
        if (mode_ == QLatin1String("bad-path")) {
            if (expected == QLatin1String("o")) {
                return call.createReply(
                    QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/DBus"))));
            }
            return call.createReply();
        }
        if (mode_ == QLatin1String("refuse")) {
            return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("no"));
        }
        if (mode_ == QLatin1String("long-reason")) {
            return call.createErrorReply(QLatin1String(tintwick::bus::kErrorFailed),
                                         QString(100000, QLatin1Char('x')));
        }
        return randomAnswer(call, expected);
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    QDBusObjectPath somePath() {
        static const char* kOdd[] = {"/", "/org/tintwick/Class/C", "/org/tintwick/Object"};
        if (pick(6) == 0) {
            return QDBusObjectPath(QLatin1String(kOdd[pick(3)]));
        }
        return QDBusObjectPath(QStringLiteral("/org/tintwick/Object/%1").arg(pick(1000)));
    }

    int someInteger() {
        static const int kValues[] = {0, 1, 2, 3, 5, 12, 13, -1, 255, 256, 1000, INT_MAX, INT_MIN};
        return pick(3) == 0 ? int(random_()) : kValues[pick(std::size(kValues))];
    }

    // Contents for a v: mostly what the protocol allows, sometimes not.
    QVariant someValue() {
        switch (pick(12)) {
            case 0:
                return QVariant::fromValue(uchar(0));
            case 1:
                return QVariant::fromValue(uchar(7));
            case 2:
                return someInteger();
            case 3:
                return QVariant(double(someInteger()) / 3.0);
            case 4:
                return QVariant(pick(2) == 0);
            case 5:
                return QString(pick(50), QLatin1Char('s'));
            case 6:
                return QVariant::fromValue(QList<int>{1, 2, 3});
            case 7:
                return QVariant::fromValue(qlonglong(5));
            case 8:
                return QVariant::fromValue(QStringList{QStringLiteral("a")});
            default:
                return QVariant::fromValue(somePath());
        }
    }

    QDBusMessage rightShape(const QDBusMessage& call, const QString& expected) {
        if (expected == QLatin1String("o")) {
            return call.createReply(QVariant::fromValue(somePath()));
        }
        if (expected == QLatin1String("i")) {
            return call.createReply(someInteger());
        }
        if (expected == QLatin1String("bv")) {
            return call.createReply({pick(10) < 7, QVariant::fromValue(QDBusVariant(someValue()))});
        }
        if (expected == QLatin1String("vav")) {
            QVariantList back;
            for (int i = pick(3); i > 0; --i) {
                back.append(someValue());
            }
            return call.createReply({QVariant::fromValue(QDBusVariant(someValue())), back});
        }
        return call.createReply();
    }

    QDBusMessage randomAnswer(const QDBusMessage& call, const QString& expected) {
        const int roll = pick(100);
        if (roll < 70) {
            return rightShape(call, expected);
        }
        if (roll < 82) {
            static const QVariantList kWrong[] = {
                {QStringLiteral("text")}, {1, 2}, {}, {true}, {QVariant::fromValue(qlonglong(1))}};
            return call.createReply(kWrong[pick(std::size(kWrong))]);
        }
        static const char* kErrors[] = {tintwick::bus::kErrorFailed,
                                        tintwick::bus::kErrorHostGone,
                                        "org.freedesktop.DBus.Error.UnknownMethod",
                                        "org.freedesktop.DBus.Error.ServiceUnknown",
                                        "org.freedesktop.DBus.Error.NoReply",
                                        "org.freedesktop.DBus.Error.AccessDenied",
                                        "com.example.Odd"};
        return call.createErrorReply(QLatin1String(kErrors[pick(std::size(kErrors))]),
                                     QString(pick(3) == 0 ? 5000 : 10, QLatin1Char('r')));
    }

    QString mode_;
    std::mt19937 random_;
};

// A listening socket in `folder` for the modes whose address leads nowhere,
// and the address that names it; empty when it cannot be made.
QString ListenInVain(const QString& mode, const QTemporaryDir& folder, std::vector<int>& keptOpen) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = (folder.path() + QStringLiteral("/socket")).toLocal8Bit();
    if (!folder.isValid() || std::size_t(path.size()) >= sizeof address.sun_path) {
        return {};
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const auto at = reinterpret_cast<const sockaddr*>(&address);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool full = mode == QLatin1String("full-backlog");
    if (listener < 0 || bind(listener, at, sizeof address) < 0 ||
        listen(listener, full ? 0 : 16) < 0) {
        return {};
    }
    keptOpen.push_back(listener);
    if (full) {
        // Connections of its own that are never taken, until the next one
        // would have to wait.
        for (;;) {
            const int filler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (filler < 0) {
                return {};
            }
            if (connect(filler, at, sizeof address) < 0) {
                close(filler);
                if (errno != EAGAIN) {
                    return {};
                }
                break;
            }
            keptOpen.push_back(filler);
        }
    } else {
        auto* notifier = new QSocketNotifier(listener, QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, [listener, &keptOpen] {
            for (int fd = -1; (fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                keptOpen.push_back(fd);
            }
        });
    }
    return QStringLiteral("unix:path=") + QString::fromLocal8Bit(path);
}

}  // namespace

int main(int argc, char** argv) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    std::uint32_t seed = 1;
    QString kind = mode;
    if (mode.startsWith(QLatin1String("random:"))) {
        seed = mode.mid(7).toUInt();
        kind = QStringLiteral("random");
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Peer peer(kind, seed);
    std::unique_ptr<QDBusServer> server;
    std::vector<QDBusConnection> clients;
    QTemporaryDir folder;
    std::vector<int> keptOpen;
    if (mode == QLatin1String("full-backlog") || mode == QLatin1String("silent")) {
        peer.directAddress = ListenInVain(mode, folder, keptOpen);
        if (peer.directAddress.isEmpty()) {
            std::fprintf(stderr, "bus_fake_peer: cannot listen\n");
            return 2;
        }
    } else if (mode.startsWith(QLatin1String("address:"))) {
        peer.directAddress = mode.mid(8);
    } else if (app.arguments().value(2) == QLatin1String("direct")) {
        server = std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=/tmp"));
        if (!server->isConnected()) {
            std::fprintf(stderr, "bus_fake_peer: cannot listen\n");
            return 2;
        }
        QObject::connect(server.get(), &QDBusServer::newConnection,
                         [&peer, &clients](const QDBusConnection& connection) {
                             clients.push_back(connection);
                             clients.back().registerVirtualObject(QStringLiteral("/"), &peer,
                                                                  QDBusConnection::SubPath);
                         });
        peer.directAddress = server->address();
    }
    if (!bus.registerVirtualObject(QStringLiteral("/"), &peer, QDBusConnection::SubPath)) {
        std::fprintf(stderr, "bus_fake_peer: cannot register objects\n");
        return 2;
    }
    for (const tintwick::Guid& classId : {tintwick::kApplicationClass, tintwick::kColorClass}) {
        if (bus.interface()
                ->registerService(QString::fromStdString(tintwick::BusServiceName(classId)))
                .value() != QDBusConnectionInterface::ServiceRegistered) {
            std::fprintf(stderr, "bus_fake_peer: cannot own the names\n");
            return 2;
        }
    }
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
