/*
 * Shows the program's prompts. Messages, questions and confirmations are modal QMessageBox
 * dialogs, each titled with the application name and parented to the active window. Notices can go
 * to a tray balloon, and progress runs in a dialog handed back to the caller. Questions go through
 * two helpers: one maps the Prompt button sets to standard buttons, and the other maps the clicked
 * button back to a Prompt answer.
 */
#include "ui/message_box_prompt.h"

#include "ui/progress_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace quintor {

namespace {

// Warning and Error get their own icons. Information falls out of the switch to the Information
// icon at the end.
QMessageBox::Icon iconFor(Prompt::Severity severity)
{
    switch (severity) {
    case Prompt::Warning:
        return QMessageBox::Warning;
    case Prompt::Error:
        return QMessageBox::Critical;
    case Prompt::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void MessageBoxPrompt::message(const QString &text)
{
    messageOfKind(text, Information);
}

void MessageBoxPrompt::messageOfKind(const QString &text, Severity severity)
{
    QMessageBox box(iconFor(severity), QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void MessageBoxPrompt::messageWithDetails(const QString &text, const QString &details)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDetailedText(details);
    box.exec();
}

namespace {

// YesNoCancel breaks out of the switch and takes the Yes/No/Cancel set returned after it.
QMessageBox::StandardButtons standardButtons(Prompt::Buttons buttons)
{
    switch (buttons) {
    case Prompt::OkOnly:
        return QMessageBox::Ok;
    case Prompt::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompt::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompt::SaveDiscardCancel:
        return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    case Prompt::YesNoCancel:
        break;
    }
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
}

// Save counts as Yes and Discard as No, so the callers of SaveDiscardCancel read the same answers
// as for YesNoCancel. Any other button ends up as Cancel.
Prompt::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return Prompt::Ok;
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return Prompt::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return Prompt::No;
    default:
        return Prompt::Cancel;
    }
}

} // namespace

Prompt::Answer MessageBoxPrompt::questionWithOptOut(const QString &text, Buttons buttons, bool &optOut)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, standardButtons(buttons),
                    QApplication::activeWindow());
    // The box is the checkbox's parent and deletes it with itself.
    auto *dontAsk = new QCheckBox(QStringLiteral("Don't ask again"), &box);
    box.setCheckBox(dontAsk);
    const Answer answer = answerOf(box.exec());
    // Only a confirmed choice is remembered: "don't ask again" with No would make the
    // command do nothing forever.
    optOut = dontAsk->isChecked() && (answer == Yes || answer == Ok);
    return answer;
}

Prompt::Answer MessageBoxPrompt::question(const QString &text, Buttons buttons)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, standardButtons(buttons),
                    QApplication::activeWindow());
    return answerOf(box.exec());
}

// Cancel is the only standard button. The result is true only when the added accept button was the
// one clicked; closing the box any other way gives false.
bool MessageBoxPrompt::confirm(const QString &text, const QString &acceptText)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Cancel,
                    QApplication::activeWindow());
    QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    // The safe choice is the one Return takes.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == accept;
}

bool MessageBoxPrompt::notify(const QString &title, const QString &text)
{
    // Returns false without a tray icon or system tray, and shows nothing then.
    if (!m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // A balloon needs its icon on show; an icon shown only for it stays until the window
    // goes to the tray and back, which hides it again.
    if (!m_tray->isVisible())
        m_tray->show();
    // The balloon is shown for 3000 ms.
    m_tray->showMessage(title, text, QSystemTrayIcon::Information, 3000);
    return true;
}

// The dialog is shown without blocking. The returned pointer owns it, so the dialog lasts as long
// as the caller keeps that pointer.
std::unique_ptr<Progress> MessageBoxPrompt::beginProgress(const QString &title)
{
    auto dlg = std::make_unique<CProgressDlg>(title, QApplication::activeWindow());
    dlg->show();
    return dlg;
}

} // namespace quintor
