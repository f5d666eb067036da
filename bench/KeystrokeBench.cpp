// One keystroke through the whole editor cascade on real widgets: the key
// event, the box's change, the clamp, the hex box and the swatch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include "window/MainWindow.h"

namespace {

// The window main() shows, for the benchmarks, which take no arguments of ours.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
tintwick::qt::MainWindow* form = nullptr;

void TypeDigitInRgbMode(benchmark::State& state) {
    auto* box = form->findChild<QLineEdit*>(QStringLiteral("componentBox1"));
    box->setFocus(Qt::TabFocusReason);
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_7, Qt::Key_9};
    std::size_t i = 0;
    for (auto _ : state) {
        box->selectAll();
        QTest::keyClick(box, digits[i++ % 4]);
    }
    if (box->text().isEmpty() || form->hexText().size() != 6) {
        state.SkipWithError("the cascade did not run");
    }
}
BENCHMARK(TypeDigitInRgbMode)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void TypeDigitInHexMode(benchmark::State& state) {
    auto* hex = form->findChild<QLineEdit*>(QStringLiteral("hexBox"));
    hex->setFocus(Qt::TabFocusReason);
    const char digits[] = {'A', '3', 'F', '8'};
    std::size_t i = 0;
    for (auto _ : state) {
        hex->selectAll();
        QTest::keyClick(hex, digits[i++ % 4]);
    }
    if (form->isRgbMode()) {
        state.SkipWithError("the hex box did not drive");
    }
}
BENCHMARK(TypeDigitInHexMode)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tintwick::qt::MainWindow window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        return 1;
    }
    form = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
