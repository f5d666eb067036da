#pragma once

class QCoreApplication;

namespace tintwick {

// Makes SIGTERM, SIGINT and SIGHUP end `app`'s event loop instead of the
// process, so that a host stopped with kill, Ctrl+C or a closed terminal
// leaves the way it does when its loop ends: every object is destroyed and
// the direct connection's socket file is removed. exec() then returns 128
// plus the signal's number, as a shell reports a program ended by it.
//
// The handlers only write the signal's number to a pipe, which the event
// loop reads; nothing else may safely run inside a signal handler. A signal
// the process was started ignoring (nohup's SIGHUP) stays ignored. Call once,
// after `app` exists and before the socket is made; the handlers stay for the
// life of the process.
void QuitOnTerminationSignals(QCoreApplication& app);

}  // namespace tintwick
