#pragma once

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scenarios.h"
#include "automation/HostIdentifiers.h"
#include "bus/protocol/BusMessage.h"
#include "bus/protocol/BusNames.h"

namespace tintwick::test {

inline QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// One argument of Invoke as a raw Qt call sends it: (b byReference, v value).
struct BusArgument {
    bool byReference = false;
    QDBusVariant value;
};
using BusArgumentList = QList<BusArgument>;

inline QDBusArgument& operator<<(QDBusArgument& out, const BusArgument& argument) {
    out.beginStructure();
    out << argument.byReference << argument.value;
    out.endStructure();
    return out;
}

inline const QDBusArgument& operator>>(const QDBusArgument& in, BusArgument& argument) {
    in.beginStructure();
    in >> argument.byReference >> argument.value;
    in.endStructure();
    return in;
}

inline bool NameOwned(const QDBusConnection& bus, const QString& name) {
    return bus.interface()->isServiceRegistered(name).value();
}

inline bool NameOwned(const QDBusConnection& bus, const Guid& classId) {
    return NameOwned(bus, QString::fromStdString(BusServiceName(classId)));
}

// Waits until nobody owns either class name: a host that was just killed
// leaves the bus a moment after its process has ended.
inline bool WaitForNamesFree(int ms = 5000) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDeadlineTimer deadline(ms);
    while (NameOwned(bus, kApplicationClass) || NameOwned(bus, kColorClass) ||
           NameOwned(bus, QLatin1String(kTestHostName))) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

// Sets or clears an environment variable for the life of the guard.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The test host program in its own process.
class TestHostProcess {
  public:
    TestHostProcess() = default;
    TestHostProcess(const TestHostProcess&) = delete;
    TestHostProcess& operator=(const TestHostProcess&) = delete;
    ~TestHostProcess() { stop(); }

    // Starts the host and waits until it owns its names.
    bool start(const QStringList& arguments, const char* program = TINTWICK_BUS_TEST_HOST) {
        if (!WaitForNamesFree()) {
            return false;
        }
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(QString::fromLocal8Bit(program), arguments);
        if (!process_->waitForStarted(5000)) {
            return false;
        }
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (process_->canReadLine()) {
                const QByteArray line = process_->readLine().trimmed();
                if (line == "READY") {
                    return true;
                }
                continue;
            }
            if (process_->state() != QProcess::Running) {
                return false;
            }
            process_->waitForReadyRead(100);
        }
        return false;
    }

    void stop() {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(5000);
        }
        process_.reset();
        WaitForNamesFree();
    }

    bool running() const { return process_ && process_->state() == QProcess::Running; }

    // Waits for the host to end by itself.
    bool waitForExit(int ms = 5000) { return process_ && process_->waitForFinished(ms); }

    // The document a dying host printed, one line per shape.
    std::vector<std::string> lastState() {
        std::vector<std::string> lines;
        if (!process_) {
            return lines;
        }
        process_->waitForFinished(5000);
        const QList<QByteArray> all = process_->readAll().split('\n');
        bool inside = false;
        for (const QByteArray& line : all) {
            if (line == "STATE") {
                inside = true;
            } else if (line == "END") {
                break;
            } else if (inside && !line.isEmpty()) {
                lines.push_back(line.toStdString());
            }
        }
        return lines;
    }

  private:
    std::unique_ptr<QProcess> process_;
};

// Calls on the host by its application name, for checks only.
inline QDBusMessage CallHost(
    const QString& path, const QString& interface, const QString& member,
    const QVariantList& arguments = {}, const QDBusConnection& bus = QDBusConnection::sessionBus(),
    const QString& name = QString::fromStdString(BusServiceName(kApplicationClass))) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, path, interface, member);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, 5000);
}

// The host's document, one line per shape (see DescribeShapes).
inline std::vector<std::string> HostShapes() {
    const QDBusMessage reply =
        CallHost(QStringLiteral("/test"), QLatin1String(kTestHostName), QStringLiteral("Shapes"),
                 {}, QDBusConnection::sessionBus(), QLatin1String(kTestHostName));
    std::vector<std::string> lines;
    for (const QString& line :
         reply.arguments().value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

struct HostCounts {
    std::int64_t live = -1;      // automation objects alive in the host
    std::int64_t exported = -1;  // handed out to clients, not released
};

inline HostCounts HostDiagnostics() {
    const QDBusMessage reply =
        CallHost(QString::fromStdString(BusClassPath(kApplicationClass)),
                 QLatin1String(bus::kFactoryInterface), QStringLiteral("Diagnostics"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        return {};
    }
    return {reply.arguments()[0].toLongLong(), reply.arguments()[1].toLongLong()};
}

// The host's counts once they are `live` and `exported`, or as they stand
// after five seconds. Releases travel without a reply, on the connection
// the objects came over, so the host may count them a moment after the
// client has sent them.
inline HostCounts HostDiagnosticsOnceAt(std::int64_t live, std::int64_t exported) {
    QDeadlineTimer deadline(5000);
    HostCounts counts = HostDiagnostics();
    while ((counts.live != live || counts.exported != exported) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
        counts = HostDiagnostics();
    }
    return counts;
}

}  // namespace tintwick::test

Q_DECLARE_METATYPE(tintwick::test::BusArgument)
