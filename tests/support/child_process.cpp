#include "child_process.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <csignal>

#include <sys/wait.h>

namespace quintor::test {

bool ChildExited(pid_t &pid)
{
    if (pid <= 0)
        return true;
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(pid, &status, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc == pid || (rc < 0 && errno == ECHILD)) {
        pid = -1;
        return true;
    }
    return false;
}

void StopChild(pid_t &pid, int graceMs)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // It is our child, so waitpid tells when it is gone (kill -0 would still see a zombie).
    const QDeadlineTimer deadline(graceMs);
    while (!ChildExited(pid) && !deadline.hasExpired())
        QThread::msleep(20);
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
}

} // namespace quintor::test
