// A drawing host for the bus tests and the benchmark: the stand-in host with
// one scenario document, served on the session bus, with fault knobs.
//
//   bus_test_host [--scenario NAME] [--die-at-call K] [--die-on MEMBER:N]
//                 [--hang-on MEMBER:N] [--direct yes|no|abstract]
//                 [--allow-uid UID]
//
// Calls are counted without Release, Ping and Diagnostics; MEMBER is the
// operation's name (for a by-name call, the member invoked). Dying prints the
// document as it stands between "STATE" and "END" on stdout and leaves at once
// without answering. --direct says whether a direct connection is offered
// (yes by default; abstract: in the abstract namespace); --allow-uid lets
// only that user connect directly. The document can be read over the bus
// at /test on the name org.tintwick.TestHost. Prints "READY" once all names
// are owned.
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "Scenarios.h"
#include "bus/server/BusHostServer.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"

namespace {

struct Knob {
    QString member;
    int at = 0;
    int seen = 0;
};

// The test-only view of the host: its document, read over the bus.
class TestControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tintwick.TestHost")

  public:
    explicit TestControl(std::shared_ptr<tintwick::DrawingHost> host) : host_(std::move(host)) {}
    const tintwick::BusHostServer* server = nullptr;

  public Q_SLOTS:
    QString Shapes() { return QString::fromStdString(tintwick::test::DescribeShapes(*host_)); }
    // Direct clients turned away for running as another user.
    int Refused() { return server ? server->refusedClientCount() : -1; }

  private:
    std::shared_ptr<tintwick::DrawingHost> host_;
};

class FaultyServer : public tintwick::BusHostServer {
  public:
    FaultyServer(std::shared_ptr<tintwick::DrawingHost> host, tintwick::BusServerOptions options)
        : BusHostServer(
              std::make_shared<tintwick::StandInClassFactory>(host),
              [host] { return std::int64_t(host->liveObjectCount()); }, options),
          host_(std::move(host)) {}

    int dieAtCall = 0;
    Knob dieOn;
    Knob hangOn;

  protected:
    void aboutToHandle(std::string_view member, std::string_view invoked) override {
        if (member == "Release" || member == "Ping" || member == "Diagnostics" ||
            member == "DirectAddress") {
            return;
        }
        ++calls_;
        const std::string_view operation = member == "Invoke" ? invoked : member;
        if (dieAtCall > 0 && calls_ == dieAtCall) {
            die();
        }
        if (matches(dieOn, operation)) {
            die();
        }
        if (matches(hangOn, operation)) {
            std::this_thread::sleep_for(std::chrono::seconds(60));
        }
    }

  private:
    static bool matches(Knob& knob, std::string_view operation) {
        return knob.at > 0 && operation == knob.member.toStdString() && ++knob.seen == knob.at;
    }

    void die() {
        const std::string state = tintwick::test::DescribeShapes(*host_);
        std::fputs("STATE\n", stdout);
        std::fputs(state.c_str(), stdout);
        std::fputs("END\n", stdout);
        std::fflush(stdout);
        _exit(3);
    }

    std::shared_ptr<tintwick::DrawingHost> host_;
    int calls_ = 0;
};

Knob ParseKnob(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    Knob knob;
    knob.member = text.left(colon);
    knob.at = text.mid(colon + 1).toInt();
    return knob;
}

}  // namespace

int main(int argc, char** argv) {
    // Never outlive the test that started us.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    auto host = std::make_shared<tintwick::DrawingHost>();
    QString scenario = QStringLiteral("one");
    int dieAtCall = 0;
    Knob dieOn;
    Knob hangOn;
    tintwick::BusServerOptions options;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == QLatin1String("--scenario")) {
            scenario = value;
        } else if (option == QLatin1String("--die-at-call")) {
            dieAtCall = value.toInt();
        } else if (option == QLatin1String("--die-on")) {
            dieOn = ParseKnob(value);
        } else if (option == QLatin1String("--hang-on")) {
            hangOn = ParseKnob(value);
        } else if (option == QLatin1String("--direct")) {
            options.offerDirect = value != QLatin1String("no");
            options.abstractSocket = value == QLatin1String("abstract");
        } else if (option == QLatin1String("--allow-uid")) {
            options.allowedUser = uid_t(value.toUInt());
        } else {
            std::fprintf(stderr, "bus_test_host: unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    if (!tintwick::test::BuildScenario(*host, scenario.toStdString())) {
        std::fprintf(stderr, "bus_test_host: unknown scenario %s\n", qPrintable(scenario));
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    TestControl control(host);
    if (!bus.registerObject(QStringLiteral("/test"), &control, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QLatin1String(tintwick::test::kTestHostName))) {
        std::fprintf(stderr, "bus_test_host: cannot offer the test view\n");
        return 2;
    }
    FaultyServer server(host, options);
    control.server = &server;
    server.dieAtCall = dieAtCall;
    server.dieOn = dieOn;
    server.hangOn = hangOn;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "bus_test_host: %s\n", qPrintable(error));
        return 2;
    }
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

#include "TestHost.moc"
