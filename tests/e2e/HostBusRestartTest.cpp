#include <signal.h>
#include <sys/prctl.h>
#include <systemd/sd-bus.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "FakeExchangeEditor.h"
#include "automation/HostIdentifiers.h"
#include "bus/client/BusClassFactory.h"
#include "bus/protocol/BusDirectSocket.h"
#include "bus/protocol/BusNames.h"
#include "exchange/ColorExchange.h"
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
#include "TestOffice.h"
#endif

using namespace tintwick;

// The host programs outlive their session bus: a bus that is killed and
// started again at the same address finds the host there again, under its
// names, as a desktop session's bus restarting would.
class HostBusRestartTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir;
    QString address;
    QProcess host;
    std::unique_ptr<QProcess> bus;
    // A client of the bus that holds an object of the host's.
    sd_bus* holder = nullptr;

    // A raw call on the host's application class over the bus; the reply,
    // null when the call failed.
    static sd_bus_message* callClass(sd_bus* on, const char* member, const char* id = nullptr) {
        sd_bus_message* reply = nullptr;
        sd_bus_error error{};
        const std::string name = BusServiceName(kApplicationClass);
        const std::string path = BusClassPath(kApplicationClass);
        const int r =
            id ? sd_bus_call_method(on, name.c_str(), path.c_str(), bus::kFactoryInterface, member,
                                    &error, &reply, "s", id)
               : sd_bus_call_method(on, name.c_str(), path.c_str(), bus::kFactoryInterface, member,
                                    &error, &reply, "");
        sd_bus_error_free(&error);
        return r >= 0 ? reply : nullptr;
    }

    bool holdAnObject() {
        sd_bus_flush_close_unref(holder);
        holder = nullptr;
        const std::string id =
            QString::fromStdU16String(GuidText(kApplicationInterface)).toStdString();
        if (sd_bus_open_user(&holder) < 0) {
            return false;
        }
        sd_bus_message* reply = callClass(holder, "CreateInstance", id.c_str());
        sd_bus_message_unref(reply);
        return reply != nullptr;
    }

    // The objects the host has handed out and not seen released; -1 when
    // it does not answer.
    static std::int64_t exportedObjects() {
        sd_bus* on = nullptr;
        if (sd_bus_open_user(&on) < 0) {
            return -1;
        }
        std::int64_t live = -1;
        std::int64_t exported = -1;
        sd_bus_message* reply = callClass(on, "Diagnostics");
        if (reply && sd_bus_message_read(reply, "xx", &live, &exported) < 0) {
            exported = -1;
        }
        sd_bus_message_unref(reply);
        sd_bus_flush_close_unref(on);
        return exported;
    }

    // A bus of the test's own at `address`; ready once it printed the
    // address (with the bus's id after it).
    bool startBus() {
        bus = std::make_unique<QProcess>();
        bus->setProcessChannelMode(QProcess::SeparateChannels);
        bus->setStandardErrorFile(QProcess::nullDevice());
        bus->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        bus->start("dbus-daemon",
                   {"--session", "--nofork", "--print-address=1", "--address=" + address});
        return bus->waitForStarted(5000) && bus->waitForReadyRead(10000) &&
               bus->readLine().startsWith((address + ",").toUtf8());
    }

    void restartBus(int absentMs = 0) {
        bus->kill();
        QVERIFY(bus->waitForFinished(5000));
        QTest::qWait(absentMs);
        QVERIFY(startBus());
    }

    // A Ping on the host's direct connection, answered within three
    // seconds; no bus is needed for it. Nothing here waits longer, not even
    // for the host's side of the handshake.
    bool directPing() const {
        const QStringList sockets =
            QDir(dir.filePath("tintwick")).entryList({"host-*"}, QDir::System);
        const std::optional<DirectEndpoint> endpoint =
            MakeDirectEndpoint(dir.filePath("tintwick/" + sockets.value(0)).toStdString(), false);
        const int fd = endpoint ? ConnectDirect(*endpoint, 3000) : -1;
        sd_bus* direct = nullptr;
        if (fd < 0 || sd_bus_new(&direct) < 0) {
            return false;
        }
        sd_bus_message* call = nullptr;
        bool answered = false;
        const auto caught = [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
            *static_cast<bool*>(userdata) = !sd_bus_message_is_method_error(reply, nullptr);
            return 0;
        };
        const std::string path = BusClassPath(kApplicationClass);
        bool sent = sd_bus_set_fd(direct, fd, fd) >= 0 && sd_bus_start(direct) >= 0 &&
                    sd_bus_message_new_method_call(direct, &call, nullptr, path.c_str(),
                                                   bus::kFactoryInterface, "Ping") >= 0 &&
                    sd_bus_call_async(direct, nullptr, call, caught, &answered, 3'000'000) >= 0;
        QDeadlineTimer deadline(3000);
        while (sent && !answered && !deadline.hasExpired()) {
            const int r = sd_bus_process(direct, nullptr);
            sent = r >= 0;
            if (r == 0) {
                sd_bus_wait(direct, 50'000);
            }
        }
        sd_bus_message_unref(call);
        sd_bus_close_unref(direct);
        return answered;
    }

    // Get, Set and Get again, as Tintwick's buttons do, through a client
    // that finds the host by its name.
    static bool exchangeWorks(bool direct, const std::array<std::u16string, 3>& color) {
        BusClassFactory factory;
        factory.setDirectAllowed(direct);
        test::FakeExchangeEditor editor;
        ColorExchange exchange(factory, editor);
        editor.view.components = color;
        if (!exchange.ExchangeColor(kFill, kSet).ok()) {
            return false;
        }
        editor.view.components = {u"9", u"9", u"9"};
        return exchange.ExchangeColor(kFill, kGet).ok() && editor.view.components == color &&
               factory.lastDirect() == direct;
    }

  private slots:
    void initTestCase() {
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc",
               0);
#endif
        QVERIFY(dir.isValid());
        address = "unix:path=" + dir.filePath("bus");
        // This process's own client talks to that bus, never to the desktop's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QVERIFY(startBus());

        QFile scene(dir.filePath("scene.json"));
        QVERIFY(scene.open(QIODevice::WriteOnly));
        scene.write(R"({"shapes": [
            {"kind": "rectangle", "name": "Orange",
             "bounds": {"left": 10, "top": 10, "width": 50, "height": 50},
             "fill": {"kind": 1, "color": {"model": 5, "components": [255, 102, 0]}}}],
          "selection": ["Orange"]})");
        scene.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", dir.path());
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        host.start(DRAWHOST_EXECUTABLE, {"--scene", scene.fileName()});
        QVERIFY(host.waitForStarted(20000));
        QTRY_VERIFY_WITH_TIMEOUT(exchangeWorks(true, {u"0", u"0", u"255"}), 20000);
    }
    void cleanupTestCase() {
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
        tintwick::test::TestOffice::instance().stop();
#endif
        sd_bus_flush_close_unref(holder);
        host.kill();
        host.waitForFinished(20000);
        if (bus) {
            bus->kill();
            bus->waitForFinished(5000);
        }
    }

    void theHostTakesItsNamesAgainOnANewBus_data() {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<int>("absentMs");
        QTest::addRow("direct connection, bus back at once") << true << 0;
        QTest::addRow("over the bus, bus back at once") << false << 0;
        // Several attempts find no bus before it is there again.
        QTest::addRow("over the bus, bus away for a while") << false << 1500;
    }
    void theHostTakesItsNamesAgainOnANewBus() {
        QFETCH(bool, direct);
        QFETCH(int, absentMs);
        QVERIFY(holdAnObject());
        restartBus(absentMs);
        QTRY_VERIFY_WITH_TIMEOUT(exchangeWorks(direct, {u"12", u"34", u"56"}), 20000);
        QVERIFY(exchangeWorks(direct, {u"0", u"128", u"255"}));
        QCOMPARE(host.state(), QProcess::Running);
        // The holder left with the old bus: nothing of its is kept, and a
        // client that a new bus gives its unique name reaches none of it.
        QTRY_COMPARE(exportedObjects(), std::int64_t(0));
    }

    // A new bus that takes the host's connection and then does not answer
    // (stopped) holds up neither the host's loop nor its direct clients;
    // once the bus goes on, the names follow.
    void aBusThatHangsHoldsNothingUp() {
        restartBus();
        QCOMPARE(kill(pid_t(bus->processId()), SIGSTOP), 0);
        // The host tries the bus meanwhile, and finds it there.
        QTest::qWait(1500);
        const bool answered = directPing();
        QCOMPARE(kill(pid_t(bus->processId()), SIGCONT), 0);
        QVERIFY(answered);
        QTRY_VERIFY_WITH_TIMEOUT(exchangeWorks(false, {u"7", u"8", u"9"}), 20000);
    }

    // The same for the LibreOffice bridge, over a document with one shape
    // selected, once the drawing host has left the names to it.
    void theBridgeTakesItsNamesAgainOnANewBus() {
#ifndef TINTWICK_LIBREOFFICE_BRIDGE
        QSKIP("the bridge is not built");
#else
        host.kill();
        QVERIFY(host.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(exportedObjects(), std::int64_t(-1), 5000);
        test::TestOffice& office = test::TestOffice::instance();
        QVERIFY(office.start());
        const auto document = office.newDocument();
        test::Select(document, {test::AddShape(document, {})});

        QProcess bridge;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", dir.path());
        bridge.setProcessEnvironment(environment);
        bridge.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bridge.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        bridge.start(TINTWICK_LIBREOFFICE_BRIDGE,
                     {"--pipe", QString::fromStdString(office.pipeName())});
        QVERIFY(bridge.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(exchangeWorks(false, {u"1", u"2", u"3"}), 60000);

        restartBus();
        QTRY_VERIFY_WITH_TIMEOUT(exchangeWorks(false, {u"12", u"34", u"56"}), 20000);
        QVERIFY(exchangeWorks(true, {u"0", u"128", u"255"}));
        QCOMPARE(bridge.state(), QProcess::Running);
        bridge.kill();
        bridge.waitForFinished(5000);
#endif
    }
};

QTEST_GUILESS_MAIN(HostBusRestartTest)
#include "HostBusRestartTest.moc"
