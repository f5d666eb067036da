// The exchange through the LibreOffice bridge beside the same exchange with
// the drawing host, in one run: one UNO round trip, one host step that asks
// the drawing application, and Set Fill over 10, 100 and 1,000 selected shapes. Starts a
// headless LibreOffice, the bridge and the test drawing host itself; run it
// under scripts/with-dbus.
//
// With --office-window it starts LibreOffice as users run it instead, its
// Draw window shown (run it under scripts/with-x11 too), and times Set Fill
// over 100, 300 and 1,000 shapes only: SetFillWithWindow.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <com/sun/star/beans/XPropertySet.hpp>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "TestOffice.h"
#include "automation/HostIdentifiers.h"
#include "automation/HostInterfaces.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"

namespace {

using namespace tintwick;
using Clock = std::chrono::steady_clock;

enum class Host { DrawingHost, LibreOffice };

// One drawing application with `shapes` selected shapes, on the bus.
class Setup {
  public:
    Setup(Host host, int shapes) {
        if (host == Host::DrawingHost) {
            ok_ = drawingHost_.start(
                {QStringLiteral("--scenario"), QStringLiteral("many:%1").arg(shapes)});
            return;
        }
        test::TestOffice& office = test::TestOffice::instance();
        if (!office.start()) {
            return;
        }
        const auto document = office.newDocument();
        for (int i = 0; i < shapes - 1; ++i) {
            test::AddShape(document, {});
        }
        last_ = test::AddShape(document, {});
        test::SelectAll(document);
        ok_ = bridge_.start();
    }
    bool ok() const { return ok_; }
    // Whether LibreOffice holds `rgb` as the fill of the last selected shape,
    // read on the benchmark's own connection: the Set has landed.
    bool landed(std::int32_t rgb) const {
        return !last_.is() || test::LookOf(last_).fillColor == rgb;
    }

  private:
    bool ok_ = false;
    test::TestHostProcess drawingHost_;
    test::BridgeProcess bridge_;
    css::uno::Reference<css::drawing::XShape> last_;
};

const char* HostName(Host host) {
    return host == Host::DrawingHost ? "drawing host" : "LibreOffice";
}

// The smallest call that reaches LibreOffice: one property of one shape,
// on the benchmark's own connection.
void UnoRoundTrip(benchmark::State& state) {
    test::TestOffice& office = test::TestOffice::instance();
    if (!office.start()) {
        state.SkipWithError("LibreOffice did not start");
        return;
    }
    const css::uno::Reference<css::beans::XPropertySet> shape(
        test::AddShape(office.newDocument(), {}), css::uno::UNO_QUERY_THROW);
    for (auto _ : state) {
        benchmark::DoNotOptimize(shape->getPropertyValue("FillColor"));
    }
}
BENCHMARK(UnoRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ShapeCount of the selected shapes: a typed step that asks the drawing
// application anew each time (through the bridge: one UNO call).
void ReadingHostStep(benchmark::State& state, Host host) {
    Setup setup(host, 1);
    if (!setup.ok()) {
        state.SkipWithError("the drawing application did not start");
        return;
    }
    BusClassFactory factory;
    HostResult<ObjectRef> made = factory.createInstance(kApplicationClass, kApplicationInterface);
    auto application =
        made ? std::dynamic_pointer_cast<ApplicationInterface>(made.value()) : nullptr;
    HostResult<ObjectRef> current =
        application ? application->CurrentDocument() : HostResult<ObjectRef>(HostFailure{});
    HostResult<std::shared_ptr<DocumentInterface>> document =
        current ? QueryAs<DocumentInterface>(*current.value())
                : HostResult<std::shared_ptr<DocumentInterface>>(HostFailure{});
    HostResult<std::shared_ptr<ShapeCollectionInterface>> selection =
        document ? document.value()->SelectedShapes()
                 : HostResult<std::shared_ptr<ShapeCollectionInterface>>(HostFailure{});
    if (!selection) {
        state.SkipWithError("no selection");
        return;
    }
    for (auto _ : state) {
        if (!selection.value()->ShapeCount().ok()) {
            state.SkipWithError("ShapeCount failed");
            break;
        }
    }
    state.SetLabel(HostName(host));
}
BENCHMARK_CAPTURE(ReadingHostStep, drawhost, Host::DrawingHost)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(ReadingHostStep, libreoffice, Host::LibreOffice)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void SetFill(benchmark::State& state, Host host) {
    const auto count = static_cast<int>(state.range(0));
    Setup setup(host, count);
    if (!setup.ok()) {
        state.SkipWithError("the drawing application did not start");
        return;
    }
    BusClassFactory factory;
    test::FakeExchangeEditor editor;
    editor.show(12, 200, 99);
    ColorExchange exchange(factory, editor);
    // The application object is created once per program, not per exchange.
    if (!exchange.ExchangeColor(kFill, kGet).ok()) {
        state.SkipWithError("the first exchange failed");
        return;
    }
    // The Get showed the shapes' own colour: the Set writes a new one.
    editor.show(12, 200, 99);
    std::int64_t steps = 0;
    double exchangeUs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!exchange.ExchangeColor(kFill, kSet).ok()) {
            state.SkipWithError("the exchange failed");
            break;
        }
        exchangeUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        // Until LibreOffice itself answers with the new colour.
        if (!setup.landed((12 << 16) | (200 << 8) | 99)) {
            state.SkipWithError("LibreOffice does not hold the colour that was set");
            break;
        }
        steps += exchange.lastStepCount();
    }
    state.counters["shapes"] = count;
    state.counters["steps_per_shape"] = double(steps) / double(state.iterations()) / double(count);
    state.counters["us_per_step"] = steps > 0 ? exchangeUs / double(steps) : 0;
    state.SetLabel(HostName(host));
}
// 10, 100 and 1000 shapes, one Set each, three times: a Set is long and
// its first run is not special.
void ShapeCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10)
        ->Arg(100)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}
BENCHMARK_CAPTURE(SetFill, drawhost, Host::DrawingHost)->Apply(ShapeCounts);
BENCHMARK_CAPTURE(SetFill, libreoffice, Host::LibreOffice)->Apply(ShapeCounts);

// Set Fill with Draw's window shown; registered only when LibreOffice runs so.
void RegisterWithWindow() {
    benchmark::RegisterBenchmark("SetFillWithWindow/libreoffice",
                                 [](benchmark::State& state) { SetFill(state, Host::LibreOffice); })
        ->Arg(100)
        ->Arg(300)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--office-window") {
            tintwick::test::TestOffice::instance().showWindows();
            RegisterWithWindow();
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tintwick::test::TestOffice::instance().stop();
    return 0;
}
