#include "app/command_line_info.h"
#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "ui/app_icon.h"
#include "ui/main_window.h"
#include "ui/message_box_prompt.h"
#include "whois/whois_settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QUrl>

#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

std::function<void()> g_stop = [] { QApplication::quit(); };

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in the terminal) end the program
// through the event loop, after the unsaved work was saved. A signal that comes before the
// loop runs waits in the pipe until it does.
void stopOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        g_stop();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    stopOnSignals();
    QApplication::setApplicationName(QStringLiteral("Quintor"));
    QApplication::setApplicationVersion(QStringLiteral(QUINTOR_VERSION));
    QApplication::setOrganizationName(QString::fromLatin1(quintor::kCompanyKey));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(quintor::ApplicationId());
    QApplication::setWindowIcon(quintor::ApplicationIcon(QApplication::applicationDirPath()));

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
    // Settings stored by an earlier version must not hold back today's defaults.
    quintor::UpgradeStoredWhoisDefaults();

    int status = 0;
    {
        quintor::CMainFrame frame(info);
        // Alerts delivered while the window is open pop up from its tray icon.
        prompt.setTrayIcon(frame.trayIcon());
        g_stop = [&frame] {
            frame.EmergencySave();
            frame.close();
            QApplication::quit();
        };
        // The session manager asks before a logout: the work is saved without questions.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &frame,
                         [&frame](QSessionManager &) { frame.EmergencySave(false); });
        frame.StartUp();
        status = QApplication::exec();
    }
    g_stop = [] { QApplication::quit(); };
    quintor::setPrompt(nullptr);
    return status;
}
