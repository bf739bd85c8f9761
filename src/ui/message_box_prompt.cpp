#include "ui/message_box_prompt.h"

#include "ui/progress_dlg.h"

#include <QApplication>
#include <QMessageBox>

namespace quintor {

void MessageBoxPrompt::message(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void MessageBoxPrompt::messageWithDetails(const QString &text, const QString &details)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDetailedText(details);
    box.exec();
}

Prompt::Answer MessageBoxPrompt::question(const QString &text, Buttons buttons)
{
    QMessageBox::StandardButtons choices;
    switch (buttons) {
    case OkOnly:
        choices = QMessageBox::Ok;
        break;
    case OkCancel:
        choices = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case YesNo:
        choices = QMessageBox::Yes | QMessageBox::No;
        break;
    case YesNoCancel:
        choices = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    switch (QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), text, choices)) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

std::unique_ptr<Progress> MessageBoxPrompt::beginProgress(const QString &title)
{
    auto dlg = std::make_unique<CProgressDlg>(title, QApplication::activeWindow());
    dlg->show();
    return dlg;
}

} // namespace quintor
