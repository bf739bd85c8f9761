#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "ui/main_window.h"
#include "ui/message_box_prompt.h"
#include "whois/whois_settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quintor"));
    QApplication::setApplicationVersion(QStringLiteral(QUINTOR_VERSION));
    QApplication::setOrganizationName(QString::fromLatin1(quintor::kCompanyKey));

    QStringList args = QApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    const quintor::COVCommandLineInfo info = quintor::COVCommandLineInfo::Parse(args);
    if (!info.configDir.isEmpty())
        quintor::setConfigRoot(info.configDir);

    quintor::setUrlOpener([](const QString &url) { return QDesktopServices::openUrl(QUrl::fromUserInput(url)); });
    quintor::MessageBoxPrompt prompt;
    quintor::setPrompt(&prompt);

    quintor::ResetGlobalWhoisOverridesAtStartup();

    int status = 0;
    {
        quintor::CMainFrame frame(info);
        frame.StartUp();
        status = QApplication::exec();
    }
    quintor::setPrompt(nullptr);
    return status;
}
