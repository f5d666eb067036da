#include "bus/server/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace tintwick {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 until the handlers are in place.
volatile sig_atomic_t writeEnd = -1;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void Note(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: with the pipe full, a quit is pending already.
    [[maybe_unused]] const ssize_t written = write(writeEnd, &number, 1);
    errno = saved;
}

}  // namespace

void QuitOnTerminationSignals(QCoreApplication& app) {
    if (writeEnd >= 0) {
        return;
    }
    int ends[2];
    // Close-on-exec, so that programs started from here (LibreOffice, say)
    // do not hold it.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) < 0) {
        return;  // the signals keep their default: the process ends at once
    }
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, readEnd = ends[0]] {
        unsigned char number = 0;
        int first = 0;
        while (read(readEnd, &number, 1) == 1) {
            if (first == 0) {
                first = number;
            }
        }
        if (first != 0) {
            app.exit(128 + first);
        }
    });
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A signal ignored since the start stays ignored: nohup's SIGHUP,
        // or SIGINT of a program a shell started in the background.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace tintwick
