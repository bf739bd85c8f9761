#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quintor {

// How the core talks to the person in front of it: the desktop answers with dialogs, the
// command line with stderr and flags, tests with scripted answers. The texts live in the
// core; only their presentation differs.
// A cancellable progress display for loops over many items. Cancel only sets a flag
// that the loop polls between items.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setRange(int lower, int upper) = 0;
    virtual void setPosition(int position) = 0;
    virtual bool cancelled() const = 0;
};

class Prompt
{
public:
    enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
    // SaveDiscardCancel answers Yes (save), No (discard) or Cancel.
    enum Buttons { OkOnly, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
    // What a message reports: a plain notice, a warning (input refused, nothing done), or an
    // error (something failed: a file not written or read, a lookup that cannot run).
    enum Severity { Information, Warning, Error };

    virtual ~Prompt() = default;
    virtual void message(const QString &text) = 0;
    // A message of a kind. A front end that shows every message alike leaves it to message().
    virtual void messageOfKind(const QString &text, Severity severity)
    {
        Q_UNUSED(severity);
        message(text);
    }
    virtual Answer question(const QString &text, Buttons buttons) = 0;
    // A progress display with a title line; nullptr shows nothing.
    virtual std::unique_ptr<Progress> beginProgress(const QString &title)
    {
        Q_UNUSED(title);
        return nullptr;
    }
    // A question the user may choose not to be asked again ("Don't ask again"); optOut tells
    // whether they did. Where the front end cannot offer it, a plain question.
    virtual Answer questionWithOptOut(const QString &text, Buttons buttons, bool &optOut)
    {
        optOut = false;
        return question(text, buttons);
    }
    // A message with a longer text the user may unfold (a list of refused names); where the
    // front end has no such presentation, both parts as one message.
    virtual void messageWithDetails(const QString &text, const QString &details)
    {
        message(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
    }
    // A choice between one action, named on its button (acceptText: "Stop lookups and quit"),
    // and leaving things as they are; true when the user chose the action.
    virtual bool confirm(const QString &text, const QString &acceptText)
    {
        Q_UNUSED(acceptText);
        return question(text, OkCancel) == Ok;
    }
    // A passing notice that asks nothing (the tray popup of the desktop); false when the
    // front end has no way to show one.
    virtual bool notify(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
        return false;
    }
};

// The process-wide prompt (nullptr: messages are dropped, questions answer No/Cancel).
Prompt *prompt();
void setPrompt(Prompt *p);
void showMessage(const QString &text, Prompt::Severity severity = Prompt::Information);
Prompt::Answer askQuestion(const QString &text, Prompt::Buttons buttons);
// False without a prompt: nothing is done that nobody agreed to.
bool askConfirm(const QString &text, const QString &acceptText);
bool showNotification(const QString &title, const QString &text);
// The prompt's progress display, or one that shows nothing and is never cancelled.
std::unique_ptr<Progress> beginProgress(const QString &title);

// Opens a web address, folder or file with the desktop's default handler. The desktop
// program installs one; without it nothing opens and false is returned.
using UrlOpener = std::function<bool(const QString &url)>;
void setUrlOpener(UrlOpener opener);
bool openWithDesktop(const QString &url);

} // namespace quintor
