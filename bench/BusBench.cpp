// The exchange with a drawing host in its own process: the floor (a bare
// Unix-socket round trip between two processes), one host step over the
// direct connection and over the session bus, the round trips of the
// alternatives (Qt D-Bus through the bus daemon and peer to peer), and Set
// Fill over 100 to 10,000 selected shapes, and how soon a click gives up on a
// forged direct address. Starts the test drawing host and the fake peer
// itself; run it under scripts/with-dbus.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <vector>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "automation/HostIdentifiers.h"
#include "automation/HostInterfaces.h"
#include "bus/client/BusClassFactory.h"
#include "bus/protocol/BusNames.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeEditor.h"

namespace {

using namespace tintwick;
using Clock = std::chrono::steady_clock;

// Both ends of the transport look at the socket for a moment after a
// message before they sleep (the client for its reply, the server for the
// next call), which spares a wake-up when the answer is quick. The floor
// waits the same way, or it would bound the step by the cost of a wake-up
// the step never pays.
constexpr std::chrono::microseconds kWatchOn{50};

// Reads what is there, looking again without blocking until kWatchOn has
// passed, then blocks.
ssize_t ReadWatching(int fd, char* buffer, std::size_t size) {
    const auto watchUntil = Clock::now() + kWatchOn;
    for (;;) {
        const ssize_t n = recv(fd, buffer, size, MSG_DONTWAIT);
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return n;
        }
        if (Clock::now() >= watchUntil) {
            return read(fd, buffer, size);
        }
    }
}

// A child process that sends back whatever it reads: the least any round
// trip between two processes over a local socket costs, waited for the way
// the transport waits.
class SocketEcho {
  public:
    SocketEcho() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) < 0) {
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            char buffer[64];
            for (;;) {
                const ssize_t n = ReadWatching(fds[1], buffer, sizeof buffer);
                if (n <= 0 || write(fds[1], buffer, std::size_t(n)) != n) {
                    _exit(0);
                }
            }
        }
        close(fds[1]);
        fd_ = child_ > 0 ? fds[0] : -1;
    }
    ~SocketEcho() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (child_ > 0) {
            waitpid(child_, nullptr, 0);
        }
    }
    bool ok() const { return fd_ >= 0; }
    // One small message each way.
    bool roundTrip() {
        char message[16] = "ping";
        if (write(fd_, message, sizeof message) != ssize_t(sizeof message)) {
            return false;
        }
        std::size_t got = 0;
        while (got < sizeof message) {
            const ssize_t n = ReadWatching(fd_, message + got, sizeof message - got);
            if (n <= 0) {
                return false;
            }
            got += std::size_t(n);
        }
        return true;
    }
    double meanMicroseconds(int count) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            roundTrip();
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
    }

  private:
    pid_t child_ = -1;
    int fd_ = -1;
};

// The floor measured again beside a figure, so that the ratio compares
// numbers of the same moment.
double FloorMicroseconds() {
    SocketEcho echo;
    return echo.ok() ? echo.meanMicroseconds(20000) : 0;
}

// A shared machine's load comes and goes: the step and the floor are timed
// in turns, batch by batch, and the ratio is the median of the batches'.
template <class Step>
double InterleavedRatio(Step&& step, int batches = 21, int perBatch = 300) {
    SocketEcho echo;
    if (!echo.ok()) {
        return 0;
    }
    std::vector<double> ratios;
    for (int b = 0; b < batches; ++b) {
        const auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i) {
            step();
        }
        const double stepUs =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count() / perBatch;
        const double floorUs = echo.meanMicroseconds(perBatch);
        ratios.push_back(floorUs > 0 ? stepUs / floorUs : 0);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

void SocketRoundTrip(benchmark::State& state) {
    SocketEcho echo;
    if (!echo.ok()) {
        state.SkipWithError("no echo process");
        return;
    }
    for (auto _ : state) {
        if (!echo.roundTrip()) {
            state.SkipWithError("the echo process went away");
            break;
        }
    }
}
BENCHMARK(SocketRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One typed host step on a colour, the smallest step of the exchange, over
// the direct connection (range 1) or over the session bus (range 0).
void HostStep(benchmark::State& state) {
    const bool direct = state.range(0) != 0;
    test::TestHostProcess host;
    if (!host.start({QStringLiteral("--scenario"), QStringLiteral("one")})) {
        state.SkipWithError("the test host did not start");
        return;
    }
    BusClassFactory factory;
    factory.setDirectAllowed(direct);
    HostResult<ObjectRef> made = factory.createInstance(kColorClass, kColorInterface);
    auto colour = made ? std::dynamic_pointer_cast<ColorInterface>(made.value()) : nullptr;
    if (!colour || factory.lastDirect() != direct) {
        state.SkipWithError("no color on that path");
        return;
    }
    for (auto _ : state) {
        if (!colour->ModelCode().ok()) {
            state.SkipWithError("ModelCode failed");
            break;
        }
    }
    state.counters["floor_us"] = FloorMicroseconds();
    state.counters["step_to_floor"] = InterleavedRatio([&] { (void)colour->ModelCode(); });
}
BENCHMARK(HostStep)
    ->ArgName("direct")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Qt D-Bus round trips, the transport of before and the leaner use of it
// that was weighed: Ping on the host's class object through the bus daemon,
// and a call on a Qt peer-to-peer connection (to a peer that answers every
// call with an error at once).
void QtRoundTrip(benchmark::State& state) {
    const bool peerToPeer = state.range(0) != 0;
    test::TestHostProcess host;
    const bool started = peerToPeer
                             ? host.start({QStringLiteral("refuse"), QStringLiteral("direct")},
                                          TINTWICK_BUS_FAKE_PEER)
                             : host.start({QStringLiteral("--scenario"), QStringLiteral("one")});
    if (!started) {
        state.SkipWithError("the host did not start");
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString owner =
        bus.interface()->serviceOwner(test::Q(BusServiceName(kApplicationClass))).value();
    QDBusConnection connection = bus;
    QString destination = owner;
    if (peerToPeer) {
        const QDBusMessage address = bus.call(QDBusMessage::createMethodCall(
            owner, QLatin1String(bus::kRootPath), QLatin1String(bus::kHostInterface),
            QStringLiteral("DirectAddress")));
        connection = QDBusConnection::connectToPeer(address.arguments().value(0).toString(),
                                                    QStringLiteral("bench-peer"));
        destination.clear();
    }
    QDBusMessage ping = QDBusMessage::createMethodCall(
        destination, test::Q(BusClassPath(kApplicationClass)),
        QLatin1String(bus::kFactoryInterface), QStringLiteral("Ping"));
    for (auto _ : state) {
        const QDBusMessage reply = connection.call(ping, QDBus::Block, kBusCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage &&
            reply.type() != QDBusMessage::ErrorMessage) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.counters["floor_us"] = FloorMicroseconds();
    state.counters["step_to_floor"] =
        InterleavedRatio([&] { (void)connection.call(ping, QDBus::Block, kBusCallTimeoutMs); });
    if (peerToPeer) {
        QDBusConnection::disconnectFromPeer(QStringLiteral("bench-peer"));
    }
}
BENCHMARK(QtRoundTrip)
    ->ArgName("peer")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void SetFill(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const bool direct = state.range(1) != 0;
    test::TestHostProcess host;
    if (!host.start({QStringLiteral("--scenario"), QStringLiteral("many:%1").arg(count)})) {
        state.SkipWithError("the test host did not start");
        return;
    }
    BusClassFactory factory;
    factory.setDirectAllowed(direct);
    test::FakeExchangeEditor editor;
    editor.show(12, 200, 99);
    ColorExchange exchange(factory, editor);
    // The application object is created once per program, not per exchange.
    if (!exchange.ExchangeColor(kFill, kGet).ok() || factory.lastDirect() != direct) {
        state.SkipWithError("the first exchange failed");
        return;
    }
    SocketEcho echo;
    std::int64_t steps = 0;
    double exchangeUs = 0;
    double floorUs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!exchange.ExchangeColor(kFill, kSet).ok()) {
            state.SkipWithError("the exchange failed");
            break;
        }
        exchangeUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        steps += exchange.lastStepCount();
        // The releases go out between two clicks, as from the window.
        QCoreApplication::processEvents();
        state.PauseTiming();
        floorUs += echo.ok() ? echo.meanMicroseconds(3000) : 0;
        state.ResumeTiming();
    }
    floorUs /= double(state.iterations());
    const double usPerStep = steps > 0 ? exchangeUs / double(steps) : 0;
    state.counters["shapes"] = count;
    state.counters["direct"] = direct ? 1 : 0;
    state.counters["steps_per_shape"] = double(steps) / double(state.iterations()) / double(count);
    state.counters["us_per_step"] = usPerStep;
    state.counters["us_per_shape"] = exchangeUs / double(state.iterations()) / count;
    state.counters["floor_us"] = floorUs;
    state.counters["step_to_floor"] = floorUs > 0 ? usPerStep / floorUs : 0;
}
BENCHMARK(SetFill)
    ->ArgNames({"shapes", "direct"})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({3000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// How long a click takes to fail beside a peer that owns the names and offers
// a direct address that leads nowhere: a socket with no room for another
// connection (silent:0), or one that takes it and never answers (silent:1).
// One call's time at the most, with the product's own timeout.
void ForgedOffer(benchmark::State& state) {
    const bool silent = state.range(0) != 0;
    test::TestHostProcess peer;
    if (!peer.start({silent ? QStringLiteral("silent") : QStringLiteral("full-backlog")},
                    TINTWICK_BUS_FAKE_PEER)) {
        state.SkipWithError("the fake peer did not start");
        return;
    }
    for (auto _ : state) {
        BusClassFactory factory;
        test::FakeExchangeEditor editor;
        ColorExchange exchange(factory, editor);
        if (exchange.ExchangeColor(kFill, kGet).ok()) {
            state.SkipWithError("the peer was reached");
            break;
        }
    }
    state.counters["timeout_ms"] = kBusCallTimeoutMs;
}
BENCHMARK(ForgedOffer)
    ->ArgName("silent")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
