/*
 * Holds the process-wide prompt and URL opener behind one mutex. The free helpers fetch them under
 * the lock, call them after releasing it, and give a do-nothing answer when none is installed.
 */
#include "platform/prompt.h"

#include <QMutex>

namespace quintor {

namespace {
QMutex g_mutex;
Prompt *g_prompt = nullptr;
UrlOpener g_opener;
} // namespace

Prompt *prompt()
{
    QMutexLocker lock(&g_mutex);
    return g_prompt;
}

void setPrompt(Prompt *p)
{
    QMutexLocker lock(&g_mutex);
    g_prompt = p;
}

void showMessage(const QString &text, Prompt::Severity severity)
{
    if (Prompt *p = prompt())
        p->messageOfKind(text, severity);
}

Prompt::Answer askQuestion(const QString &text, Prompt::Buttons buttons)
{
    if (Prompt *p = prompt())
        return p->question(text, buttons);
    // Without a prompt: Ok for OkOnly, Cancel for OkCancel, No for the other button sets.
    return buttons == Prompt::OkOnly ? Prompt::Ok : (buttons == Prompt::OkCancel ? Prompt::Cancel : Prompt::No);
}

bool askConfirm(const QString &text, const QString &acceptText)
{
    if (Prompt *p = prompt())
        return p->confirm(text, acceptText);
    return false;
}

bool showNotification(const QString &title, const QString &text)
{
    if (Prompt *p = prompt())
        return p->notify(title, text);
    return false;
}

namespace {
class SilentProgress : public Progress
{
public:
    void setRange(int, int) override {}
    void setPosition(int) override {}
    bool cancelled() const override { return false; }
};
} // namespace

std::unique_ptr<Progress> beginProgress(const QString &title)
{
    if (Prompt *p = prompt()) {
        // A prompt returning nullptr also gets the silent display, so callers never receive null.
        if (auto progress = p->beginProgress(title))
            return progress;
    }
    return std::make_unique<SilentProgress>();
}

void setUrlOpener(UrlOpener opener)
{
    QMutexLocker lock(&g_mutex);
    g_opener = std::move(opener);
}

bool openWithDesktop(const QString &url)
{
    // Copied under the lock and called outside it, so an opener that calls back into these
    // functions does not deadlock on the mutex.
    UrlOpener opener;
    {
        QMutexLocker lock(&g_mutex);
        opener = g_opener;
    }
    return opener ? opener(url) : false;
}

} // namespace quintor
