#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "ui/pop_whois_dlg.h"
#include "whois/whois_settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace {

// The core's messages and questions, answered with message boxes over the active window.
class MessageBoxPrompt : public quintor::Prompt
{
public:
    void message(const QString &text) override
    {
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
    }

    Answer question(const QString &text, Buttons buttons) override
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
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quintor"));
    QApplication::setOrganizationName(QString::fromLatin1(quintor::kCompanyKey));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Domain name research workbench"));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Keep the settings under DIR instead of the user's own."),
                                          QStringLiteral("DIR"));
    parser.addOption(configOption);
    parser.process(app);
    if (parser.isSet(configOption))
        quintor::setConfigRoot(parser.value(configOption));

    quintor::setUrlOpener([](const QString &url) { return QDesktopServices::openUrl(QUrl::fromUserInput(url)); });
    MessageBoxPrompt prompt;
    quintor::setPrompt(&prompt);

    quintor::ResetGlobalWhoisOverridesAtStartup();

    int status = 0;
    {
        quintor::CPopWhoisDlg dialog;
        dialog.show();
        status = QApplication::exec();
    }
    quintor::setPrompt(nullptr);
    return status;
}
