/*
 * Drives the three name-generator dialogs (keyword combinations, template expansion and
 * misspelling kinds) through their own buttons and accessors, inside the test's TempRoots and a
 * ScriptedPrompt that collects messages. Some tests build a dialog, change it and build it again,
 * to check that the lists, boxes, template and kinds chosen are stored in settings and shown by
 * the next instance. Generation and export finish after the click, so their results are awaited
 * with QTRY macros. While work runs, a second click on the same button aborts it, and closing the
 * dialog is held back.
 */
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"

#include "names/domain_input.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/generator_dlgs.h"
#include "ui/tld_picker.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quintor;

namespace {

// Ticks each named TLD in the picker. When setChecked returns false, the failure message names
// that TLD, so a TLD the picker does not offer is easy to spot.
void tick(CTldPicker *picker, const QStringList &tlds)
{
    for (const QString &tld : tlds)
        QVERIFY2(picker->setChecked(tld, true), qPrintable(tld));
}

} // namespace

class TestGeneratorDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Lists 0 and 1 hold one word each, and list 2 is left out by its don't-use box. So only web
    // and host combine, which gives host, web and webhost in sorted order, and zone is not used.
    void keywordDialogGeneratesKeepsItsListsAndCanBeAborted()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        {
            CKeywordGenDlg dlg;
            dlg.autoButton(0)->click();
            // The auto button fills list 0 with 26 lines.
            QCOMPARE(dlg.listEdit(0)->toPlainText().split(u'\n').size(), 26);
            dlg.clearButton(0)->click();
            dlg.listEdit(0)->setPlainText(QStringLiteral("web"));
            dlg.listEdit(1)->setPlainText(QStringLiteral("host"));
            dlg.listEdit(2)->setPlainText(QStringLiteral("zone"));
            dlg.dontUseBox(2)->setChecked(true);
            // Ticking don't-use disables that list's editor, which shows the list is left out.
            QVERIFY(!dlg.listEdit(2)->isEnabled());
            tick(dlg.tldPicker(), {QStringLiteral("net")});
            QSignalSpy accepted(&dlg, &QDialog::accepted);
            dlg.okButton()->click();
            // Generation completes after the click returns, so the accepted signal is polled until
            // it arrives.
            QTRY_COMPARE(accepted.count(), 1);
            QCOMPARE(dlg.names(),
                     (QStringList{QStringLiteral("host"), QStringLiteral("web"), QStringLiteral("webhost")}));
            QCOMPARE(dlg.checkedTlds(), QStringList{QStringLiteral("net")});
            // Once generation has ended, the button that read Abort! while it ran reads OK again.
            QCOMPARE(dlg.okButton()->text(), QStringLiteral("OK"));
        }
        // The lists, the boxes and the TLD marks are there the next time.
        {
            CKeywordGenDlg dlg;
            QCOMPARE(dlg.listEdit(1)->toPlainText(), QStringLiteral("host"));
            QCOMPARE(dlg.listEdit(2)->toPlainText(), QStringLiteral("zone"));
            QVERIFY(dlg.dontUseBox(2)->isChecked());
            QVERIFY(!dlg.hyphensBox()->isChecked());
            // CheckedTlds() reads the stored TLD marks without a dialog, so this checks the
            // settings and not just the picker.
            QCOMPARE(CheckedTlds(), QStringList{QStringLiteral("net")});

            // Three long lists: Abort! closes the dialog as cancelled, with nothing to add.
            for (int i = 0; i < 3; ++i) {
                // Three lists of 1000 distinct words, with list 2 back in use, give enough
                // combinations that the second click lands while generation is still running.
                QStringList words;
                for (int k = 0; k < 1000; ++k)
                    words << QStringLiteral("w%1x%2").arg(i).arg(k);
                dlg.listEdit(i)->setPlainText(words.join(u'\n'));
            }
            dlg.dontUseBox(2)->setChecked(false);
            QSignalSpy rejected(&dlg, &QDialog::rejected);
            dlg.okButton()->click();
            // While generating, OK shows Abort!. Clicking it again stops the run and rejects the
            // dialog, so names() stays empty.
            QCOMPARE(dlg.okButton()->text(), QStringLiteral("Abort!"));
            dlg.okButton()->click();
            QTRY_COMPARE(rejected.count(), 1);
            QVERIFY(dlg.names().isEmpty());
        }
        // No step in this test should have sent anything to the prompt.
        QVERIFY(prompt.messages.isEmpty());
    }

    void templateDialogGeneratesExportsAndRefusesTooMany()
    {
        test::TempRoots roots;
        test::ScriptedPrompt prompt;
        QTemporaryDir dir;
        CTemplateGenDlg dlg;
        dlg.exportListButton()->click();
        // With no words generated yet, export refuses and reports NoWords.
        QCOMPARE(prompt.messages, QStringList{GeneratorText::NoWords});

        dlg.templateEdit()->setText(QStringLiteral("x#"));
        dlg.generateButton()->click();
        // "x#" expands to 10 words and the first is x0, so in this template # takes ten values
        // starting at 0. The template is also saved to NameGenTemplate.
        QTRY_COMPARE(dlg.statusLabel()->text(), GeneratorText::WordsGenerated.arg(10));
        QCOMPARE(dlg.generateButton()->text(), QStringLiteral("&Generate"));
        QCOMPARE(dlg.words().first(), QStringLiteral("x0"));
        QCOMPARE(Setting::NameGenTemplate.get(), QStringLiteral("x#"));

        tick(dlg.tldPicker(), {QStringLiteral("com")});
        const QString path = dir.filePath(QStringLiteral("names.txt"));
        // Export writes each generated word joined with each ticked TLD, here only com.
        dlg.exportToFile(path);
        QTRY_COMPARE(dlg.statusLabel()->text(), GeneratorText::Exported.arg(QStringLiteral("10"), path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        // The first 18 bytes are a UTF-16LE byte order mark followed by x0.com and CR LF, so the
        // file is UTF-16 text with Windows line ends.
        QVERIFY2(written.startsWith(QByteArray("\xff\xfex\0"
                                               "0\0.\0c\0o\0m\0\r\0\n\0",
                                               18)),
                 written.toHex().constData());

        // Twelve wildcards are too many for a list: said at once, nothing generated.
        dlg.templateEdit()->setText(QStringLiteral("????????????"));
        dlg.generateButton()->click();
        // Twelve wildcards are refused at once, so no QTRY is needed. The status shows the
        // combination count with thousands separators, nothing is running and the word list is
        // empty.
        QVERIFY(dlg.statusLabel()->text().contains(QStringLiteral("4,738,381,338,321,616,896")));
        QVERIFY(!dlg.isGenerating());
        QVERIFY(dlg.words().isEmpty());

        // Their export runs until aborted, and Close waits for that.
        dlg.exportToFile(path);
        // Export of the same template is not refused: it starts and keeps running.
        QVERIFY(dlg.isGenerating());
        // Rejecting the dialog while export runs does not close it. It records BusyClosing
        // instead.
        dlg.reject();
        QCOMPARE(prompt.messages.last(), GeneratorText::BusyClosing);
        // While export runs, the generate button aborts it. The status then reads ExportAborted.
        dlg.generateButton()->click();
        QTRY_COMPARE(dlg.statusLabel()->text(), GeneratorText::ExportAborted);
        // f is still open from the earlier read. Seeking to 0 rereads the file, which still begins
        // with the x0.com line.
        QVERIFY(f.seek(0));
        QVERIFY(f.readAll().startsWith(QByteArray("\xff\xfex\0"
                                                  "0\0.\0c\0o\0m\0\r\0\n\0",
                                                  18)));

        dlg.templateEdit()->setText(QStringLiteral("&"));
        dlg.generateButton()->click();
        // "&" expands to 26 words.
        QTRY_COMPARE(dlg.statusLabel()->text(), GeneratorText::WordsGenerated.arg(26));
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        // When words exist, export-list accepts the dialog at once instead of writing a file. The
        // words and ticked TLDs stay readable for the caller.
        dlg.exportListButton()->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dlg.words().size(), 26);
        QCOMPARE(dlg.checkedTlds(), QStringList{QStringLiteral("com")});
    }

    void misspellingDialogKeepsTheChosenKinds()
    {
        test::TempRoots roots;
        {
            CMisspellDlg dlg;
            // A new dialog starts with every kind ticked.
            QCOMPARE(dlg.kinds(), unsigned(TypoAll));
            dlg.swappedBox()->setChecked(false);
            dlg.qwertyBox()->setChecked(false);
            dlg.accept();
            // kinds() is a bit mask. Unticking swapped and qwerty leaves missing | duplicate.
            QCOMPARE(dlg.kinds(), unsigned(TypoMissing | TypoDuplicate));
        }
        // accept writes each unticked kind to settings as 0, and the next dialog reads the boxes
        // back from there.
        QCOMPARE(Setting::TypoSwappedChars.get(), 0);
        QCOMPARE(Setting::TypoQwertyErrors.get(), 0);
        CMisspellDlg again;
        QVERIFY(again.duplicateBox()->isChecked());
        QVERIFY(again.missingBox()->isChecked());
        QVERIFY(!again.swappedBox()->isChecked());
        QCOMPARE(again.kinds(), unsigned(TypoMissing | TypoDuplicate));
    }
};

QUINTOR_TEST(TestGeneratorDialogs)

#include "test_generator_dlgs.moc"
