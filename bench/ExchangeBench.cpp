// Set Fill over many selected shapes with the in-process drawing host: the
// cost of the exchange and the host's automation objects per shape, without
// any transport.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "FakeExchangeEditor.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeEditor.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"

namespace {

using namespace tintwick;

void SetFillOverSelectedShapes(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    auto host = std::make_shared<DrawingHost>();
    DrawingDocument& document = host->newDocument(u"Bench");
    // The models a drawing mixes: RGB, CMYK (converted back) and a spot ink
    // (left in RGB after the set).
    const HostColor models[] = {RgbColor(10, 20, 30), *ConvertFromRgb(Rgb{200, 100, 0}, kModelCmyk),
                                HostColor{kModelSpot, {0, 0, 0, 0}}};
    for (int i = 0; i < count; ++i) {
        Shape shape;
        // Rows of a hundred shapes.
        // NOLINTNEXTLINE(bugprone-integer-division)
        shape.bounds = {double(i % 100), double(i / 100), 5, 5};
        shape.fill.color = models[i % 3];
        document.addShape(shape);
    }
    document.selectAll();
    StandInClassFactory factory(host);
    test::FakeExchangeEditor editor;
    editor.show(12, 200, 99);
    ColorExchange exchange(factory, editor);
    std::int64_t steps = 0;
    for (auto _ : state) {
        if (!exchange.ExchangeColor(kFill, kSet).ok()) {
            state.SkipWithError("the exchange failed");
            break;
        }
        steps = exchange.lastStepCount();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["shapes"] = count;
    state.counters["steps_per_shape"] = double(steps) / count;
    state.counters["us_per_shape"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(SetFillOverSelectedShapes)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
