// The bridge program reaching LibreOffice's pipe: an office that listens and
// never answers, a listener of another user behind a file that looks like
// the user's own, and the pipe names the command line takes.
#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "TestOffice.h"
#include "libreoffice/BridgeOptions.h"
#include "libreoffice/OfficePipe.h"

namespace tintwick::test {
namespace {

// Runs the bridge to its end, or kills it after `waitMs`: -1 then.
int RunBridge(const QStringList& arguments, QByteArray* error, int waitMs = 20000) {
    QProcess process;
    process.start(QStringLiteral(TINTWICK_LIBREOFFICE_BRIDGE), arguments);
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(5000);
        *error = process.readAllStandardError();
        return -1;
    }
    *error = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(OfficeBridgeStart, PipeNamesTooLongOrWithOtherCharactersAreRefused) {
    struct Row {
        QString name;
        const char* error;  // a part of it; empty: taken
    };
    const Row rows[] = {
        {QString(64, QLatin1Char('a')), ""},
        {QStringLiteral("office_1.2-x"), ""},
        {QString(65, QLatin1Char('a')), "at most 64 characters"},
        {QString(65, QLatin1Char(',')), "at most 64 characters"},
        {QStringLiteral("x,y"), "letters, digits"},
        {QStringLiteral("x;urp;"), "letters, digits"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const BridgeOptions options = ParseBridgeOptions({QStringLiteral("--pipe"), row.name});
        if (*row.error == '\0') {
            EXPECT_TRUE(options.error.isEmpty()) << options.error.toStdString();
            EXPECT_EQ(options.pipe, row.name);
        } else {
            EXPECT_TRUE(options.error.contains(QLatin1String(row.error)))
                << options.error.toStdString();
        }
    }
}

TEST(OfficeBridgeStart, ALibreOfficeThatListensButDoesNotAnswerEndsItInOneLine) {
    TestOffice& office = TestOffice::instance();
    ASSERT_TRUE(office.start());
    office.freeze();
    QByteArray error;
    const int code =
        RunBridge({QStringLiteral("--pipe"), QString::fromStdString(office.pipeName())}, &error);
    office.thaw();
    EXPECT_EQ(code, 1) << error.constData();
    EXPECT_TRUE(error.startsWith("tintwick-libreoffice: ")) << error.constData();
    EXPECT_EQ(error.count('\n'), 1) << error.constData();
    EXPECT_TRUE(error.contains("does not answer")) << error.constData();
    // Let go again, LibreOffice answers the next bridge as before.
    BridgeProcess bridge;
    EXPECT_TRUE(bridge.start());
}

// A listener run as another user on the user's pipe path, whose socket file
// is then given to the user, as when it is swapped in after a look at the
// file: the bridge must find out from the connected socket itself.
class ForeignListener {
  public:
    explicit ForeignListener(const std::string& path) : path_(path) {
        int report[2];
        if (pipe(report) != 0) {
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(report[0]);
            listenAs(65534, report[1]);
            _exit(0);
        }
        close(report[1]);
        report_ = report[0];
        char ready = 0;
        if (wait(&ready, 1) && ready == 'r') {
            ready_ = chown(path_.c_str(), getuid(), getgid()) == 0;
        }
    }
    ~ForeignListener() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (report_ >= 0) {
            close(report_);
        }
        unlink(path_.c_str());
    }
    bool ready() const { return ready_; }

    // What the listener received from its one connection, once it closed.
    long received() {
        long count = -1;
        return wait(&count, sizeof count) ? count : -1;
    }

  private:
    bool wait(void* into, std::size_t size) {
        pollfd wanted{report_, POLLIN, 0};
        return poll(&wanted, 1, 10000) == 1 && read(report_, into, size) == ssize_t(size);
    }

    // Only system calls here: the child of a program with threads.
    void listenAs(uid_t user, int report) {
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
            setresuid(user, user, user) != 0) {
            return;
        }
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 4) != 0 || write(report, "r", 1) != 1) {
            return;
        }
        const int peer = accept(listener, nullptr, nullptr);
        long count = 0;
        char buffer[256];
        for (ssize_t n = 0; (n = read(peer, buffer, sizeof buffer)) > 0;) {
            count += n;
        }
        (void)!write(report, &count, sizeof count);
    }

    std::string path_;
    pid_t child_ = -1;
    int report_ = -1;
    bool ready_ = false;
};

TEST(OfficeBridgeStart, AListenerOfAnotherUserIsToldNothing) {
    if (getuid() != 0) {
        GTEST_SKIP() << "only the superuser can run a listener as another user";
    }
    const std::string name = "tintwick-foreign-" + std::to_string(getpid());
    ForeignListener listener(OfficePipe::PathOf(name));
    ASSERT_TRUE(listener.ready());
    QByteArray error;
    const int code = RunBridge({QStringLiteral("--pipe"), QString::fromStdString(name)}, &error);
    EXPECT_EQ(code, 1) << error.constData();
    EXPECT_TRUE(error.contains("belongs to another user")) << error.constData();
    EXPECT_EQ(error.count('\n'), 1) << error.constData();
    EXPECT_EQ(listener.received(), 0);
}

}  // namespace
}  // namespace tintwick::test
