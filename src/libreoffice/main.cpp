#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <com/sun/star/frame/XComponentLoader.hpp>

#include "automation/HostIdentifiers.h"
#include "bus/protocol/BusNames.h"
#include "bus/server/BusHostServer.h"
#include "bus/server/TerminationSignals.h"
#include "libreoffice/BridgeOptions.h"
#include "libreoffice/BridgeStartLock.h"
#include "libreoffice/OfficeClassFactory.h"
#include "libreoffice/OfficeConnection.h"
#include "libreoffice/OfficeText.h"
#include "messagetext/MessageText.h"

namespace {

// A first start of LibreOffice with a new profile takes a while.
constexpr std::chrono::seconds kOfficeStartTimeout{90};

int Fail(const QString& message, int code) {
    std::fprintf(stderr, "tintwick-libreoffice: %s\n", qPrintable(tintwick::OneLine(message)));
    return code;
}

QString FileUrl(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// The profile LibreOffice uses unless told otherwise.
QString DefaultProfile() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/libreoffice/4");
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const tintwick::BridgeOptions options = tintwick::ParseBridgeOptions(arguments);
    if (options.help) {
        std::fputs(qPrintable(tintwick::BridgeUsage()), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        return Fail(options.error, 2);
    }
    if (options.file && !QFileInfo(*options.file).isFile()) {
        return Fail(tintwick::QuotedText(*options.file) + QStringLiteral(": no such file"), 1);
    }
    // The UNO runtime finds its types and services through this file.
    setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);

    int toolkitArgc = 1;
    static char programName[] = "tintwick-libreoffice";
    char* toolkitArgv[] = {programName, nullptr};
    QCoreApplication app(toolkitArgc, toolkitArgv);

    auto office = std::make_shared<tintwick::OfficeConnection>(
        options.pipe ? options.pipe->toStdString() : tintwick::DefaultPipeName());

    // A second bridge ends before it starts an office; the names themselves
    // are taken once LibreOffice answers, so that whoever waits for them
    // finds LibreOffice there. The lock makes the look at the names and
    // their taking one step for bridges started at once.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return Fail(
            QStringLiteral("not connected to the session bus: ") + bus.lastError().message(), 1);
    }
    tintwick::BridgeStartLock starting;
    QString lockError;
    if (!starting.acquire(office->pipeName(), kOfficeStartTimeout + std::chrono::seconds(10),
                          &lockError)) {
        return Fail(lockError, 1);
    }
    for (const tintwick::Guid& classId : {tintwick::kApplicationClass, tintwick::kColorClass}) {
        const QString name = QString::fromStdString(tintwick::BusServiceName(classId));
        if (bus.interface()->isServiceRegistered(name).value()) {
            return Fail(
                QStringLiteral("the name %1 is already owned by another program.").arg(name), 1);
        }
    }

    std::u16string reason;
    auto reached = office->tryConnect(&reason);
    // An office of the profile runs, started from the desktop's menu say,
    // whose extension has not opened the pipe yet: a start of another would
    // only hand it a new drawing.
    // Without the extension in it, it never opens the pipe: that is said at once.
    const QString profile =
        QFileInfo(options.profile ? *options.profile : DefaultProfile()).absoluteFilePath();
    const std::string profileUrl = FileUrl(profile).toStdString();
    if (reached == tintwick::OfficeConnection::Outcome::NotRunning) {
        if (const auto since = tintwick::OfficeRunningSince(profileUrl)) {
            const bool extension = tintwick::ExtensionRegistered(profile.toStdString());
            reached = office->awaitStartingOffice(
                profileUrl, extension ? *since + kOfficeStartTimeout : *since, &reason);
        }
    }
    if (reached == tintwick::OfficeConnection::Outcome::Connected) {
        if (options.file) {
            try {
                css::uno::Reference<css::frame::XComponentLoader>(office->desktop(),
                                                                  css::uno::UNO_QUERY_THROW)
                    ->loadComponentFromURL(
                        tintwick::UnoText(FileUrl(*options.file).toStdU16String()), "_default", 0,
                        {});
            } catch (const css::uno::Exception& e) {
                return Fail(QStringLiteral("LibreOffice could not open ") +
                                tintwick::QuotedText(*options.file) + QStringLiteral(": ") +
                                QString::fromStdU16String(tintwick::Utf16(e.Message)),
                            1);
            }
        }
    } else if (reached != tintwick::OfficeConnection::Outcome::NotRunning) {
        return Fail(QString::fromStdU16String(reason), 1);
    } else {
        std::vector<std::string> officeArguments;
        if (options.profile) {
            officeArguments.push_back("-env:UserInstallation=" +
                                      FileUrl(*options.profile).toStdString());
        }
        officeArguments.push_back(options.file ? FileUrl(*options.file).toStdString() : "--draw");
        if (!office->startOffice(officeArguments, kOfficeStartTimeout, &reason)) {
            return Fail(QString::fromStdU16String(reason), 1);
        }
    }
    tintwick::QuitOnTerminationSignals(app);
    tintwick::BusHostServer server(std::make_shared<tintwick::OfficeClassFactory>(office),
                                   [office] { return office->liveObjects(); });
    QString error;
    if (!server.start(&error)) {
        return Fail(error, 1);
    }
    starting.release();
    return app.exec();
}
