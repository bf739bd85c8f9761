// Pictures of the main window for the documentation: opens a project, shows each working
// mode with a row selected and saves the window as PNG files.
//
//   quintor-screenshots [--config DIR] [--data DIR] PROJECT_FILE OUT_DIR

#include "app/command_line_info.h"
#include "data/document.h"
#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "ui/main_window.h"
#include "whois/whois_settings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>
#include <QThread>

#include <cstdio>

namespace {

// Gives the window time to lay out and paint before a grab: twenty rounds of event processing 10
// ms apart, about 200 ms in all.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

void selectRow(QTableView *view, int row)
{
    // A table with no model, or with fewer rows than asked, is left as it is rather than indexed
    // past its end.
    if (!view->model() || view->model()->rowCount() <= row)
        return;
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quintor"));
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const quintor::COVCommandLineInfo info = quintor::COVCommandLineInfo::Parse(args);
    if (!info.configDir.isEmpty())
        quintor::setConfigRoot(info.configDir);
    QStringList rest;
    // Collects the positional arguments: "--config" and "--data" are skipped together with the
    // word after them. A "--config=DIR" argument is not skipped here and counts as one of the two.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--config") || args[i] == QStringLiteral("--data")) {
            ++i;
            continue;
        }
        rest << args[i];
    }
    // Exit status 2 means a usage error; 1 means the project could not be opened or an image could
    // not be written.
    if (rest.size() != 2) {
        std::fprintf(stderr, "usage: quintor-screenshots [--config DIR] [--data DIR] PROJECT_FILE OUT_DIR\n");
        return 2;
    }
    const QString outDir = rest.at(1);
    QDir().mkpath(outDir);

    // The frame gets its own options, where "init" turns on all three switches, not the options
    // from this command line.
    quintor::CMainFrame frame(quintor::COVCommandLineInfo::Parse({QStringLiteral("init")}));
    frame.resize(1100, 680);
    frame.StartUp();
    if (!frame.OpenProjectFile(rest.at(0))) {
        std::fprintf(stderr, "cannot open the project\n");
        return 1;
    }
    frame.RunCommand(quintor::Cmd::ShowHelp);
    settle();

    struct Shot
    {
        int mode;
        const char *file;
    };
    const Shot shots[] = {{quintor::CMainFrame::DomainManager, "main-window-domain-manager.png"},
                          {quintor::CMainFrame::DomainFinder, "main-window-domain-finder.png"},
                          {quintor::CMainFrame::Keywords, "main-window-keywords.png"}};
    for (const Shot &shot : shots) {
        frame.SwitchMode(shot.mode);
        // Only the manager and finder views get a row selected, the second and the third; the
        // keywords shot shows the mode as it opens.
        if (shot.mode == quintor::CMainFrame::DomainManager)
            selectRow(frame.domainListView(), 1);
        if (shot.mode == quintor::CMainFrame::DomainFinder)
            selectRow(frame.finderListView(), 2);
        settle();
        const QString path = QDir(outDir).filePath(QString::fromLatin1(shot.file));
        // 4 bits per channel still tells the pale row colours apart and leaves so few colours
        // that a 256-colour palette loses little: small files.
        const QImage image =
            frame.grab().toImage().convertToFormat(QImage::Format_RGB444).convertToFormat(QImage::Format_Indexed8);
        // For PNG a quality of 0 asks Qt's writer for the strongest compression, which is slower
        // but gives the smallest file.
        if (!image.save(path, "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // Each written path is printed on standard output, one per line, so a calling script can
        // collect them.
        std::printf("%s\n", qPrintable(path));
    }
    // The project is marked unmodified before main returns and the frame is destroyed.
    frame.document()->setModified(false);
    return 0;
}
