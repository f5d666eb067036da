// Placing the main window by its outer (frame) edge on a real X server. Run
// once with openbox and once without any window manager; both must put the
// outer corner where it was asked, the first time the window appears.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "XProbe.h"

#include "window/FrameExtents.h"
#include "window/MainWindow.h"

using tintwick::EstimateFrameExtents;
using tintwick::FrameEstimate;
using tintwick::FrameExtents;

namespace {

constexpr int kTimeoutMs = 5000;

template <typename T>
using Reply = tintwick::test::XReply<T>;

// The window's place and frame as the X server has them.
class XProbe : public tintwick::test::XProbe {
  public:
    bool isViewable(WId window) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                m_connection,
                xcb_get_window_attributes(m_connection, static_cast<xcb_window_t>(window)),
                nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Left, right, top, bottom; all 0 while there is no frame.
    std::optional<FrameExtents> extents(WId window) {
        const auto values =
            cardinals(static_cast<xcb_window_t>(window), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        if (values.size() != 4) {
            return std::nullopt;
        }
        return FrameExtents{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
    }

    // The client area's corner in root coordinates, as the X server has it.
    QPoint clientCorner(WId window) {
        Reply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(
                m_connection,
                xcb_translate_coordinates(m_connection, static_cast<xcb_window_t>(window), m_root,
                                          0, 0),
                nullptr),
            &std::free);
        return place ? QPoint(place->dst_x, place->dst_y) : QPoint(-99999, -99999);
    }

    // Where the frame's outer corner is: the client's corner less the frame.
    QPoint outerCorner(WId window) {
        const FrameExtents frame = extents(window).value_or(FrameExtents{});
        return clientCorner(window) - QPoint(frame.left, frame.top);
    }
};

}  // namespace

class FramePlacementX11Test : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void estimateMatchesTheFrameGiven();
    void estimateWithoutAWindowIsUnavailable();
    void outerCornerFromTheFirstMap_data();
    void outerCornerFromTheFirstMap();
    void movesOfAShownWindowAreOuter();
    void limitsToWhatTheServerTakes();

  private:
    // Shows the window and waits until the X server shows it.
    bool showAndWaitMapped(QWidget& window);

    std::unique_ptr<XProbe> m_x;
    bool m_wm = false;
};

void FramePlacementX11Test::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs the xcb platform (run through scripts/with-x11)");
    }
    m_x = std::make_unique<XProbe>();
    QVERIFY(m_x->ok());
    m_wm = m_x->hasWindowManager();
    qInfo("window manager: %s", m_wm ? "yes" : "none");
}

bool FramePlacementX11Test::showAndWaitMapped(QWidget& window) {
    window.show();
    return QTest::qWaitFor([&] { return m_x->isViewable(window.winId()); }, kTimeoutMs);
}

void FramePlacementX11Test::estimateMatchesTheFrameGiven() {
    // The same kind of window as the main one: fixed size, no maximize.
    tintwick::qt::MainWindow form;
    const FrameEstimate estimate = EstimateFrameExtents(form.winId(), std::chrono::seconds(2));
    if (!m_wm) {
        QCOMPARE(estimate.status, FrameEstimate::Status::Unavailable);
        return;
    }
    QCOMPARE(estimate.status, FrameEstimate::Status::Known);
    QVERIFY(estimate.extents.top > 0);  // openbox gives a title bar
    QVERIFY(showAndWaitMapped(form));
    QCOMPARE(m_x->extents(form.winId()), std::optional<FrameExtents>(estimate.extents));
    QCOMPARE(tintwick::CurrentFrameExtents(form.winId()),
             std::optional<FrameExtents>(estimate.extents));
}

void FramePlacementX11Test::estimateWithoutAWindowIsUnavailable() {
    WId gone = 0;
    {
        QWidget window;
        gone = window.winId();
    }  // the id now names no window
    for (const std::uintptr_t handle :
         {std::uintptr_t{0}, std::uintptr_t{gone}, std::uintptr_t{0x1'0000'0000}}) {
        QCOMPARE(EstimateFrameExtents(handle, std::chrono::milliseconds(50)).status,
                 FrameEstimate::Status::Unavailable);
        QCOMPARE(tintwick::CurrentFrameExtents(handle), std::nullopt);
    }
}

void FramePlacementX11Test::outerCornerFromTheFirstMap_data() {
    QTest::addColumn<QPoint>("outer");
    QTest::newRow("100,50") << QPoint(100, 50);
    QTest::newRow("screen corner: title bar on screen") << QPoint(0, 0);
    QTest::newRow("lower right") << QPoint(900, 800);
}

void FramePlacementX11Test::outerCornerFromTheFirstMap() {
    QFETCH(QPoint, outer);
    tintwick::qt::MainWindow form;
    // As start-up does it: the handle is taken (for the topmost band) and the
    // options are applied before the window is shown, one edge at a time.
    (void)form.windowHandle();
    form.setLeftTwips(static_cast<float>(outer.x()) * form.twipsPerPixelX());
    form.setTopTwips(static_cast<float>(outer.y()) * form.twipsPerPixelY());
    QVERIFY(showAndWaitMapped(form));
    // Where it first appears, before any correction could run...
    QCOMPARE(m_x->outerCorner(form.winId()), outer);
    // ...and where it stays.
    QTest::qWait(200);
    QCOMPARE(m_x->outerCorner(form.winId()), outer);
    if (m_wm) {
        QVERIFY(m_x->extents(form.winId())->top > 0);
    }
}

void FramePlacementX11Test::movesOfAShownWindowAreOuter() {
    tintwick::qt::MainWindow form;
    (void)form.windowHandle();
    form.setLeftTwips(100 * form.twipsPerPixelX());
    form.setTopTwips(50 * form.twipsPerPixelY());
    QVERIFY(showAndWaitMapped(form));
    // Each move keeps the other edge where the window is, so it waits until
    // the toolkit has heard from the server where that is.
    const auto settledAt = [&](QPoint outer) {
        return QTest::qWaitFor(
            [&] {
                return m_x->outerCorner(form.winId()) == outer &&
                       form.geometry().topLeft() == m_x->clientCorner(form.winId());
            },
            kTimeoutMs);
    };
    QVERIFY(settledAt(QPoint(100, 50)));

    form.setLeftTwips(300 * form.twipsPerPixelX());
    QVERIFY2(settledAt(QPoint(300, 50)), qPrintable(QString("outer corner at %1,%2")
                                                        .arg(m_x->outerCorner(form.winId()).x())
                                                        .arg(m_x->outerCorner(form.winId()).y())));
    form.setTopTwips(0);
    QVERIFY2(settledAt(QPoint(300, 0)), qPrintable(QString("outer corner at %1,%2")
                                                       .arg(m_x->outerCorner(form.winId()).x())
                                                       .arg(m_x->outerCorner(form.winId()).y())));
}

void FramePlacementX11Test::limitsToWhatTheServerTakes() {
    // X11 positions are 16-bit; beyond that the nearest position is taken.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    tintwick::qt::MainWindow form;
    form.setLeftTwips(kInfinity);
    form.setTopTwips(-kInfinity);
    QCOMPARE(form.pos(), QPoint(32767, -32768));
    form.setLeftTwips(std::nanf(""));
    QCOMPARE(form.pos(), QPoint(0, -32768));
}

QTEST_MAIN(FramePlacementX11Test)
#include "FramePlacementX11Test.moc"
