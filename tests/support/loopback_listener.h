#pragma once

#include <QtGlobal>

namespace quintor::test {

// A listening TCP socket on 127.0.0.1 (port 0: one the system picks), close-on-exec; the
// socket, or -1 when it cannot be had. boundPort gets the port it listens on.
int OpenLoopbackListener(quint16 port, int backlog, quint16 &boundPort);

// A loopback port that nobody listens on (picked by the system, then let go): a connection to
// it is refused at once.
quint16 ClosedLoopbackPort();

} // namespace quintor::test
