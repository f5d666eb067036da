#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <cstring>

#include "BusTestSupport.h"
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
#include "TestOffice.h"
#endif

// Both host programs stopped the ways a user or a script stops them: kill,
// Ctrl+C, a closed terminal. Each must leave as after a normal end, without
// the socket file of its direct connection, and at once.
class HostSignalTest : public QObject {
    Q_OBJECT

  private:
    // The host's sockets, in the runtime folder the host is given.
    static QStringList sockets(const QTemporaryDir& runtime) {
        return QDir(runtime.filePath("tintwick")).entryList(QDir::System | QDir::Files);
    }

    static void startHost(QProcess& host, const QString& program, const QStringList& arguments,
                          const QTemporaryDir& runtime) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        // Whatever the test was started with, the host starts with the
        // signals' defaults, as from a terminal.
        host.setChildProcessModifier([] {
            for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
                signal(s, SIG_DFL);
            }
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        host.start(program, arguments);
    }

    // A client that connects to the host's socket and says nothing: it
    // must not hold the host up when it is asked to end.
    static int connectSilently(const QString& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), name.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run under scripts/with-dbus");
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc",
               0);
#endif
    }
    void cleanupTestCase() {
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
        tintwick::test::TestOffice::instance().stop();
#endif
    }

    void aSignalEndsTheHostWithoutItsSocket_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("silentClient");
        const QList<QPair<QString, QString>> programs = {
            {"drawing host", DRAWHOST_EXECUTABLE},
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
            {"bridge", TINTWICK_LIBREOFFICE_BRIDGE},
#endif
        };
        for (const auto& [name, program] : programs) {
            QTest::addRow("%s, SIGTERM", qPrintable(name)) << program << SIGTERM << false;
            QTest::addRow("%s, SIGINT", qPrintable(name)) << program << SIGINT << false;
            QTest::addRow("%s, SIGHUP", qPrintable(name)) << program << SIGHUP << false;
            QTest::addRow("%s, SIGTERM, a client connected that never speaks", qPrintable(name))
                << program << SIGTERM << true;
        }
    }
    void aSignalEndsTheHostWithoutItsSocket() {
        QFETCH(QString, program);
        QFETCH(int, signal);
        QFETCH(bool, silentClient);
        QVERIFY(tintwick::test::WaitForNamesFree());
        QStringList arguments;
#ifdef TINTWICK_LIBREOFFICE_BRIDGE
        if (program == TINTWICK_LIBREOFFICE_BRIDGE) {
            QVERIFY(tintwick::test::TestOffice::instance().start());
            arguments = {"--pipe",
                         QString::fromStdString(tintwick::test::TestOffice::instance().pipeName())};
        }
#endif
        QTemporaryDir runtime;
        QProcess host;
        startHost(host, program, arguments, runtime);
        QVERIFY(host.waitForStarted(5000));
        // The socket comes with the names, once the host serves.
        QTRY_VERIFY_WITH_TIMEOUT(
            tintwick::test::NameOwned(QDBusConnection::sessionBus(), tintwick::kColorClass), 60000);
        QCOMPARE(sockets(runtime).size(), 1);
        int client = -1;
        if (silentClient) {
            client = connectSilently(runtime.filePath("tintwick/" + sockets(runtime).value(0)));
            QVERIFY(client >= 0);
            QTest::qWait(100);  // taken by the host
        }

        QCOMPARE(kill(pid_t(host.processId()), signal), 0);
        const bool ended = host.waitForFinished(5000);
        if (client >= 0) {
            close(client);
        }
        QVERIFY(ended);
        QCOMPARE(sockets(runtime), QStringList());
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 128 + signal);
    }
};

QTEST_GUILESS_MAIN(HostSignalTest)
#include "HostSignalTest.moc"
