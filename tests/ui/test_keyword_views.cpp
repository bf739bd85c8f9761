/*
 * Exercises the keyword-lists view: its five tabs, the commands sent through runCommand, and the
 * modal dialogs some of those commands open. Each test gets a fresh TempRoots, ProgressPrompt,
 * document and view from init. answerNext queues a callback that fills whatever dialog the next
 * command opens. runCommand returns only after its dialog has closed, so results are checked right
 * after it. They are checked on the document's lists, the per-list undo states, the settings the
 * dialogs remember, the clipboard and the files written.
 */
#include "data/document.h"
#include "data/keyword_lists.h"
#include "platform/settings_keys.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "test_main.h"
#include "ui/generator_dlgs.h"
#include "ui/keyword_views.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace quintor;

namespace {

// Fills the next modal dialog through fill and accepts it (or rejects it when fill says so).
template <typename Dialog> void answerNext(std::function<bool(Dialog *)> fill, bool *seen = nullptr)
{
    // The zero-delay timer is queued before runCommand. It fires once the command's modal dialog
    // runs its own event loop, so activeModalWidget is that dialog.
    QTimer::singleShot(0, [fill, seen] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // If no modal dialog of the expected type is open, nothing is answered and seen stays
        // false.
        if (!dialog)
            return;
        if (seen)
            *seen = true;
        // fill returning false rejects the dialog. Tests use this both to cancel and to bail out
        // when a preset they expect is missing, and then the command changes nothing.
        if (fill(dialog))
            dialog->accept();
        else
            dialog->reject();
    });
}

QStringList entries(const CVelmarDoc &doc, int list)
{
    return doc.keywordLists().list(list).entries();
}

void setList(CVelmarDoc &doc, int list, const QStringList &values)
{
    // Replaces the whole list through ChangeKeywordList, the same path commands use, so the views'
    // models update, as the tab test relies on.
    doc.ChangeKeywordList(list, [&](QStringList &l) { l = values; });
}

} // namespace

class TestKeywordViews : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Rebuilt for each test so settings, lists and undo states do not carry over between
        // tests.
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ProgressPrompt>();
        m_doc = std::make_unique<CVelmarDoc>();
        m_view = std::make_unique<CKeywordListsView>(*m_doc);
    }
    void cleanup()
    {
        // Torn down in reverse order of creation: the view, built over the document, goes first.
        m_view.reset();
        m_doc.reset();
        m_prompt.reset();
        m_roots.reset();
    }

    void tabsShowTheFiveListsAndFollowChanges()
    {
        QCOMPARE(m_view->tabs()->count(), kKeywordListCount);
        QCOMPARE(m_view->tabs()->tabText(4), QStringLiteral("My Keyword List-E"));
        QAbstractItemModel *model = m_view->listView(2)->listView()->model();
        // The tester checks the model's consistency on every change signal and reports breaches as
        // QtTest failures.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        setList(*m_doc, 2, {QStringLiteral("one"), QStringLiteral("two")});
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("two"));
        // Changing list 1 leaves list 2's model at two rows.
        setList(*m_doc, 1, {QStringLiteral("other")});
        QCOMPARE(model->rowCount(), 2);
        // Another project: its lists are shown.
        QVERIFY(m_doc->NewProject(QStringLiteral("Fresh")));
        // A new project brings its own, empty lists, and the same model follows them to zero rows.
        QCOMPARE(model->rowCount(), 0);
    }

    void addDialogAppendsAndUndoRedoStepThroughStates()
    {
        m_view->setCurrentList(1);
        bool seen = false;
        answerNext<CMultipleRowEntryDlg>(
            [](CMultipleRowEntryDlg *d) {
                // Adding asks for no position.
                if (d->positionCombo()->isVisibleTo(d))
                    return false;
                // The blank line is dropped and the CR of the CRLF is trimmed, leaving two
                // entries.
                d->textEdit()->setPlainText(QStringLiteral("web host\n\nshop\r\n"));
                return true;
            },
            &seen);
        QVERIFY(m_view->runCommand(KwCommand::Add));
        QVERIFY(seen);
        QCOMPARE(entries(*m_doc, 1), (QStringList{QStringLiteral("web host"), QStringLiteral("shop")}));
        QVERIFY(m_doc->isModified());

        QVERIFY(m_view->runCommand(KwCommand::Uppercase));
        QCOMPARE(entries(*m_doc, 1).at(0), QStringLiteral("WEB HOST"));
        CKwListView *view = m_view->listView(1);
        // After Add and Uppercase there are undo states and nothing to redo.
        QVERIFY(view->commandEnabled(KwCommand::Undo));
        QVERIFY(!view->commandEnabled(KwCommand::Redo));
        // Ctrl+Z on the list reaches the undo command.
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->activateWindow();
        view->listView()->setFocus();
        QTest::keyClick(view->listView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entries(*m_doc, 1).at(0), QStringLiteral("web host"));
        // Ctrl+Z undid Uppercase. This second undo goes back before the add, so the list is empty
        // and undo is disabled.
        QVERIFY(m_view->runCommand(KwCommand::Undo));
        QVERIFY(entries(*m_doc, 1).isEmpty());
        QVERIFY(!view->commandEnabled(KwCommand::Undo));
        // Two redos replay the add and then Uppercase.
        QVERIFY(m_view->runCommand(KwCommand::Redo));
        QVERIFY(m_view->runCommand(KwCommand::Redo));
        QCOMPARE(entries(*m_doc, 1).at(0), QStringLiteral("WEB HOST"));
    }

    void numberDialogDeletesByWordCountAndRemembers()
    {
        // Word counts are 1, 2 and 3.
        setList(*m_doc, 0, {QStringLiteral("one"), QStringLiteral("two words"), QStringLiteral("three word list")});
        // The command presets the comparison; the number is chosen.
        answerNext<CNumberSelectionDlg>([](CNumberSelectionDlg *d) {
            if (d->compare() != WordCountCompare::MoreThan)
                return false;
            // Index 1 is the number 2. More than 2 words deletes only "three word list".
            d->numberCombo()->setCurrentIndex(1); // 2
            return true;
        });
        QVERIFY(m_view->runCommand(KwCommand::DeleteWordsMore));
        QCOMPARE(entries(*m_doc, 0), (QStringList{QStringLiteral("one"), QStringLiteral("two words")}));
        QCOMPARE(Setting::KeywordCompareMode.get(), int(WordCountCompare::MoreThan));
        // Settings keep the combo index 1, not the number 2.
        QCOMPARE(Setting::KeywordNumber.get(), 1);

        // Select by word count: the chosen form opens with what was remembered.
        int shownCompare = -1;
        answerNext<CNumberSelectionDlg>([&](CNumberSelectionDlg *d) {
            // The dialog opens with the remembered MoreThan. Switching to EqualTo, with the number
            // still 2, selects row 1, "two words".
            shownCompare = d->compareCombo()->currentIndex();
            d->compareCombo()->setCurrentIndex(int(WordCountCompare::EqualTo));
            return true;
        });
        QVERIFY(m_view->runCommand(KwCommand::SelectWordsChosen));
        QCOMPARE(shownCompare, int(WordCountCompare::MoreThan));
        QCOMPARE(m_view->currentView()->selectedRows(), KeywordRows{1});
        // Inverting the selection {1} over two rows gives {0}.
        QVERIFY(m_view->runCommand(KwCommand::InvertSelection));
        QCOMPARE(m_view->currentView()->selectedRows(), KeywordRows{0});
    }

    void removeCharactersDialogUsesPresetsAndRemembers()
    {
        setList(*m_doc, 0, {QStringLiteral("1ab2cd3"), QStringLiteral("x-y")});
        answerNext<CRemoveCharsDlg>([](CRemoveCharsDlg *d) {
            // Choosing "All Digits" fills in its characters.
            d->presetCombo()->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
            // preset's handler, which fills in the characters.
            emit d->presetCombo()->activated(1);
            if (d->charactersCombo()->currentText() != QStringLiteral("0123456789"))
                return false;
            // The numbered command opens the dialog with Middle preset, and the callback checks
            // that.
            return d->position() == KeywordPosition::Middle;
        });
        QVERIFY(m_view->runCommand(2139)); // in the middle
        // Middle spares the first and last characters: 1ab2cd3 loses only its 2, and x-y has no
        // digits.
        QCOMPARE(entries(*m_doc, 0), (QStringList{QStringLiteral("1abcd3"), QStringLiteral("x-y")}));
        // Load reads back the remembered preset, characters and position.
        const KeywordChoices c = KeywordChoices::Load();
        QCOMPARE(c.presetIndex, 1);
        QCOMPARE(c.characters, QStringLiteral("0123456789"));
        QCOMPARE(c.charPosition, KeywordPosition::Middle);

        // Typed characters and a tick box, anywhere.
        answerNext<CRemoveCharsDlg>([](CRemoveCharsDlg *d) {
            // A typed "-" removed anywhere turns x-y into xy. The ticked tab box is stored as
            // KeywordAddTab.
            d->charactersCombo()->setCurrentText(QStringLiteral("-"));
            d->tabBox()->setChecked(true);
            d->positionCombo()->setCurrentIndex(int(KeywordPosition::Anywhere));
            return true;
        });
        QVERIFY(m_view->runCommand(KwCommand::CleanCharsChosen));
        QCOMPARE(entries(*m_doc, 0), (QStringList{QStringLiteral("1abcd3"), QStringLiteral("xy")}));
        QVERIFY(Setting::KeywordAddTab.isOn());
    }

    void searchReplaceDialogReplacesAndRemembers()
    {
        setList(*m_doc, 0, {QStringLiteral("red car"), QStringLiteral("bike")});
        answerNext<CSearchReplaceDlg>([](CSearchReplaceDlg *d) {
            d->findCombo()->setCurrentText(QStringLiteral("car"));
            d->replaceCombo()->setCurrentText(QStringLiteral("auto"));
            return true;
        });
        // ReplaceMultiply keeps the originals and appends a replaced copy of each entry that
        // contains the find text. bike has no match, so it gets no copy.
        QVERIFY(m_view->runCommand(KwCommand::ReplaceMultiply));
        QCOMPARE(entries(*m_doc, 0),
                 (QStringList{QStringLiteral("red car"), QStringLiteral("bike"), QStringLiteral("red auto")}));
        QString shownFind;
        answerNext<CSearchReplaceDlg>([&](CSearchReplaceDlg *d) {
            // FindReplace opens with the remembered find text. Accepting it unchanged replaces car
            // with auto in place, so the remembered replace text is used too, and the duplicate
            // that results is kept.
            shownFind = d->findText();
            return true;
        });
        QVERIFY(m_view->runCommand(KwCommand::FindReplace));
        QCOMPARE(shownFind, QStringLiteral("car"));
        QCOMPARE(entries(*m_doc, 0),
                 (QStringList{QStringLiteral("red auto"), QStringLiteral("bike"), QStringLiteral("red auto")}));
    }

    // Misspell multiplies the list by the kinds ticked in its dialog, as one undo step; Cancel
    // changes nothing.
    void misspellMultipliesTheListByTheChosenKinds()
    {
        // With only missing ticked, "ab" gains "b" and "a", each dropping one character, appended
        // after the original.
        setList(*m_doc, 0, {QStringLiteral("ab")});
        answerNext<CMisspellDlg>([](CMisspellDlg *d) {
            d->duplicateBox()->setChecked(false);
            d->swappedBox()->setChecked(false);
            d->missingBox()->setChecked(true);
            d->qwertyBox()->setChecked(false);
            return true;
        });
        QVERIFY(m_view->runCommand(KwCommand::Misspell));
        QCOMPARE(entries(*m_doc, 0), (QStringList{QStringLiteral("ab"), QStringLiteral("b"), QStringLiteral("a")}));
        // The kinds are remembered for the next time; Cancel changes nothing.
        QList<bool> shown;
        answerNext<CMisspellDlg>([&shown](CMisspellDlg *d) {
            shown = {d->duplicateBox()->isChecked(), d->swappedBox()->isChecked(), d->missingBox()->isChecked(),
                     d->qwertyBox()->isChecked()};
            // Returning false cancels, so the list stays at three entries.
            return false;
        });
        QVERIFY(m_view->runCommand(KwCommand::Misspell));
        // The boxes show the kinds chosen the previous time.
        QCOMPARE(shown, (QList<bool>{false, false, true, false}));
        QCOMPARE(entries(*m_doc, 0).size(), 3);
        // One undo brings back just "ab". So the earlier Misspell was a single undo step, and the
        // cancelled one added none.
        QVERIFY(m_view->runCommand(KwCommand::Undo));
        QCOMPARE(entries(*m_doc, 0), QStringList{QStringLiteral("ab")});
    }

    void entryDialogDrivesContainingAndAppendCommands()
    {
        setList(*m_doc, 0, {QStringLiteral("webhost"), QStringLiteral("myweb"), QStringLiteral("shop")});
        answerNext<CMultipleRowEntryDlg>([](CMultipleRowEntryDlg *d) {
            // The numbered command opens with End preset, and the callback checks that.
            if (d->position() != KeywordPosition::End)
                return false;
            d->textEdit()->setPlainText(QStringLiteral("web"));
            return true;
        });
        QVERIFY(m_view->runCommand(2129)); // delete containing, at end
        // Only myweb ends with web. webhost contains web, but not at the end.
        QCOMPARE(entries(*m_doc, 0), (QStringList{QStringLiteral("webhost"), QStringLiteral("shop")}));

        // Append offers start and end only.
        int offered = 0;
        answerNext<CMultipleRowEntryDlg>([&](CMultipleRowEntryDlg *d) {
            offered = d->positionCombo()->count();
            d->textEdit()->setPlainText(QStringLiteral("s"));
            return true;
        });
        QVERIFY(m_view->runCommand(KwCommand::AppendEnd));
        QCOMPARE(offered, 2);
        // Each entry gets "s" at its end, and the list comes back sorted: shops before webhosts.
        QCOMPARE(entries(*m_doc, 0), (QStringList{QStringLiteral("shops"), QStringLiteral("webhosts")}));
        QCOMPARE(Setting::KeywordWordPosition.get(), int(KeywordPosition::End));
    }

    void copyDialogAppendsSelectedRowsToAnotherList()
    {
        setList(*m_doc, 0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        setList(*m_doc, 3, {QStringLiteral("kept")});
        // Rows 0 and 2 hold a and c.
        m_view->currentView()->selectRows({0, 2});
        answerNext<CCopyToListDlg>([](CCopyToListDlg *d) {
            // Row 3 of the list widget stands for list 3, the target.
            d->listWidget()->setCurrentRow(3);
            return true;
        });
        QVERIFY(m_view->runCommand(KwCommand::ExportSelectedToList));
        QCOMPARE(entries(*m_doc, 3), (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QStringLiteral("c")}));
        // The target list records its own undo state.
        QVERIFY(m_doc->UndoKeywordList(3));
        QCOMPARE(entries(*m_doc, 3), QStringList{QStringLiteral("kept")});

        QVERIFY(m_view->runCommand(KwCommand::CopySelectedCsv));
        // The selected rows are joined with a bare comma, while all entries are joined with a
        // comma and a space.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a,c"));
        QVERIFY(m_view->runCommand(KwCommand::CopyAllCsv));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a, b, c"));
    }

    void questionsMessagesAndProgress()
    {
        QStringList many;
        for (int i = 0; i < 500; ++i)
            many << QStringLiteral("Mississippi %1").arg(i);
        setList(*m_doc, 0, many);
        // Answering No leaves the 500 entries unchanged, but the question is still recorded.
        m_prompt->answers = {Prompt::No};
        QVERIFY(m_view->runCommand(KwCommand::RepeatedChars));
        QCOMPARE(m_prompt->questions.last(), KeywordText::RepeatedCharsQuestion);
        QCOMPARE(entries(*m_doc, 0), many);
        m_prompt->answers = {Prompt::Yes};
        QVERIFY(m_view->runCommand(KwCommand::RepeatedChars));
        // Each run of a repeated letter shrinks to one, so Mississippi becomes Misisipi. The
        // progress title is recorded while the 500 entries are worked through.
        QCOMPARE(entries(*m_doc, 0).at(0), QStringLiteral("Misisipi 0"));
        QCOMPARE(m_prompt->titles.last(), KeywordText::RemovingDuplicateCharacters);

        // Each entry twice, in two letter cases.
        QStringList twice;
        for (int i = 0; i < 250; ++i) {
            // i/26 gives a to j and i%26 gives A to Z. For i=27 the code is bB, giving "Word bB"
            // and "WORD bb", a pair that differs only in letter case, with 250 distinct codes.
            const QString code = QString(QChar(u'a' + i / 26)) + QChar(u'A' + i % 26);
            twice << QStringLiteral("Word ") + code << QStringLiteral("WORD ") + code.toLower();
        }
        setList(*m_doc, 0, twice);
        QVERIFY(m_view->runCommand(KwCommand::Duplicates));
        // Duplicates are compared without regard to case, so one of each pair goes: 500 becomes
        // 250.
        QCOMPARE(m_prompt->messages.last(), QStringLiteral("250 duplicate entries removed."));
        QCOMPARE(entries(*m_doc, 0).size(), 250);
        QVERIFY(m_view->runCommand(KwCommand::Duplicates));
        // A second run finds nothing and reports NoDuplicates.
        QCOMPARE(m_prompt->messages.last(), KeywordText::NoDuplicates);
    }

    void exportAndImportGoThroughTheChosenFile()
    {
        QTemporaryDir dir;
        setList(*m_doc, 0, {QStringLiteral("a"), QStringLiteral("b")});
        CKwListView *view = m_view->currentView();
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        // The chooser returns out for a save and an empty path otherwise.
        view->setFileChooser([&](const QString &, bool save) { return save ? out : QString(); });
        QVERIFY(m_view->runCommand(KwCommand::ExportTab));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A UTF-16LE byte order mark, then a, tab, b, with no line end after the last entry.
        QCOMPARE(f.readAll(), QByteArray("\xff\xfe"
                                         "a\0\t\0b\0",
                                         8));

        const QString in = dir.filePath(QStringLiteral("in.txt"));
        QFile w(in);
        QVERIFY(w.open(QIODevice::WriteOnly));
        // Lines ending in CRLF and in LF both split cleanly, and they are appended after the
        // entries already there.
        w.write("one\r\ntwo\n");
        w.close();
        view->setFileChooser([&](const QString &, bool) { return in; });
        QVERIFY(m_view->runCommand(KwCommand::Import));
        QCOMPARE(entries(*m_doc, 0),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("one"), QStringLiteral("two")}));
    }

private:
    // Held through unique_ptr so that init and cleanup decide both creation and destruction order.
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ProgressPrompt> m_prompt;
    std::unique_ptr<CVelmarDoc> m_doc;
    std::unique_ptr<CKeywordListsView> m_view;
};

QUINTOR_TEST(TestKeywordViews)
#include "test_keyword_views.moc"
