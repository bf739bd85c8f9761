/*
 * Checks how the main window reports names it is given: each add or import ends in one summary
 * line, with details for names that were refused or reduced, sent through the prompt's
 * messageWithDetails. ReportPrompt keeps summaries and details in parallel lists so each can be
 * compared on its own. File imports are checked for binary content and for unreadable paths, both
 * of which add nothing and report why. The last test shows a real MessageBoxPrompt and reads the
 * modal box from a zero-delay timer.
 */
#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/document.h"
#include "lookup/domain_finder.h"
#include "names/domain_input.h"
#include "ui/main_window.h"
#include "ui/message_box_prompt.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quintor;

namespace {

// Keeps the summary and the details of each report apart, as the window's message box does.
class ReportPrompt : public test::ScriptedPrompt
{
public:
    // Appends the summary and the details to parallel lists, one entry each per report, instead of
    // showing anything.
    void messageWithDetails(const QString &text, const QString &details) override
    {
        summaries << text;
        details_ << details;
    }
    QStringList summaries;
    QStringList details_;
};

// Writes bytes to name inside dir and returns its path, or an empty string when the file cannot be
// opened. The QFile closes when it leaves scope, so the bytes are on disk when the path is used.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

} // namespace

class TestInputReport : public QObject
{
    Q_OBJECT

private slots:
    void everyAddIsReported()
    {
        test::TempRoots roots;
        ReportPrompt prompt;
        CMainFrame frame(MainFrameOptions{.pso = true, .cbso = true, .dlo = true});
        frame.StartUp();

        // Three names: the first is added, its repeat counts as already in the list, and café is
        // refused because it needs IDN encoding. The call returns the added count, 1.
        QCOMPARE(frame.AddNamesToManager(QStringLiteral("alpha.test alpha.test caf\u00e9.test"), {}), 1);
        QCOMPARE(prompt.summaries, QStringList{QStringLiteral("1 added, 1 already in the list, 1 refused")});
        // Only the refused name appears in the details, as "name: reason", with the offending
        // character quoted.
        QCOMPARE(prompt.details_, QStringList{QStringLiteral("caf\u00e9.test: ") +
                                              InputText::NeedsIdn.arg(QStringLiteral("\"\u00e9\""))});

        QCOMPARE(frame.AddNamesToFinder(QStringLiteral("http://www.example-site.test/page"), {}), 1);
        QCOMPARE(frame.document()->finder().records(), QStringList{QStringLiteral("example-site.test")});
        // The window's report says the host was kept as its registrable name.
        QCOMPARE(prompt.summaries.last(),
                 QStringLiteral("1 added, 0 already in the list, 0 refused; 1 reduced to its registrable name"));
        QCOMPARE(prompt.details_.last(),
                 QStringLiteral("www.example-site.test: reduced to its registrable name example-site.test"));
        // Leaves the document unmodified before the frame is destroyed at the end of the scope.
        frame.document()->setModified(false);
    }

    void importOfNoTextFileIsRefusedWhole()
    {
        test::TempRoots roots;
        ReportPrompt prompt;
        CMainFrame frame(MainFrameOptions{.pso = true, .cbso = true, .dlo = true});
        frame.StartUp();
        QTemporaryDir dir;
        // Twenty bytes that begin a PNG header, so the file is binary despite its .txt name.
        const QString path =
            writeFile(dir, QStringLiteral("photo.txt"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20));
        // Both import modes refuse the file whole. Neither the finder nor the domain list gains an
        // entry, and each call reports NotText once.
        QCOMPARE(frame.ImportFile(path, false), 0);
        QCOMPARE(frame.ImportFile(path, true), 0);
        QVERIFY(frame.document()->finder().isEmpty());
        QCOMPARE(frame.document()->domains().GetSize(), 0);
        QCOMPARE(prompt.summaries, QStringList(2, InputText::NotText.arg(path)));

        // A file that cannot be read says so instead of adding nothing silently.
        QCOMPARE(frame.ImportFile(dir.filePath(QStringLiteral("missing.txt")), true), 0);
        // A path that does not exist reports CannotRead with that path.
        QCOMPARE(prompt.summaries.last(), InputText::CannotRead.arg(dir.filePath(QStringLiteral("missing.txt"))));
    }

    void messageBoxFoldsTheRefusedNamesAway()
    {
        MessageBoxPrompt prompt;
        QString shownText;
        QString shownDetails;
        // messageWithDetails blocks inside the modal box. The zero-delay timer fires within that
        // box's event loop, reads its text and details, and accepts it so the call returns.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            shownDetails = box->detailedText();
            box->accept();
        });
        prompt.messageWithDetails(QStringLiteral("0 added, 0 already in the list, 1 refused"),
                                  QStringLiteral("a_b.test: why"));
        QCOMPARE(shownText, QStringLiteral("0 added, 0 already in the list, 1 refused"));
        QCOMPARE(shownDetails, QStringLiteral("a_b.test: why"));
    }
};

QUINTOR_TEST(TestInputReport)
#include "test_input_report.moc"
