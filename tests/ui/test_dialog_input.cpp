/*
 * Checks that each input dialog keeps its OK button disabled until it holds an input the dialog
 * can use, and that a click on the disabled button does nothing. A table of named cases gives, for
 * each dialog, a factory, a setter for bad input and a setter for good input. The data-driven test
 * makes one row per table key, looks the case up again by that key, finds OK through the dialog's
 * button box, and switches between the two inputs. The other tests cover fresh dialogs, dialogs
 * that accept an empty answer, and the TLD list editor, which is driven from a zero-delay timer
 * while its modal dialog is open.
 */
#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "ui/add_domains_dlg.h"
#include "ui/keyword_dialogs.h"
#include "ui/lookup_dlgs.h"
#include "ui/text_entry_dlg.h"
#include "ui/tld_list_dlg.h"
#include "whois/whois_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// A dialog that takes input, and how to give it a valid and an invalid input.
struct InputCase
{
    // Returns a new dialog that the caller owns; the test puts it straight into a unique_ptr.
    std::function<QDialog *()> make;
    // The two setters are applied in turn (bad, good, bad, good), so each must fully set the state
    // it tests rather than rely on what the other left behind.
    std::function<void(QDialog *)> invalid;
    std::function<void(QDialog *)> valid;
};

// Sets every row, not just the listed ones, so the result does not depend on earlier checks; an
// index past the end is never reached. For example, {0, 3} checks rows 0 and 3 and unchecks all
// other rows.
void setListChecks(QListWidget *list, const QList<int> &checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked.contains(i) ? Qt::Checked : Qt::Unchecked);
}

// The table is built once on the first call, and both the data function and the test read it. The
// keys double as row names, so the test's lookup by name finds the same case that made the row.
const QHash<QString, InputCase> &inputCases()
{
    static const QHash<QString, InputCase> cases = {
        {u"add domains"_s,
         {[] { return new CAddDomainsDlg; },
          [](QDialog *d) { static_cast<CAddDomainsDlg *>(d)->namesEdit()->setPlainText(u"  \n\t\n"_s); },
          [](QDialog *d) { static_cast<CAddDomainsDlg *>(d)->namesEdit()->setPlainText(u"example.com"_s); }}},
        {u"text that must not be empty"_s,
         {[] { return new CTextEntryDlg(u"Edit TLD List"_s, u"TLDs"_s, QString(), nullptr, true); },
          [](QDialog *d) { static_cast<CTextEntryDlg *>(d)->editor()->setPlainText(u" \n "_s); },
          [](QDialog *d) { static_cast<CTextEntryDlg *>(d)->editor()->setPlainText(u"com net"_s); }}},
        {u"lookup without a kind"_s,
         {[] { return new CLookupDlg; },
          [](QDialog *d) { setListChecks(static_cast<CLookupDlg *>(d)->itemList(), {}); },
          [](QDialog *d) {
              setListChecks(static_cast<CLookupDlg *>(d)->itemList(), {0, 3});
          }}},
        {u"lookup without an age"_s,
         {[] {
              // Row 0 is checked before either setter runs, so this case changes only the interval
              // text.
              auto *d = new CLookupDlg;
              setListChecks(d->itemList(), {0});
              return d;
          },
          [](QDialog *d) { static_cast<CLookupDlg *>(d)->intervalEdit()->setText(QString()); },
          [](QDialog *d) { static_cast<CLookupDlg *>(d)->intervalEdit()->setText(u"60"_s); }}},
        {u"lookup with only a kind that is not available"_s,
         {[] { return new CLookupDlg(nullptr, LookupDlgRows().at(0).bit); },
          [](QDialog *d) { setListChecks(static_cast<CLookupDlg *>(d)->itemList(), {1}); },
          [](QDialog *d) {
              // The dialog is built with the bit of the first lookup row. The bad input checks
              // only row 1; the good input adds row 0.
              setListChecks(static_cast<CLookupDlg *>(d)->itemList(), {0, 1});
          }}},
        {u"stop without a kind"_s,
         {[] { return new CStopLookupDlg; },
          [](QDialog *d) { setListChecks(static_cast<CStopLookupDlg *>(d)->itemList(), {}); },
          [](QDialog *d) { setListChecks(static_cast<CStopLookupDlg *>(d)->itemList(), {2}); }}},
        {u"keywords without a word"_s,
         {[] { return new CMultipleRowEntryDlg(u"Add Keywords"_s, u"words"_s, {}, std::nullopt); },
          [](QDialog *d) { static_cast<CMultipleRowEntryDlg *>(d)->textEdit()->setPlainText(u"\r\n\t\n"_s); },
          [](QDialog *d) { static_cast<CMultipleRowEntryDlg *>(d)->textEdit()->setPlainText(u"web\nhost"_s); }}},
        {u"find and replace without both texts"_s,
         {[] { return new CSearchReplaceDlg; },
          [](QDialog *d) {
              // The find text is the same in both setters, so only the replace text decides the
              // case.
              auto *s = static_cast<CSearchReplaceDlg *>(d);
              s->findCombo()->setEditText(u"car"_s);
              s->replaceCombo()->setEditText(QString());
          },
          [](QDialog *d) {
              auto *s = static_cast<CSearchReplaceDlg *>(d);
              s->findCombo()->setEditText(u"car"_s);
              s->replaceCombo()->setEditText(u"auto"_s);
          }}},
        {u"copy without a target list"_s,
         {[] { return new CCopyToListDlg; },
          [](QDialog *d) { static_cast<CCopyToListDlg *>(d)->listWidget()->setCurrentRow(-1); },
          [](QDialog *d) { static_cast<CCopyToListDlg *>(d)->listWidget()->setCurrentRow(2); }}},
        {u"remove no characters"_s,
         {[] { return new CRemoveCharsDlg(std::nullopt); },
          [](QDialog *d) {
              // Clears the typed characters and unchecks the tab, CR and LF boxes. The good setter
              // then checks only LF, so that one box is the whole difference.
              auto *r = static_cast<CRemoveCharsDlg *>(d);
              r->charactersCombo()->setEditText(QString());
              for (QCheckBox *box : {r->tabBox(), r->crBox(), r->lfBox()})
                  box->setChecked(false);
          },
          [](QDialog *d) { static_cast<CRemoveCharsDlg *>(d)->lfBox()->setChecked(true); }}},
    };
    return cases;
}

// Returns null when the dialog has no button box or the box has no OK button; the parameterised
// test checks for null, but the fixed tests dereference it directly.
QPushButton *okOf(QDialog *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

} // namespace

class TestDialogInput : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so every case starts from
    // fresh temporary roots and a fresh scripted prompt.
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
    }
    // Releases the two helpers in the reverse order of their creation.
    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    void okWaitsForValidInput_data()
    {
        QTest::addColumn<QString>("name");
        // QHash order is unspecified, so the order of the rows may change between runs.
        for (auto it = inputCases().cbegin(); it != inputCases().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    // OK is offered only while the input is one the dialog can act on; a click on the disabled
    // button does not close the dialog.
    void okWaitsForValidInput()
    {
        QFETCH(QString, name);
        const InputCase &c = inputCases().value(name);
        std::unique_ptr<QDialog> dialog(c.make());
        QPushButton *ok = okOf(dialog.get());
        QVERIFY(ok);
        // The dialog must be shown, otherwise the isVisible check after the click would prove
        // nothing.
        dialog->show();

        c.invalid(dialog.get());
        QVERIFY(!ok->isEnabled());
        // A disabled button emits no clicked signal, so the dialog stays open and result() keeps
        // its initial value, which equals Rejected.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));

        c.valid(dialog.get());
        QVERIFY(ok->isEnabled());
        // Going back to bad input proves that the button follows the input both ways instead of
        // staying enabled once it has been turned on.
        c.invalid(dialog.get());
        QVERIFY(!ok->isEnabled());
        c.valid(dialog.get());
        // With good input the click accepts the dialog, which sets result() to Accepted.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // A fresh dialog with nothing typed starts with OK disabled.
    void emptyDialogsStartWithOkDisabled()
    {
        CAddDomainsDlg add;
        QVERIFY(!okOf(&add)->isEnabled());
        CLookupDlg lookup; // no row checked on a fresh profile
        QVERIFY(!okOf(&lookup)->isEnabled());
        CStopLookupDlg stop;
        QVERIFY(!okOf(&stop)->isEnabled());
        CCopyToListDlg copy;
        QVERIFY(!okOf(&copy)->isEnabled());
    }

    // Where an empty answer means something (notes cleared, a list emptied), OK takes it.
    void emptyAnswersThatMeanSomethingAreTaken()
    {
        CTextEntryDlg notes(u"Add Domain Notes-A"_s, u"Please enter the domain notes below and click OK."_s, QString());
        QVERIFY(okOf(&notes)->isEnabled());
        CMultipleRowEntryDlg list(u"Tagged Emails"_s, u"prompt"_s, {}, std::nullopt);
        // The empty-allowed flag is set after construction, and the check then expects OK to be
        // enabled with no text at all.
        list.setEmptyAllowed(true);
        QVERIFY(okOf(&list)->isEnabled());
    }

    // The TLD list editor, opened from the domain input dialogs, waits for a TLD: an empty
    // list would quietly bring back the built-in one.
    void tldListEditorWaitsForATld()
    {
        // This starts as true, so the test passes only if the timer callback ran and found the
        // button disabled.
        bool okWhenEmpty = true;
        bool seen = false;
        // A zero-delay single shot fires once an event loop runs. The callback acts on whichever
        // widget is modal at that time, expected to be the editor that EditTldCheckList opens.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<CTextEntryDlg *>(QApplication::activeModalWidget());
            // If the modal widget is not a text entry dialog, nothing is closed and seen stays
            // false, which fails the check below.
            if (!dialog)
                return;
            seen = true;
            dialog->editor()->clear();
            okWhenEmpty = dialog->okButton()->isEnabled();
            dialog->editor()->setPlainText(u"com\nexample"_s);
            // Clicking OK closes the editor with two TLDs, so EditTldCheckList should return true
            // and save them.
            dialog->okButton()->click();
        });
        QVERIFY(EditTldCheckList(nullptr));
        QVERIFY(seen);
        QVERIFY(!okWhenEmpty);
        QStringList tlds;
        // The saved list is read back; its order must match the order of the typed lines.
        LoadTldCheckList(tlds);
        QCOMPARE(tlds, (QStringList{u"com"_s, u"example"_s}));
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestDialogInput)
#include "test_dialog_input.moc"
