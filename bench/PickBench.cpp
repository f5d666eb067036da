// The screen colour pick on a real X server: how long one pixel of the
// screen takes to read, and how long from the pointer's motion to the
// swatch's repaint showing the new colour (the swatch should follow within
// one frame, 16 ms).
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>

#include "window/MainWindow.h"
#include "window/SwatchPicker.h"
#include "window/X11PixelReader.h"

namespace {

// What main() sets up for the benchmarks, which take no arguments of ours.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
tintwick::qt::MainWindow* form = nullptr;
QWidget* target = nullptr;
xcb_connection_t* connection = nullptr;
int paints = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Two known colours side by side to move the pointer between.
class TwoColours : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), QColor(200, 30, 40));
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(20, 60, 220));
    }
};

class PaintCounter : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

void WarpTo(QPoint at) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, static_cast<std::int16_t>(at.x()),
                     static_cast<std::int16_t>(at.y()));
    xcb_flush(connection);
}

// Waits for the X server to have done everything asked of it so far.
void Sync() {
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

QPoint Spot(int i) {
    const QPoint origin = target->mapToGlobal(QPoint(0, 0));
    return origin + QPoint(i % 2 == 0 ? 30 : target->width() - 30, 40);
}

void ReadOnePixel(benchmark::State& state) {
    const auto reader = tintwick::CreateX11PixelReader();
    WarpTo(Spot(0));
    Sync();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader->colorUnderPointer());
    }
    const auto color = reader->colorUnderPointer();
    if (!color || color->red != 200 || color->blue != 40) {
        state.SkipWithError("the pixel read is not the colour on the screen");
    }
}
BENCHMARK(ReadOnePixel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The pointer moves (a real motion reaching the grabbing window), the pick
// reads the pixel, the swatch repaints and the X server has the new picture.
void MotionToRepaint(benchmark::State& state) {
    auto* picker = form->findChild<tintwick::SwatchPicker*>();
    auto* swatch = form->findChild<QLabel*>(QStringLiteral("swatch"));
    WarpTo(Spot(1));
    Sync();
    picker->picker().startFromKeyboard();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const int before = paints;
        WarpTo(Spot(i++));
        QElapsedTimer limit;
        limit.start();
        while (paints == before && limit.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        QCoreApplication::processEvents();
        Sync();
        if (paints == before) {
            state.SkipWithError("the swatch was not repainted");
            break;
        }
    }
    const QColor shown = swatch->palette().color(QPalette::Window);
    picker->picker().key(tintwick::ScreenColorPicker::Key::Cancel);
    if (shown != QColor(200, 30, 40) && shown != QColor(20, 60, 220)) {
        state.SkipWithError("the swatch did not follow the pointer");
    }
}
BENCHMARK(MotionToRepaint)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return 1;
    }
    connection = x11->connection();
    tintwick::qt::MainWindow window;
    window.move(0, 0);
    window.show();
    TwoColours colours;
    colours.setGeometry(400, 100, 200, 100);
    colours.show();
    PaintCounter counter;
    window.findChild<QLabel*>(QStringLiteral("swatch"))->installEventFilter(&counter);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    form = &window;
    target = &colours;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
