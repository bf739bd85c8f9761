/*
 * Shared helpers for the quintor-cli commands: option parsing, stopping on signals, printing to
 * standard output and error, line formatting and write locks on projects. Commands take their
 * flags and options out of Args first, then check unknownOption, then read the positional words.
 * Standard output goes through printOut, which keeps the first write failure for
 * standardOutputError; messages go to standard error through printErr and fail. StopOnSignals
 * connects SIGINT and SIGTERM to a callback through a socket pair held at file scope.
 */
#include "app/cli/cli.h"
#include "data/project_lock.h"
#include "data/project_store.h"
#include "net/net_text.h"

#include <QJsonDocument>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace quintor::cli {

bool Args::takeFlag(const QString &name)
{
    // Removes every copy of the flag, so "--json --json" counts once and leaves nothing behind for
    // unknownOption.
    return m_words.removeAll(name) > 0;
}

bool Args::takeOption(const QString &name, QString &value, QString &error)
{
    // Only the first match is taken; a repeated option stays in m_words and unknownOption will
    // report it.
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        const QString &w = m_words.at(i);
        if (w == name) {
            if (i + 1 >= m_words.size()) {
                error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            // In the separate-word form the next word is taken even if it starts with "--".
            value = m_words.at(i + 1);
            m_words.remove(i, 2);
            return true;
        }
        if (w.startsWith(name + QLatin1Char('='))) {
            // For "--out=x.csv" with name "--out", mid(6) gives "x.csv".
            value = w.mid(name.size() + 1);
            m_words.remove(i);
            return true;
        }
    }
    // An absent option is not an error: value is left as the caller set it, usually empty.
    return true;
}

QString Args::unknownOption() const
{
    for (const QString &w : m_words) {
        // A bare "--" and single-dash words are not reported.
        if (w.startsWith(QStringLiteral("--")) && w.size() > 2)
            return w;
    }
    return {};
}

namespace {
// Holds the first errno seen by printOut; later failures do not overwrite it.
int g_standardOutputError = 0;

// Index 1 is written by the signal handler and index 0 is watched by the notifier; it is kept at
// file scope so the handler can reach it without an object.
int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // The handler only writes one byte; stop() runs later from the event loop when the notifier
    // sees that byte.
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_stopPipe[1], &c, 1);
}
} // namespace

StopOnSignals::StopOnSignals(std::function<void()> stop)
{
    // If the pair cannot be made, no notifier or handler is installed and signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_stopPipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [stop = std::move(stop)] {
        char c;
        // One byte is read per activation, so each signal leads to one stop() call.
        [[maybe_unused]] const auto n = ::read(g_stopPipe[0], &c, 1);
        stop();
    });
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

StopOnSignals::~StopOnSignals()
{
    // Default handlers go back first, so a late signal cannot write to a closed or reused
    // descriptor; the notifier is then dropped before the descriptor it watches is closed.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_notifier.reset();
    for (int &fd : g_stopPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // A short write records errno, or EIO when errno is zero, so a failure is never stored as
    // zero.
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) != size_t(bytes.size()) &&
        g_standardOutputError == 0)
        g_standardOutputError = errno ? errno : EIO;
}

int standardOutputError()
{
    return g_standardOutputError;
}

void printErr(const QString &text)
{
    // Unlike printOut, a newline is added and write failures are ignored.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

int fail(ExitCode code, const QString &message)
{
    QString line = message;
    // Keeps each message on one line: "bad\nname" prints as "quintor-cli: bad name".
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Errors often quote what the user gave; its control characters must not reach the terminal.
    printErr(QStringLiteral("quintor-cli: ") + PrintableText(line));
    // Returns the code so callers can write "return fail(...)".
    return code;
}

QString TabSeparatedLine(const QStringList &fields)
{
    QString line;
    for (const QString &field : fields) {
        // A tab goes before a field only once the line already holds text.
        if (!line.isEmpty())
            line += QLatin1Char('\t');
        line += PrintableText(field);
    }
    return line + QLatin1Char('\n');
}

QString toJsonLine(const QJsonObject &object)
{
    // Compact output keeps one JSON object on one line.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

QString heldMessage(const QString &projectName, const LockHolder &holder)
{
    return QStringLiteral("project %1 is %2; %3")
        .arg(projectName, holder.describe(),
             holder.isWindow() ? QStringLiteral("close it there, or use --wait")
                               : QStringLiteral("try again when it is done, or use --wait"));
}

ExitCode lockForWriting(ProjectLock &lock, const QString &name, bool wait, QString &error)
{
    // An invalid or unknown name returns Success with nothing locked, so a missing project is not
    // reported here.
    const QString found = IsValidProjectName(name) ? FindProjectName(name) : QString();
    if (found.isEmpty())
        return Success;
    const QString path = BuildProjectPath(found, QString(), false);
    ProjectLock::Result result = lock.tryAcquire(path);
    if (result == ProjectLock::Result::Held && wait) {
        printErr(QStringLiteral("quintor-cli: project %1 is %2; waiting until it is free").arg(found, lock.holder().describe()));
        // After waiting, the result is checked again by the switch below and may still be Held or
        // Failed.
        result = lock.acquire(path, -1);
    }
    switch (result) {
    case ProjectLock::Result::Acquired:
        return Success;
    case ProjectLock::Result::Held:
        error = heldMessage(found, lock.holder());
        return Locked;
    case ProjectLock::Result::Failed:
        break;
    }
    // Reached only for Failed.
    error = QStringLiteral("cannot lock project %1: %2").arg(found, lock.errorString());
    return FileFailed;
}

} // namespace quintor::cli
