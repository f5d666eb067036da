/*
 * Runs the drawing host program as a separate process and exchanges colours with it over the
 * session bus. The host is started once with a scene of one selected shape and serves both tests
 * until cleanup kills it. The first test reads and changes that shape's fill through an exchange
 * and a fake editor; the second shows that another host on the same bus gives up while the first
 * keeps running.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "FakeExchangeEditor.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"

using namespace tintwick;

// The built program on a private session bus, reached as Tintwick reaches
// it: the document it opened is the one the exchange reads and writes.
class DrawHostBusTest : public QObject {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order, so the process object goes before the directory that
    // holds its scene file.
    QTemporaryDir dir;
    QProcess host;

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run under scripts/with-dbus");
        QFile scene(dir.filePath("scene.json"));
        QVERIFY(scene.open(QIODevice::WriteOnly));
        scene.write(R"({"shapes": [
            {"kind": "rectangle", "name": "Orange",
             "bounds": {"left": 10, "top": 10, "width": 50, "height": 50},
             "fill": {"kind": 1, "color": {"model": 2, "components": [0, 60, 100, 0]}}}],
          "selection": ["Orange"]})");
        scene.close();
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(DRAWHOST_EXECUTABLE, {"--scene", scene.fileName()});
        QVERIFY(host.waitForStarted(20000));
    }
    void cleanupTestCase() {
        // The wait lets the process end before its QProcess object is destroyed.
        host.kill();
        host.waitForFinished(20000);
    }

    void exchangeReachesTheOpenedDocument() {
        BusClassFactory factory;
        test::FakeExchangeEditor editor;
        ColorExchange exchange(factory, editor);
        // The host takes its names once it has started.
        QTRY_VERIFY_WITH_TIMEOUT(exchange.ExchangeColor(kFill, kGet).ok(), 20000);
        // The CMYK fill 0, 60, 100, 0 comes back as RGB: 255 * (1 - 0.6) = 102 for green, and full
        // yellow leaves blue at 0.
        QCOMPARE(editor.view.components, (std::array<std::u16string, 3>{u"255", u"102", u"0"}));

        editor.view.components = {u"0", u"0", u"255"};
        QVERIFY(exchange.ExchangeColor(kFill, kSet).ok());
        // Overwriting the view makes sure that the values compared below come from the host and
        // are not left over from the set.
        editor.view.components = {u"9", u"9", u"9"};
        QVERIFY(exchange.ExchangeColor(kFill, kGet).ok());
        QCOMPARE(editor.view.components, (std::array<std::u16string, 3>{u"0", u"0", u"255"}));
    }

    void aSecondHostOnTheSameBusEndsWithOneLine() {
        QProcess second;
        second.start(DRAWHOST_EXECUTABLE, {"--scene", dir.filePath("scene.json")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 1);
        // Only lines with the program's own prefix are counted, so other output on the error
        // channel does not disturb the check.
        QStringList lines;
        for (const QByteArray& line : second.readAllStandardError().split('\n'))
            if (line.startsWith("tintwick-drawhost: "))
                lines << QString::fromUtf8(line);
        QCOMPARE(lines.size(), 1);
        QVERIFY(host.state() == QProcess::Running);  // the first one serves on
    }
};

QTEST_GUILESS_MAIN(DrawHostBusTest)
#include "DrawHostBusTest.moc"
