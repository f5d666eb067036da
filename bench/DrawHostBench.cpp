// Set Fill over the session bus against the real drawing host program with
// its window mapped: what a user meets, where the host also keeps its canvas
// and its list of selected shapes up to date. Each round also times the same
// exchange against the windowless bus test host with the same shapes (as
// bus_bench does), so that the two stand side by side under the same load.
// Run it under scripts/with-x11 and scripts/with-dbus; it starts the hosts
// itself and waits for the window with xdotool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <memory>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "automation/HostIdentifiers.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"

namespace {

using namespace tintwick;
using Clock = std::chrono::steady_clock;

// The shapes of the bus test host's "many:N" document, all selected: one
// place, a black outline, fills cycling through RGB, CMYK and Lab.
QByteArray ManyShapesScene(int count) {
    QByteArray json = R"({"document": "Many", "shapes": [)";
    QByteArray selection;
    for (int i = 0; i < count; ++i) {
        const int v = i % 256;
        QByteArray color;
        switch (i % 3) {
            case 0:
                color = QByteArray(R"({"model":5,"components":[)") + QByteArray::number(v) + "," +
                        QByteArray::number(255 - v) + ",7]}";
                break;
            case 1:
                color = QByteArray(R"({"model":2,"components":[)") + QByteArray::number(v % 101) +
                        ",20,30,0]}";
                break;
            default:
                color = R"({"model":12,"components":[500,100,-200]})";
                break;
        }
        json += (i ? "," : "") +
                QByteArray(R"({"kind":"rectangle","bounds":{"left":10,"top":10,"width":100,)"
                           R"("height":50},"fill":{"kind":1,"color":)") +
                color + R"(},"outline":{"kind":1,"color":{"model":5,"components":[0,0,0]}}})";
        selection += (i ? "," : "") + QByteArray::number(i);
    }
    return json + R"(], "selection": [)" + selection + "]}";
}

// Processor time the process has used so far, from /proc.
double ProcessCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return 0;
    }
    const double ticks = fields[11].toDouble() + fields[12].toDouble();  // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The drawing host program on the scene, its names owned and its window mapped.
class WindowedHost {
  public:
    explicit WindowedHost(int shapes) {
        if (!dir_.isValid()) {
            error_ = "no temporary folder";
            return;
        }
        QFile scene(dir_.filePath(QStringLiteral("many.json")));
        if (!scene.open(QIODevice::WriteOnly) || scene.write(ManyShapesScene(shapes)) < 0) {
            error_ = "cannot write the scene";
            return;
        }
        scene.close();
        if (!test::WaitForNamesFree()) {
            error_ = "another host owns the names";
            return;
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TINTWICK_DRAWHOST),
                       {QStringLiteral("--scene"), scene.fileName()});
        if (!process_.waitForStarted(5000)) {
            error_ = "the drawing host did not start";
            return;
        }
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QDeadlineTimer deadline(20000);
        while (!test::NameOwned(bus, kApplicationClass) || !test::NameOwned(bus, kColorClass)) {
            if (deadline.hasExpired() || process_.state() != QProcess::Running) {
                error_ = "the drawing host did not take its names";
                return;
            }
            QThread::msleep(5);
        }
        QProcess search;
        search.start(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(process_.processId())});
        if (!search.waitForFinished(20000) || search.exitCode() != 0) {
            search.kill();
            search.waitForFinished();
            error_ = "the drawing host mapped no window (is xdotool there, and a display?)";
            return;
        }
    }
    ~WindowedHost() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        test::WaitForNamesFree();
    }

    const char* error() const { return error_; }
    double cpuSeconds() const { return ProcessCpuSeconds(process_.processId()); }

  private:
    QTemporaryDir dir_;
    QProcess process_;
    const char* error_ = nullptr;
};

struct ExchangeTimes {
    double us = 0;
    std::int64_t steps = 0;
    const char* error = nullptr;
};

// Set Fill over every selected shape of the host now serving, once.
ExchangeTimes TimeSetFill() {
    BusClassFactory factory;
    test::FakeExchangeEditor editor;
    editor.show(12, 200, 99);
    ColorExchange exchange(factory, editor);
    // The application object is created once per program, not per exchange.
    if (!exchange.ExchangeColor(kFill, kGet).ok()) {
        return {0, 0, "the first exchange failed"};
    }
    const auto start = Clock::now();
    if (!exchange.ExchangeColor(kFill, kSet).ok()) {
        return {0, 0, "the exchange failed"};
    }
    return {std::chrono::duration<double, std::micro>(Clock::now() - start).count(),
            exchange.lastStepCount(), nullptr};
}

void WindowedSetFill(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    double windowedUs = 0;
    double windowlessUs = 0;
    double hostCpu = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        {
            test::TestHostProcess windowless;
            if (!windowless.start(
                    {QStringLiteral("--scenario"), QStringLiteral("many:%1").arg(count)},
                    TINTWICK_BUS_TEST_HOST)) {
                state.SkipWithError("the bus test host did not start");
                return;
            }
            const ExchangeTimes times = TimeSetFill();
            if (times.error) {
                state.SkipWithError(times.error);
                return;
            }
            windowlessUs += times.us;
        }
        WindowedHost host(count);
        if (host.error()) {
            state.SkipWithError(host.error());
            return;
        }
        const double cpuBefore = host.cpuSeconds();
        const ExchangeTimes times = TimeSetFill();
        if (times.error) {
            state.SkipWithError(times.error);
            return;
        }
        state.SetIterationTime(times.us / 1e6);
        hostCpu += host.cpuSeconds() - cpuBefore;
        windowedUs += times.us;
        steps += times.steps;
    }
    const auto iterations = double(state.iterations());
    state.counters["shapes"] = count;
    state.counters["steps_per_shape"] = double(steps) / iterations / double(count);
    state.counters["us_per_step"] = steps > 0 ? windowedUs / double(steps) : 0;
    state.counters["us_per_shape"] = windowedUs / iterations / count;
    state.counters["windowless_us_per_shape"] = windowlessUs / iterations / count;
    state.counters["to_windowless"] = windowlessUs > 0 ? windowedUs / windowlessUs : 0;
    // The host's processor time over the exchange's wall time: near 1 when
    // the host, not the round trips, is what the exchange waits for.
    state.counters["host_busy"] = windowedUs > 0 ? hostCpu * 1e6 / windowedUs : 0;
}
BENCHMARK(WindowedSetFill)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
