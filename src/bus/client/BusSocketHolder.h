#pragma once

#include <sys/types.h>

#include "bus/protocol/BusDirectSocket.h"

namespace tintwick {

// Whether the process `pid` holds a socket listening at `endpoint`, as the
// kernel's tables of local sockets and of the process's open files say. Asked
// before connecting to an address a drawing application offers, so that the
// client never greets, or waits on, a socket of some other program; the
// connected socket's credentials are still checked afterwards, as the socket
// at a file's name may change in between.
bool HoldsListeningSocket(pid_t pid, const DirectEndpoint& endpoint);

}  // namespace tintwick
