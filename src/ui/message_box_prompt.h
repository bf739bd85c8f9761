#pragma once

#include "platform/prompt.h"

#include <QPointer>
#include <QSystemTrayIcon>

namespace quintor {

// The core's messages and questions, answered with message boxes over the active window;
// its progress displays are progress windows over the same.
class MessageBoxPrompt : public Prompt
{
public:
    void message(const QString &text) override;
    // Warnings and errors carry the desktop's warning and error icons.
    void messageOfKind(const QString &text, Severity severity) override;
    Answer question(const QString &text, Buttons buttons) override;
    Answer questionWithOptOut(const QString &text, Buttons buttons, bool &optOut) override;
    // A warning with the action's own button and Cancel (the default).
    bool confirm(const QString &text, const QString &acceptText) override;
    // A CProgressDlg over the active window, shown; destroying it closes the window.
    std::unique_ptr<Progress> beginProgress(const QString &title) override;
    // The details fold out of the message box ("Show Details...").
    void messageWithDetails(const QString &text, const QString &details) override;
    // A balloon of the tray icon (shown for it when the window is not in the tray); false
    // where the desktop has no tray.
    bool notify(const QString &title, const QString &text) override;
    void setTrayIcon(QSystemTrayIcon *tray) { m_tray = tray; }

private:
    QPointer<QSystemTrayIcon> m_tray;
};

} // namespace quintor
