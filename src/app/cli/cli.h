#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quintor {
class CVelmarDoc;
class ProjectLock;
struct LockHolder;
}

namespace quintor::cli {

// FileFailed: a settings or project file could not be read or written; nothing was changed.
// Locked: another program is writing the project; nothing was done.
enum ExitCode { Success = 0, BadInput = 1, QueryFailed = 2, FileFailed = 2, Locked = 2 };

// The words of one command after the global options, with its flags picked out.
class Args
{
public:
    explicit Args(QStringList words) : m_words(std::move(words)) {}

    // Removes "--name" and returns whether it was there.
    bool takeFlag(const QString &name);
    // Removes "--name VALUE" (or "--name=VALUE"); false with an error when VALUE is missing.
    bool takeOption(const QString &name, QString &value, QString &error);
    // An unknown "--flag" left after the known ones were taken, or empty.
    QString unknownOption() const;
    const QStringList &positional() const { return m_words; }

private:
    QStringList m_words;
};

void printOut(const QString &text); // stdout, as UTF-8, no newline added
// One line of tab-separated fields for a terminal or a script: what could forge a column or a
// line, or move the cursor (tabs, line breaks, escape sequences, bidi overrides), is escaped
// as \u001B within its field.
QString TabSeparatedLine(const QStringList &fields);
// The cause (errno) of the first write to stdout that failed, or 0.
int standardOutputError();
void printErr(const QString &text); // stderr, one line
int fail(ExitCode code, const QString &message);
// Opens the project of that name in doc. Success, or the exit status with the reason in
// error: a name that names no project is bad input, a project whose files cannot be read a
// file failure.
ExitCode openProject(CVelmarDoc &doc, const QString &name, QString &error);
QString toJsonLine(const QJsonObject &object);
// A command that writes a project takes its lock before it reads the project and holds it
// until it is done. Held by another program, the command stops with the reason (Locked), or
// with wait ("--wait") waits until the lock is free. A name that names no project is left to
// the open that follows, which says why. Success, or the exit status with the reason in error.
ExitCode lockForWriting(ProjectLock &lock, const QString &name, bool wait, QString &error);
// What a lock held by holder means for a command that wants the project.
QString heldMessage(const QString &projectName, const LockHolder &holder);

int runWhois(Args args);
int runServer(Args args);
int runParse(Args args);
int runWhoisConfig(Args args);
// Ctrl+C and SIGTERM, while one of these lives, call stop on the event loop instead of ending
// the program, so that a long command ends cleanly with what it finished.
class StopOnSignals
{
public:
    explicit StopOnSignals(std::function<void()> stop);
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals &) = delete;
    StopOnSignals &operator=(const StopOnSignals &) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The TLDs given (none: those of the TLD list), or with all every TLD of the list and the TLD
// table, or those of the TLD set named tldSet. Exit 0 when every TLD asked read both probe
// answers right, QueryFailed otherwise, 130 when stopped by a signal.
int runSelftest(QStringList tlds, bool all, const QString &tldSet, bool json);
int runRdapBootstrap(Args args);
int runProject(Args args);
int runCheck(Args args);
int runLookup(Args args);
int runMonitor(Args args);
int runMailTest(Args args);
int runMailPassword(Args args);
int runSettings(Args args);
int runFetch(Args args);
int runGenerate(Args args);
int runKeywords(Args args);

} // namespace quintor::cli
