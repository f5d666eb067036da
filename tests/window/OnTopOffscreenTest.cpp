/*
 * Drives the always-on-top calls with a real widget handle and with 0, then checks that the widget
 * kept its geometry and stayed visible.
 */
#include <QTest>
#include <QWidget>

#include "form/OnTop.h"

class OnTopOffscreenTest : public QObject {
    Q_OBJECT

  private slots:
    // No X connection here: the calls return without touching the window.
    void callsAreHarmless() {
        QWidget window;
        window.setGeometry(100, 100, 200, 100);
        // winId() creates the native window if needed, so a valid handle exists even before
        // show().
        tintwick::SetOnTop(window.winId());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tintwick::ClearOnTop(window.winId());
        tintwick::SetOnTop(window.winId());
        tintwick::SetOnTop(0);
        tintwick::ClearOnTop(0);
        QCOMPARE(window.geometry(), QRect(100, 100, 200, 100));
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(OnTopOffscreenTest)
#include "OnTopOffscreenTest.moc"
