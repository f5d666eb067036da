// The exchange over the session bus: the bare round trip of a call to the
// drawing host, the cost of one host step, and Set Fill over 100, 1,000 and
// 3,000 selected shapes. Starts the test drawing host itself; run it under
// scripts/with-dbus.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <array>
#include <chrono>
#include <memory>

#include "BoxesOnlyEditor.h"
#include "BusTestSupport.h"
#include "bus/BusClassFactory.h"
#include "bus/BusNames.h"
#include "host/ColorExchange.h"
#include "host/ExchangeEditor.h"
#include "host/HostIdentifiers.h"
#include "host/HostInterfaces.h"

namespace {

using namespace tintwick;
using Clock = std::chrono::steady_clock;

// The bare call: Ping on the host's class object, resolved to its unique name
// as the client's steps are.
class PingCall {
  public:
    PingCall() : bus_(QDBusConnection::sessionBus()) {
        const QString owner =
            bus_.interface()->serviceOwner(BusServiceName(kApplicationClass)).value();
        message_ = QDBusMessage::createMethodCall(owner, BusClassPath(kApplicationClass),
                                                  QLatin1String(bus::kFactoryInterface),
                                                  QStringLiteral("Ping"));
    }
    bool operator()() {
        return bus_.call(message_, QDBus::Block, kBusCallTimeoutMs).type() ==
               QDBusMessage::ReplyMessage;
    }
    // Mean microseconds of one round trip over `count` calls.
    double meanMicroseconds(int count) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            (*this)();
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
    }

  private:
    QDBusConnection bus_;
    QDBusMessage message_;
};

void BusPing(benchmark::State& state) {
    test::TestHostProcess host;
    if (!host.start({QStringLiteral("--scenario"), QStringLiteral("one")})) {
        state.SkipWithError("the test host did not start");
        return;
    }
    PingCall ping;
    for (auto _ : state) {
        if (!ping()) {
            state.SkipWithError("Ping failed");
            break;
        }
    }
}
BENCHMARK(BusPing)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One typed host step on a colour: the smallest step of the exchange.
void BusTypedStep(benchmark::State& state) {
    test::TestHostProcess host;
    if (!host.start({QStringLiteral("--scenario"), QStringLiteral("one")})) {
        state.SkipWithError("the test host did not start");
        return;
    }
    BusClassFactory factory;
    HostResult<ObjectRef> made = factory.createInstance(kColorClass, kColorInterface);
    auto colour = made ? std::dynamic_pointer_cast<ColorInterface>(made.value()) : nullptr;
    if (!colour) {
        state.SkipWithError("no color");
        return;
    }
    for (auto _ : state) {
        if (!colour->ModelCode().ok()) {
            state.SkipWithError("ModelCode failed");
            break;
        }
    }
}
BENCHMARK(BusTypedStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BusSetFill(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    test::TestHostProcess host;
    if (!host.start({QStringLiteral("--scenario"), QStringLiteral("many:%1").arg(count)})) {
        state.SkipWithError("the test host did not start");
        return;
    }
    BusClassFactory factory;
    bench::BoxesOnlyEditor editor;
    ColorExchange exchange(factory, editor);
    // The application object is created once per program, not per exchange.
    if (!exchange.ExchangeColor(true, false).ok()) {
        state.SkipWithError("the first exchange failed");
        return;
    }
    PingCall ping;
    const double pingUs = ping.meanMicroseconds(500);
    std::int64_t steps = 0;
    double exchangeUs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!exchange.ExchangeColor(true, true).ok()) {
            state.SkipWithError("the exchange failed");
            break;
        }
        exchangeUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        steps += exchange.lastStepCount();
    }
    const double usPerStep = steps > 0 ? exchangeUs / double(steps) : 0;
    state.counters["shapes"] = count;
    state.counters["steps_per_shape"] = double(steps) / double(state.iterations()) / double(count);
    state.counters["us_per_step"] = usPerStep;
    state.counters["us_per_shape"] = exchangeUs / double(state.iterations()) / count;
    state.counters["ping_us"] = pingUs;
    state.counters["step_to_ping"] = pingUs > 0 ? usPerStep / pingUs : 0;
}
BENCHMARK(BusSetFill)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
