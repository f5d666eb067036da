#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "XProbe.h"

#include "form/OnTop.h"

using tintwick::ClearOnTop;
using tintwick::SetOnTop;

namespace {

constexpr int kTimeoutMs = 5000;

// The window manager's view of the always-on-top state.
class XProbe : public tintwick::test::XProbe {
  public:
    bool hasAbove(WId window) {
        const auto states =
            cardinals(static_cast<xcb_window_t>(window), "_NET_WM_STATE", XCB_ATOM_ATOM);
        return std::count(states.begin(), states.end(), atom("_NET_WM_STATE_ABOVE")) > 0;
    }

    // ICCCM WM_STATE: 0 withdrawn (or not managed yet), 1 normal, 3 iconic.
    std::uint32_t wmState(WId window) {
        const auto state =
            cardinals(static_cast<xcb_window_t>(window), "WM_STATE", atom("WM_STATE"));
        return state.empty() ? 0 : state[0];
    }
    bool isManaged(WId window) { return wmState(window) == 1; }

    std::vector<std::uint32_t> stacking() {
        return cardinals(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    }

    // _NET_CLIENT_LIST_STACKING runs from bottom to top.
    bool isAbove(WId upper, WId lower) {
        const auto list = stacking();
        const auto u = std::find(list.begin(), list.end(), upper);
        const auto l = std::find(list.begin(), list.end(), lower);
        return u != list.end() && l != list.end() && u > l;
    }

    xcb_window_t activeWindow() {
        const auto active = cardinals(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? xcb_window_t{XCB_WINDOW_NONE} : active[0];
    }

    // Activates the way a pager or task bar does, which the window manager
    // honours without focus-stealing checks; activation also raises.
    void activate(WId window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    // The client area in root coordinates, as the X server has it.
    QRect geometry(WId window) {
        const auto id = static_cast<xcb_window_t>(window);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr),
            &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, id, m_root, 0, 0), nullptr),
            &std::free);
        if (!size || !place) {
            return {};
        }
        return {place->dst_x, place->dst_y, size->width, size->height};
    }
};

}  // namespace

class OnTopX11Test : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void setBeforeFirstShowThenClearAndSetAgain();
    void setOnMappedWindow();
    void handlesThatNameNoWindowAreIgnored();

  private:
    std::unique_ptr<QWidget> makeWindow(const char* title, QPoint place);
    bool showAndWaitManaged(QWidget& window);
    // Activates `first`, then `second`, so the window manager really raises
    // `second` even if it was active before.
    bool activateInTurn(QWidget& first, QWidget& second);

    std::unique_ptr<XProbe> m_x;
    std::unique_ptr<QWidget> m_subject;
    std::unique_ptr<QWidget> m_other;
};

void OnTopX11Test::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs the xcb platform (run through scripts/with-x11)");
    }
    m_x = std::make_unique<XProbe>();
    QVERIFY(m_x->ok());
    QVERIFY2(m_x->hasWindowManager(), "no EWMH window manager running");
}

void OnTopX11Test::init() {
    m_subject = makeWindow("subject", {100, 100});
    m_other = makeWindow("other", {150, 150});
}

void OnTopX11Test::cleanup() {
    m_subject.reset();
    m_other.reset();
}

std::unique_ptr<QWidget> OnTopX11Test::makeWindow(const char* title, QPoint place) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QString::fromLatin1(title));
    window->setGeometry(QRect(place, QSize(240, 120)));
    return window;
}

bool OnTopX11Test::showAndWaitManaged(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window, kTimeoutMs) &&
           QTest::qWaitFor([&] { return m_x->isManaged(window.winId()); }, kTimeoutMs);
}

bool OnTopX11Test::activateInTurn(QWidget& first, QWidget& second) {
    for (QWidget* window : {&first, &second}) {
        m_x->activate(window->winId());
        if (!QTest::qWaitFor([&] { return m_x->activeWindow() == window->winId(); }, kTimeoutMs)) {
            return false;
        }
    }
    return true;
}

void OnTopX11Test::setBeforeFirstShowThenClearAndSetAgain() {
    const WId subject = m_subject->winId();
    SetOnTop(subject);
    // Not mapped yet: the request waits in the window's own state property.
    // The probe asks over a connection of its own, which the X server may
    // serve before the toolkit's, so the edit may take a moment to show.
    QTRY_VERIFY_WITH_TIMEOUT(m_x->hasAbove(subject), kTimeoutMs);

    QVERIFY(showAndWaitManaged(*m_subject));
    QVERIFY(showAndWaitManaged(*m_other));
    // Showing the window must not have dropped the state.
    QTRY_VERIFY_WITH_TIMEOUT(m_x->hasAbove(subject), kTimeoutMs);
    const QRect placed = m_x->geometry(subject);
    QVERIFY(placed.isValid());

    QVERIFY(activateInTurn(*m_subject, *m_other));
    QVERIFY(m_x->isAbove(subject, m_other->winId()));

    ClearOnTop(subject);
    QTRY_VERIFY_WITH_TIMEOUT(!m_x->hasAbove(subject), kTimeoutMs);
    QVERIFY(activateInTurn(*m_subject, *m_other));
    QVERIFY(m_x->isAbove(m_other->winId(), subject));
    QCOMPARE(m_x->geometry(subject), placed);

    // A second clear leaves it ordinary.
    ClearOnTop(subject);
    QVERIFY(activateInTurn(*m_subject, *m_other));
    QVERIFY(!m_x->hasAbove(subject));
    QVERIFY(m_x->isAbove(m_other->winId(), subject));

    SetOnTop(subject);
    QTRY_VERIFY_WITH_TIMEOUT(m_x->hasAbove(subject), kTimeoutMs);
    // Back in the band at once, without being activated first.
    QTRY_VERIFY_WITH_TIMEOUT(m_x->isAbove(subject, m_other->winId()), kTimeoutMs);
    QVERIFY(activateInTurn(*m_subject, *m_other));
    QVERIFY(m_x->isAbove(subject, m_other->winId()));
    QCOMPARE(m_x->geometry(subject), placed);
}

void OnTopX11Test::setOnMappedWindow() {
    QVERIFY(showAndWaitManaged(*m_subject));
    QVERIFY(showAndWaitManaged(*m_other));
    const WId subject = m_subject->winId();
    QVERIFY(!m_x->hasAbove(subject));
    const QRect placed = m_x->geometry(subject);

    SetOnTop(subject);
    QTRY_VERIFY_WITH_TIMEOUT(m_x->hasAbove(subject), kTimeoutMs);
    QVERIFY(activateInTurn(*m_subject, *m_other));
    QVERIFY(m_x->isAbove(subject, m_other->winId()));
    QCOMPARE(m_x->geometry(subject), placed);
    QCOMPARE(m_subject->geometry().size(), QSize(240, 120));

    // Minimized and restored, it is still in the band.
    m_subject->showMinimized();
    QTRY_COMPARE_WITH_TIMEOUT(m_x->wmState(subject), 3u, kTimeoutMs);
    m_subject->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(m_x->isManaged(subject), kTimeoutMs);
    QVERIFY(activateInTurn(*m_subject, *m_other));
    QVERIFY(m_x->hasAbove(subject));
    QVERIFY(m_x->isAbove(subject, m_other->winId()));
}

void OnTopX11Test::handlesThatNameNoWindowAreIgnored() {
    const WId subject = m_subject->winId();
    SetOnTop(subject);
    QVERIFY(showAndWaitManaged(*m_subject));
    QVERIFY(showAndWaitManaged(*m_other));
    QTRY_VERIFY_WITH_TIMEOUT(m_x->hasAbove(subject), kTimeoutMs);

    ClearOnTop(0);
    SetOnTop(0);
    ClearOnTop(0x7fffff00u);              // no such window
    ClearOnTop(std::uintptr_t{1} << 40);  // not even an X window id

    // The window manager handles requests in order: once a later request has
    // taken effect, any effect of the ones above would have too.
    SetOnTop(m_other->winId());
    QTRY_VERIFY_WITH_TIMEOUT(m_x->hasAbove(m_other->winId()), kTimeoutMs);
    QVERIFY(m_x->hasAbove(subject));
}

QTEST_MAIN(OnTopX11Test)
#include "OnTopX11Test.moc"
