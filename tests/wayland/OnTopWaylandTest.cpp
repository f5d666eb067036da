#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <memory>

#include "WidgetChild.h"
#include "form/OnTop.h"
#include "startup/Startup.h"
#include "window/MainWindow.h"

using tintwick::qt::MainWindow;

// The window on the toolkit's Wayland platform, under a real compositor.
class OnTopWaylandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> form;

    QAction* onTopItem() { return tintwick::test::Child<QAction>(form.get(), "onTopItem"); }
    QMenu* menu() { return tintwick::test::Child<QMenu>(form.get(), "optionsMenu"); }
    QLabel* swatch() { return tintwick::test::Child<QLabel>(form.get(), "swatch"); }

    // The item says why it does nothing, and shows no check mark.
    void verifyItemSaysItIsUnavailable() {
        QVERIFY(!onTopItem()->isEnabled());
        QVERIFY(!onTopItem()->isChecked());
        QCOMPARE(onTopItem()->toolTip(),
                 QStringLiteral("Wayland does not let programs keep a window above the others."));
        QVERIFY(menu()->toolTipsVisible());
    }

  private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }
    void cleanup() { form.reset(); }

    // /ontop is accepted with either value, any number of times, and has
    // no effect: the window is shown and the item still says why.
    void commandLineIsAcceptedWithoutEffect_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("none") << QString();
        QTest::newRow("off") << QStringLiteral("/ontop=0");
        QTest::newRow("on") << QStringLiteral("/ontop=1");
        QTest::newRow("off twice") << QStringLiteral("/ontop=0 /ontop=0");
        QTest::newRow("with layout") << QStringLiteral("/layout=2 /ontop=0 /ontop=1");
    }
    void commandLineIsAcceptedWithoutEffect() {
        QFETCH(QString, commandLine);
        form = std::make_unique<MainWindow>();
        QVERIFY(tintwick::RunLoad(*form, u"Tintwick", commandLine.toStdU16String(), u"tintwick"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        verifyItemSaysItIsUnavailable();
    }

    // Opened with the right button, the menu shows the item disabled; a
    // click on it changes nothing and the layouts still work.
    void menuItemIsDisabledWithItsReason() {
        form = std::make_unique<MainWindow>();
        QVERIFY(tintwick::RunLoad(*form, u"Tintwick", u"", u"tintwick"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseClick(swatch(), Qt::RightButton, {}, QPoint(20, 20));
        QTRY_VERIFY(menu()->isVisible());
        verifyItemSaysItIsUnavailable();

        const QRect item = menu()->actionGeometry(onTopItem());
        QTest::mouseClick(menu(), Qt::LeftButton, {}, item.center());
        verifyItemSaysItIsUnavailable();

        // The first enabled item below it is a layout.
        QTest::keyClick(menu(), Qt::Key_Down);
        QTest::keyClick(menu(), Qt::Key_Down);
        QTest::keyClick(menu(), Qt::Key_Return);
        QTRY_VERIFY(!menu()->isVisible());
        QVERIFY(tintwick::test::Child<QAction>(form.get(), "layoutItem2")->isChecked());
        verifyItemSaysItIsUnavailable();
    }
};

QTEST_MAIN(OnTopWaylandTest)
#include "OnTopWaylandTest.moc"
