// The direct connection: where the host offers it, who may use it, and
// what is left of the exchange when the session bus goes away under a
// running client.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "Watchdog.h"
#include "automation/HostReasons.h"
#include "bus/client/BusClassFactory.h"
#include "bus/protocol/BusDirectSocket.h"
#include "exchange/ColorExchange.h"

namespace tintwick::test {
namespace {

std::string OfferedAddress() {
    const QDBusMessage reply =
        CallHost(QLatin1String(bus::kRootPath), QLatin1String(bus::kHostInterface),
                 QStringLiteral("DirectAddress"));
    return reply.arguments().value(0).toString().toStdString();
}

int RefusedClients() {
    const QDBusMessage reply =
        CallHost(QStringLiteral("/test"), QLatin1String(kTestHostName), QStringLiteral("Refused"),
                 {}, QDBusConnection::sessionBus(), QLatin1String(kTestHostName));
    return reply.arguments().value(0).toInt();
}

HostStatus GetFill(BusClassFactory& factory) {
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    return exchange.ExchangeColor(kFill, kGet);
}

TEST(BusDirectTest, TheSocketLiesInAFolderOnlyTheUserMayEnter) {
    QTemporaryDir runtime;
    ASSERT_TRUE(chmod(runtime.path().toLocal8Bit().constData(), 0700) == 0);
    ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData());
    TestHostProcess host;
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral("one")}));
    const std::optional<DirectEndpoint> endpoint = ParseDirectAddress(OfferedAddress());
    ASSERT_TRUE(endpoint);
    EXPECT_FALSE(endpoint->abstract);
    const std::string expectedFolder = runtime.path().toStdString() + "/tintwick/";
    EXPECT_EQ(endpoint->path.substr(0, expectedFolder.size()), expectedFolder);
    struct stat about {};
    ASSERT_EQ(stat(expectedFolder.c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 0777, 0700u);

    BusClassFactory factory;
    EXPECT_TRUE(GetFill(factory).ok());
    EXPECT_TRUE(factory.lastDirect());
    // A killed host leaves its socket behind; the next host clears it away.
    host.stop();
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral("one")}));
    EXPECT_NE(access(endpoint->path.c_str(), F_OK), 0);
}

TEST(BusDirectTest, EachEndRefusesAPeerOfAnotherUser) {
    // The kernel's word on the peer is compared with the user each end
    // allows; here that user is made another one than the real peer's.
    const uid_t someoneElse = getuid() + 1;
    {
        SCOPED_TRACE("the host refuses the client");
        TestHostProcess host;
        ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral("one"),
                                QStringLiteral("--allow-uid"), QString::number(someoneElse)}));
        BusClassFactory factory;
        const HostStatus status = GetFill(factory);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().reason, kUnreachableReason);
        EXPECT_EQ(RefusedClients(), 1);
        EXPECT_EQ(HostDiagnostics().exported, 0);
    }
    {
        SCOPED_TRACE("the client refuses the host");
        TestHostProcess host;
        ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral("one")}));
        BusClassFactory factory;
        factory.setExpectedPeerUser(someoneElse);
        const HostStatus status = GetFill(factory);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().reason,
                  u"the drawing application's direct connection belongs to another user.");
        EXPECT_EQ(HostDiagnostics().exported, 0);
    }
}

// What a client running as `uid` hears when it connects and asks to be let
// in: true when the host answered OK.
bool LetInAs(const DirectEndpoint& endpoint, uid_t uid) {
    const pid_t child = fork();
    if (child == 0) {
        if (uid != getuid() && (setgid(uid) != 0 || setuid(uid) != 0)) {
            _exit(3);
        }
        const int fd = ConnectDirect(endpoint, 5000);
        if (fd < 0) {
            _exit(4);
        }
        char request[64];
        char hex[32];
        const int digits = std::snprintf(hex, sizeof hex, "%u", unsigned(uid));
        std::string encoded;
        for (int i = 0; i < digits; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", hex[i]);
            encoded += pair;
        }
        const int length =
            std::snprintf(request, sizeof request, "%cAUTH EXTERNAL %s\r\n", 0, encoded.c_str());
        // A host that has cut the client off already makes this fail.
        if (send(fd, request, std::size_t(length), MSG_NOSIGNAL) != length) {
            _exit(1);
        }
        char answer[3] = {};
        const ssize_t got = read(fd, answer, 2);
        _exit(got == 2 && answer[0] == 'O' && answer[1] == 'K' ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_LE(WEXITSTATUS(status), 1) << "the child could not ask";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(BusDirectTest, AClientRunningAsAnotherUserIsCutOff) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a client as another user";
    }
    // In the abstract namespace, which any user may connect to, so that the
    // host's own check is all that stands in the way.
    TestHostProcess host;
    ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral("one"),
                            QStringLiteral("--direct"), QStringLiteral("abstract")}));
    const std::optional<DirectEndpoint> endpoint = ParseDirectAddress(OfferedAddress());
    ASSERT_TRUE(endpoint && endpoint->abstract);
    constexpr uid_t kNobody = 65534;
    EXPECT_FALSE(LetInAs(*endpoint, kNobody));
    EXPECT_EQ(RefusedClients(), 1);
    // The same request from the host's own user is let in.
    EXPECT_TRUE(LetInAs(*endpoint, getuid()));
    EXPECT_EQ(RefusedClients(), 1);
}

TEST(BusDirectTest, EachKindOfOfferIsReached) {
    struct Case {
        const char* direct;
        bool reachedDirectly;
    };
    for (const Case c : {Case{"no", false}, Case{"abstract", true}}) {
        SCOPED_TRACE(c.direct);
        TestHostProcess host;
        ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral("one"),
                                QStringLiteral("--direct"), QString::fromLatin1(c.direct)}));
        BusClassFactory factory;
        EXPECT_TRUE(GetFill(factory).ok());
        EXPECT_EQ(factory.lastDirect(), c.reachedDirectly);
    }
}

// A short call timeout, so that the forged peers cost the test little.
constexpr int kForgedPeerTimeoutMs = 1000;

TEST(BusDirectTest, AnOfferThatLeadsNowhereFailsAsUnreachable) {
    // One peer's socket has no room for another connection, the other's
    // takes it and never answers the client's greeting.
    for (const char* mode : {"full-backlog", "silent"}) {
        SCOPED_TRACE(mode);
        TestHostProcess peer;
        ASSERT_TRUE(peer.start({QString::fromLatin1(mode)}, TINTWICK_BUS_FAKE_PEER));
        BusClassFactory factory(kForgedPeerTimeoutMs);
        const Watchdog watchdog(20, std::string("a Get beside the peer ") + mode);
        const HostStatus status = GetFill(factory);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().reason, kUnreachableReason);
    }
}

TEST(BusDirectTest, AnOfferOfAnotherProgramsSocketIsRefusedBeforeConnecting) {
    // The test listens at the address the peer offers and would find any
    // connection the client made waiting there.
    QTemporaryDir folder;
    for (const bool abstract : {false, true}) {
        SCOPED_TRACE(abstract ? "abstract" : "file");
        const std::optional<DirectEndpoint> endpoint =
            abstract ? MakeDirectEndpoint("tintwick-test/" + std::to_string(getpid()), true)
                     : MakeDirectEndpoint(folder.path().toStdString() + "/socket", false);
        ASSERT_TRUE(endpoint);
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(listener, 0);
        ASSERT_EQ(
            bind(listener, reinterpret_cast<const sockaddr*>(&endpoint->socket), endpoint->length),
            0);
        ASSERT_EQ(listen(listener, 16), 0);
        TestHostProcess peer;
        ASSERT_TRUE(peer.start({QStringLiteral("address:") + Q(endpoint->address)},
                               TINTWICK_BUS_FAKE_PEER));
        BusClassFactory factory(kForgedPeerTimeoutMs);
        const Watchdog watchdog(20, "a Get beside a peer offering another's socket");
        const HostStatus status = GetFill(factory);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().reason,
                  u"the drawing application's direct connection is served by another program.");
        pollfd waiting{listener, POLLIN, 0};
        EXPECT_EQ(poll(&waiting, 1, 0), 0) << "the client connected";
        close(listener);
        if (!abstract) {
            unlink(endpoint->path.c_str());
        }
    }
}

// A session bus daemon of this test's own, at a fixed address, so that it
// can be ended and started again where clients look for it.
class OwnBus {
  public:
    explicit OwnBus(const std::string& address) : address_(address) {}
    ~OwnBus() { stop(); }
    bool start() {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1"),
                              QStringLiteral("--address=") + Q(address_)});
        daemon_.start();
        return daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000);
    }
    void stop() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

  private:
    std::string address_;
    QProcess daemon_;
};

TEST(BusDirectTest, TheNextClickAfterTheSessionBusCameBackReachesTheHost) {
    QTemporaryDir folder;
    const std::string address = "unix:path=" + folder.path().toStdString() + "/bus";
    ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", address.c_str());
    OwnBus bus(address);
    ASSERT_TRUE(bus.start());
    auto host = std::make_unique<TestHostProcess>();
    ASSERT_TRUE(host->start({QStringLiteral("--scenario"), QStringLiteral("one")}));

    BusClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kGet).ok());

    for (const bool clickWhileDown : {true, false}) {
        SCOPED_TRACE(clickWhileDown ? "a click while the bus is down" : "no click meanwhile");
        // The session ends: bus and host go.
        bus.stop();
        host.reset();
        if (clickWhileDown) {
            const HostStatus meanwhile = exchange.ExchangeColor(kFill, kGet);
            ASSERT_FALSE(meanwhile.ok());
            EXPECT_EQ(meanwhile.failure().reason, kUnreachableReason);
        }
        // A new bus where the old one was, and a host on it.
        ASSERT_TRUE(bus.start());
        host = std::make_unique<TestHostProcess>();
        ASSERT_TRUE(host->start({QStringLiteral("--scenario"), QStringLiteral("one")}));
        editor.show(10, 20, 30);
        const HostStatus after = exchange.ExchangeColor(kFill, kGet);
        EXPECT_TRUE(after.ok()) << Narrow(after ? std::u16string() : after.failure().reason);
        EXPECT_TRUE(factory.lastDirect());
    }
}

}  // namespace
}  // namespace tintwick::test
