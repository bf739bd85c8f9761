#pragma once

#include <sys/types.h>

namespace quintor::test {

// A server the test support started as its child. True when it has ended (it is reaped and pid
// set to -1), or when there was none.
bool ChildExited(pid_t &pid);

// Ends the child: TERM, up to graceMs for it to go (its port is free only then), KILL after
// that. pid is -1 afterwards.
void StopChild(pid_t &pid, int graceMs);

} // namespace quintor::test
