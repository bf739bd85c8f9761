#pragma once

// What the project commands of quintor-cli share.

#include "app/cli/cli.h"
#include "platform/prompt.h"

#include <QStringList>

namespace quintor {
class CVelmarDoc;
}

namespace quintor::cli {

// Messages of the core are held back: on success each goes to stderr as one line, on a
// failure they make up the one error line. Questions are answered so that nothing is lost.
// It is the process's prompt while it lives.
class CliPrompt : public Prompt
{
public:
    CliPrompt() { setPrompt(this); }
    ~CliPrompt() override
    {
        if (prompt() == this)
            setPrompt(nullptr);
        flush();
    }
    void message(const QString &text) override
    {
        m_messages << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    }
    Answer question(const QString &text, Buttons buttons) override
    {
        Q_UNUSED(text);
        return buttons == YesNo || buttons == YesNoCancel ? No : Cancel;
    }
    void flush()
    {
        for (const QString &m : std::as_const(m_messages))
            printErr(QStringLiteral("quintor-cli: ") + m);
        m_messages.clear();
    }
    // what, followed by what the core said about it.
    QString take(const QString &what)
    {
        const QString said = m_messages.join(QLatin1Char(' '));
        m_messages.clear();
        return said.isEmpty() ? what : what + QStringLiteral(": ") + said;
    }

private:
    QStringList m_messages;
};

// Opens a project by name; on failure the exit code and one line of error.
bool openByName(CVelmarDoc &doc, CliPrompt &prompt, const QString &name, ExitCode &code, QString &error);

// The subcommands of "project" kept in their own file.
int runProjectExport(Args args);
int runProjectCategory(Args args);
int runProjectImportColumns(Args args);

} // namespace quintor::cli
