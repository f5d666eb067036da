/*
 * Finds, starts and connects to a LibreOffice over its named pipe. tryConnect() opens the pipe,
 * builds a UNO bridge on it, fetches the remote context and desktop, and raises the generation
 * number once all of that has worked; drop() lets the connection go. awaitStartingOffice() and
 * startOffice() call it in a polling loop. The loss of a connection reaches ended() through a flag
 * shared with a listener on the bridge, through markLost(), or from the pipe itself, and the next
 * tryConnect() then builds a new one.
 */
#include "libreoffice/OfficeConnection.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdio>

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>

#include "libreoffice/OfficeText.h"
#include "officeextension/ExtensionNames.h"
#include "officeextension/PipeProbe.h"

namespace tintwick {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

// Told by the UNO bridge when the pipe closes: LibreOffice has ended or
// dropped the connection.
class LostListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
  public:
    explicit LostListener(std::shared_ptr<std::atomic<bool>> lost) : lost_(std::move(lost)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override { lost_->store(true); }

  private:
    std::shared_ptr<std::atomic<bool>> lost_;
};

// Whether a file that nobody listens on is someone else's: the reason the
// bridge cannot connect is then theirs, not a LibreOffice that is missing.
bool PipeIsForeign(const std::string& name) {
    const std::string path = OfficePipe::PathOf(name);
    struct stat info {};
    // lstat() looks at the file itself, so a symbolic link counts as foreign for not being a
    // socket; a path with no file is not foreign.
    if (lstat(path.c_str(), &info) != 0) {
        return false;
    }
    return !S_ISSOCK(info.st_mode) || info.st_uid != getuid();
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> OfficeRunningSince(
    const std::string& profileUrl) {
    // LibreOffice names that pipe by the MD5 of the profile's URL in UTF-16,
    // each byte in hexadecimal without leading zeros.
    const std::u16string url = Utf16(profileUrl);
    QByteArray bytes;
    for (const char16_t unit : url) {
        // Low byte first: the letter f, 0x66, becomes the bytes 66 00.
        bytes.append(char(unit & 0xFF)).append(char(unit >> 8));
    }
    std::string name = "SingleOfficeIPC_";
    for (const char byte : QCryptographicHash::hash(bytes, QCryptographicHash::Md5)) {
        char digits[3];
        // 0x0A becomes a, not 0a, so the name may have fewer than 32 digits. The cast to unsigned
        // char keeps a byte such as 0xC3 from printing as ffffffc3 where char is signed, which the
        // buffer could not hold.
        std::snprintf(digits, sizeof digits, "%x", unsigned(static_cast<unsigned char>(byte)));
        name += digits;
    }
    const std::string path = OfficePipePath(name);
    struct stat info {};
    // A socket file can outlast the office that made it, so its presence is not enough: something
    // must be listening. Its modification time then stands for the office's start.
    if (ProbePipe(path) != PipeState::Listening || lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(info.st_mtime);
}

bool ExtensionRegistered(const std::string& profileFolder) {
    // The lists of the office's registered components, one per kind of
    // installation, and the folder the shared ones are unpacked into.
    const QString registry = QStringLiteral(
        "/registry/com.sun.star.comp.deployment.component.PackageRegistryBackend/unorc");
    const QString profile = QString::fromStdString(profileFolder);
    const QStringList lists = {
        profile + QStringLiteral("/user/uno_packages/cache") + registry,
        profile + QStringLiteral("/user/extensions/shared") + registry,
        profile + QStringLiteral("/user/extensions/bundled") + registry,
        QStringLiteral("/usr/lib/libreoffice/share/uno_packages/cache") + registry,
    };
    // A list that is absent or cannot be opened is passed over; the others are searched as raw
    // bytes, without parsing them.
    for (const QString& list : lists) {
        QFile file(list);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("/tintwick.components")) {
            return true;
        }
    }
    const QDir bundled(QStringLiteral("/usr/lib/libreoffice/share/extensions"));
    for (const QString& folder : bundled.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFile::exists(bundled.filePath(folder + QStringLiteral("/tintwick.components")))) {
            return true;
        }
    }
    return false;
}

std::string DefaultPipeName() {
    return OfficePipeName();
}

// The flag starts as true, so ended() holds until the first connection is made and alive(0) is
// false.
OfficeConnection::OfficeConnection(std::string pipeName)
    : pipeName_(std::move(pipeName)),
      lost_(std::make_shared<std::atomic<bool>>(true)),
      documents_(new OfficeDocuments) {}

OfficeConnection::~OfficeConnection() {
    // The bridge was made from the local context, so it is closed before that context is disposed.
    drop();
    // The local runtime's services go with it, not at the program's end.
    if (const Reference<css::lang::XComponent> local{local_, css::uno::UNO_QUERY}; local.is()) {
        try {
            local->dispose();
        } catch (const css::uno::Exception&) {
        }
    }
}

// Can be called in any state, also twice in a row. The remote references are let go while the
// bridge still stands, since releasing them goes over it. documents_, local_ and generation_ stay
// as they are.
void OfficeConnection::drop() {
    desktop_.clear();
    remote_.clear();
    if (bridge_.is()) {
        try {
            Reference<css::lang::XComponent>(bridge_, UNO_QUERY_THROW)->dispose();
        } catch (const css::uno::Exception&) {
            // A bridge that is gone already needs no closing.
        }
        bridge_.clear();
    }
    pipe_.clear();
    lost_->store(true);
}

bool OfficeConnection::ended() const {
    return lost_->load() || (pipe_.is() && pipe_->ended());
}

OfficeConnection::Outcome OfficeConnection::tryConnect(std::u16string* reason) {
    if (desktop_.is() && !ended()) {
        return Outcome::Connected;
    }
    // The generation counts successes only and drop() does not reset it, so this tells whether
    // there was an earlier connection.
    const bool hadOne = generation_ > 0;
    drop();
    const auto fail = [reason](std::u16string text, Outcome outcome = Outcome::Failed) {
        if (reason) {
            *reason = std::move(text);
        }
        return outcome;
    };
    const std::u16string foreign = u"the LibreOffice pipe " + Utf16(pipeName_) +
                                   u" belongs to another user; the bridge does not connect to it.";
    const std::u16string silent =
        u"LibreOffice listens on the pipe " + Utf16(pipeName_) + u" but does not answer.";
    // One deadline covers both opening the pipe and the greeting, so the two share the 3 seconds
    // of kOfficeAnswerTimeout.
    const auto deadline = std::chrono::steady_clock::now() + kOfficeAnswerTimeout;
    rtl::Reference<OfficePipe> pipe;
    switch (OfficePipe::Open(pipeName_, getuid(), deadline, &pipe)) {
        case OfficePipe::Outcome::Connected:
            break;
        case OfficePipe::Outcome::Foreign:
            return fail(foreign);
        case OfficePipe::Outcome::NoAnswer:
            return fail(silent);
        case OfficePipe::Outcome::NotListening:
            if (PipeIsForeign(pipeName_)) {
                return fail(foreign);
            }
            // The office this bridge spoke to has ended since.
            if (hadOne) {
                // Failed rather than NotRunning, which would tell the caller that an office may be
                // started.
                return fail(std::u16string(kOfficeGoneReason));
            }
            return fail(u"LibreOffice is not running, or does not listen on the pipe " +
                            Utf16(pipeName_) + u".",
                        Outcome::NotRunning);
        case OfficePipe::Outcome::Failed:
            if (PipeIsForeign(pipeName_)) {
                return fail(foreign);
            }
            return fail(u"LibreOffice could not be reached on the pipe " + Utf16(pipeName_) + u".");
    }
    try {
        if (!local_.is()) {
            local_ = cppu::defaultBootstrap_InitialComponentContext();
        }
        // Every call of the greeting waits for LibreOffice's answer; one that
        // accepts and never speaks ends the pipe at the deadline, which
        // ends the waiting call.
        pipe->expectAnswerBy(deadline);
        const Reference<css::bridge::XBridge> bridge =
            css::bridge::BridgeFactory::create(local_)->createBridge(
                "", "urp", Reference<css::connection::XConnection>(pipe.get()), nullptr);
        // Each attempt gets a flag of its own: a listener of an earlier bridge that is told late
        // sets the old flag and cannot mark the new connection as lost.
        auto lost = std::make_shared<std::atomic<bool>>(false);
        Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)
            ->addEventListener(new LostListener(lost));
        const Reference<css::uno::XComponentContext> remote(
            bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
        desktop_ = css::frame::Desktop::create(remote);
        documents_ = new OfficeDocuments;
        css::frame::theGlobalEventBroadcaster::get(remote)->addDocumentEventListener(
            Reference<css::document::XDocumentEventListener>(documents_.get()));
        pipe->answered();
        remote_ = remote;
        bridge_ = bridge;
        pipe_ = pipe;
        lost_ = std::move(lost);
        // Objects made over an earlier connection hold its number: after a reconnect takes this
        // from 1 to 2, alive(1) is false.
        ++generation_;
        return Outcome::Connected;
    } catch (const css::uno::Exception& e) {
        const bool timedOut = pipe->timedOut();
        // bridge_ is still empty here, so drop() cannot reach this attempt's bridge; the pipe has
        // to be closed directly. drop() does clear desktop_, which may be set already.
        pipe->close();
        drop();
        if (timedOut) {
            return fail(silent);
        }
        return fail(u"LibreOffice could not be reached: " + Utf16(e.Message));
    } catch (const cppu::BootstrapException& e) {
        pipe->close();
        drop();
        return fail(u"the UNO runtime could not start: " + Utf16(e.getMessage()));
    }
}

// Tries at least once, even when the deadline has passed. The deadline is on the system clock, as
// is the time from OfficeRunningSince(), so it can be counted from the office's start. Only
// NotRunning leads to another try; Failed ends the wait at once.
OfficeConnection::Outcome OfficeConnection::awaitStartingOffice(
    const std::string& profileUrl, std::chrono::system_clock::time_point deadline,
    std::u16string* reason) {
    for (;;) {
        const Outcome outcome = tryConnect(reason);
        if (outcome != Outcome::NotRunning) {
            return outcome;
        }
        // Nothing listens on the bridge's pipe; the profile's single-instance pipe tells an office
        // that is still starting from one that has ended.
        if (!OfficeRunningSince(profileUrl)) {
            return Outcome::NotRunning;
        }
        if (std::chrono::system_clock::now() >= deadline) {
            if (reason) {
                *reason = u"LibreOffice runs but does not listen on the pipe " + Utf16(pipeName_) +
                          u": Tintwick's extension (" + std::u16string(kExtensionFile) +
                          u") is not installed or not enabled in it. Install it (Tools > "
                          u"Extension Manager, or unopkg add), then close LibreOffice and start "
                          u"it again.";
            }
            return Outcome::Failed;
        }
        QThread::msleep(100);
    }
}

bool OfficeConnection::startOffice(const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds timeout, std::u16string* reason) {
    QStringList list;
    // A pipe named draw gives --accept=pipe,name=draw;urp; as a single argument. No shell reads
    // it, so the semicolons need no quoting.
    list << QStringLiteral("--accept=pipe,name=%1;urp;").arg(QString::fromStdString(pipeName_))
         << QStringLiteral("--nologo");
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    // Its extension is to leave the user's own pipe to the user's own office.
    QProcess office;
    office.setProgram(QStringLiteral("soffice"));
    office.setArguments(list);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOfficePipeVariable), QString::fromStdString(pipeName_));
    office.setProcessEnvironment(environment);
    // Success only means that the process was launched, so the loop below waits for it to answer.
    if (!office.startDetached()) {
        if (reason) {
            *reason = u"LibreOffice (soffice) could not be started.";
        }
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::u16string last;
    // Every kind of failure is retried until the timeout, and the latest reason is kept for the
    // message. An attempt may itself wait for up to 3 seconds, so the whole can overrun the
    // timeout by about that much.
    while (!connect(&last)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            if (reason) {
                *reason = u"LibreOffice did not answer in time: " + last;
            }
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

}  // namespace tintwick
