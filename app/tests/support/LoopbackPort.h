// Loopback addresses and ports for tests that start servers or need a port nobody answers on.
#pragma once

#include <netinet/in.h>

namespace velquin::testsupport {

// 127.0.0.1:port.
sockaddr_in loopbackAddress(int port);

// A loopback port that was free a moment ago: the kernel picks it, the socket is closed again,
// so connections to it are refused until someone else binds it. Throws when no socket can be
// bound.
int freeLoopbackPort();

}  // namespace velquin::testsupport
