/*
 * Exercises the TLD picker two ways: as a bare check model with its filter proxy, and inside each
 * dialog that embeds it (Add Domains, the keyword and template generators, and the TLD list
 * editor). openHost builds any of the four hosts by name, so data-driven rows can repeat one check
 * per host. chooseInCombo and answerSetName stand in for the user at the set chooser and at the
 * modal set-name question. init gives each test function and each data row its own TempRoots and
 * ScriptedPrompt. The prompt records every message, question and severity, and hands out the
 * answers a test queues beforehand.
 */
#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/document.h"
#include "lookup/lookup_engine.h"
#include "names/domain_input.h"
#include "platform/settings_tree.h"
#include "ui/add_domains_dlg.h"
#include "ui/command_table.h"
#include "ui/generator_dlgs.h"
#include "ui/main_window.h"
#include "ui/tld_list_dlg.h"
#include "ui/tld_picker.h"
#include "whois/tld_sets.h"
#include "whois/whois_settings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// A dialog with a TLD picker in it, as the user opens it.
struct PickerHost
{
    // The dialog is owned here. picker is only a pointer taken from it and is never freed through
    // this struct, so it must not be used once dialog is gone.
    std::unique_ptr<QDialog> dialog;
    CTldPicker *picker = nullptr;
};

// Each branch builds one host and stores the dialog together with its picker. A name matching none
// of the first three, such as "tld list editor" in kHosts, opens the list editor seeded with
// TldCheckListEditText().
PickerHost openHost(const QString &which)
{
    PickerHost host;
    if (which == u"add domains"_s) {
        auto *d = new CAddDomainsDlg;
        host = {std::unique_ptr<QDialog>(d), d->tldPicker()};
    } else if (which == u"keywords"_s) {
        auto *d = new CKeywordGenDlg;
        host = {std::unique_ptr<QDialog>(d), d->tldPicker()};
    } else if (which == u"templates"_s) {
        auto *d = new CTemplateGenDlg;
        host = {std::unique_ptr<QDialog>(d), d->tldPicker()};
    } else {
        auto *d = new CTldListEditDlg(TldCheckListEditText());
        host = {std::unique_ptr<QDialog>(d), d->tldPicker()};
    }
    return host;
}

// These are the four names openHost understands; data functions loop over them so each case runs
// once per host.
const QStringList kHosts{u"add domains"_s, u"keywords"_s, u"templates"_s, u"tld list editor"_s};

// Lowers every entry, sorts, then drops repeats, so comparisons ignore case, order and duplicates.
// For example, {"IO", "com", "io"} becomes {"com", "io", "io"} and then {"com", "io"}.
QStringList lowerSorted(QStringList tlds)
{
    for (QString &t : tlds)
        t = t.toLower();
    tlds.sort();
    tlds.removeDuplicates();
    return tlds;
}

// Gives the members of a set by name, as filled by TldsOfSet; used both for built-in names and for
// sets the user saved.
QStringList setOf(const QString &name)
{
    QStringList tlds;
    TldsOfSet(name, tlds);
    return tlds;
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so it is
// emitted by hand to look like a pick. A name missing from the chooser fails with that name as the
// message.
void chooseInCombo(CTldPicker *picker, const QString &name)
{
    QComboBox *combo = picker->setCombo();
    const int index = combo->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Answers the set-name question the next time one is asked: typed is the name given, or
// Cancel when it is null.
void answerSetName(const QString &typed, bool *asked)
{
    // The zero-delay timer fires once the event loop runs, which here is inside the modal input
    // dialog opened by the button click that follows. The answer must therefore be armed before
    // that click. When the active modal widget is no QInputDialog, nothing is answered and *asked
    // is left alone, which is why callers assert it. The pointer is captured, so the bool must
    // outlive the click.
    QTimer::singleShot(0, [typed, asked] {
        auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!ask)
            return;
        *asked = true;
        // A null string means Cancel; an empty but non-null one would be typed in as an empty
        // name.
        if (typed.isNull()) {
            ask->reject();
            return;
        }
        ask->setTextValue(typed);
        ask->accept();
    });
}

// Takes OK from the first button box found in the dialog, so a click on it goes the way a user's
// click would.
QPushButton *okOf(QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

} // namespace

class TestTldPicker : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls init before every test function and every data row, so each run gets its own roots
    // and prompt.
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
    }
    // Torn down in the reverse order of creation.
    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    // The model alone, under the model tester: a reset, ticks one by one and many at once, a
    // set with a TLD the list did not have, and the filter over it.
    void modelAndFilterPassTheModelTester()
    {
        CTldCheckModel model;
        // The tester checks the model's invariants on each change it signals and reports a breach
        // as a QtTest failure; shownTester does the same for the proxy.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        CTldFilterModel shown;
        shown.setSourceModel(&model);
        QAbstractItemModelTester shownTester(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Loading every TLD state resets the model. More than 1400 rows means the whole table is
        // in, with com first and unchecked.
        model.setStates(AllTldCheckStates());
        const int rows = model.rowCount();
        QVERIFY(rows > 1400);
        QCOMPARE(model.index(0).data().toString(), u"com"_s);
        QCOMPARE(model.index(0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);
        // An internationalised TLD shows its Unicode form beside the xn-- one.
        const int idn = model.rowOf(u"XN--P1AI"_s);
        QVERIFY(idn > 0);
        QCOMPARE(model.index(idn).data().toString(), u"xn--p1ai (\u0440\u0444)"_s);
        // A table TLD's tooltip carries its whois details.
        QVERIFY(model.index(model.rowOf(u"io"_s)).data(Qt::ToolTipRole).toString().contains(u"whois"_s));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A single tick made through setData is reported by checkedTlds under that row's display
        // text.
        QVERIFY(model.setData(model.index(1), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.checkedTlds(), QStringList{model.index(1).data().toString()});
        // A set is one change over the rows it touches, and a TLD the list lacks is appended.
        changed.clear();
        model.checkExactly({u"io"_s, u"COM"_s, u"gov.example"_s}, true);
        QCOMPARE(changed.count(), 1);
        // gov.example is not in the table, so it is appended as row rows, and rowOf finds it in
        // any letter case. "COM" ticks the existing com row instead of adding one.
        QCOMPARE(model.rowCount(), rows + 1);
        QCOMPARE(model.rowOf(u"Gov.Example"_s), rows);
        QCOMPARE(lowerSorted(model.checkedTlds()), (QStringList{u"com"_s, u"gov.example"_s, u"io"_s}));
        QCOMPARE(model.checkedCount(), 3);

        // The filter drops a leading dot and ignores case, so ".IO" leaves just the io row. An
        // untick made through the proxy lands on the source row.
        shown.setFilterText(u".IO"_s);
        QCOMPARE(shown.rowCount(), 1);
        QCOMPARE(shown.index(0, 0).data(Qt::EditRole).toString(), u"io"_s);
        QVERIFY(shown.setData(shown.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!model.isChecked(model.rowOf(u"io"_s)));
        // Typing the Unicode form also finds the IDN row.
        shown.setFilterText(u"\u0440\u0444"_s);
        QCOMPARE(shown.rowCount(), 1);
        // An empty filter shows every row again, the appended one included.
        shown.setFilterText(QString());
        QCOMPARE(shown.rowCount(), rows + 1);

        changed.clear();
        // Rows given out of order and apart still arrive as one dataChanged, and the model's own
        // count agrees with its list.
        model.setRowsChecked({5, 2, 9}, true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.checkedCount(), static_cast<int>(model.checkedTlds().size()));
    }

    void filterNarrowsAndClears_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");

        // As these rows expect, a TLD shows when one of its dot-separated labels begins with the
        // text. "co" shows com, coop, co.uk and com.au but not eco; "uk" shows co.uk but not
        // suzuki; ".IO" shows io but not bio.
        for (const QString &host : kHosts) {
            const QByteArray h = host.toUtf8();
            QTest::addRow("%s: co", h.constData())
                << host << u"co"_s << QStringList{u"co"_s, u"com"_s, u"coop"_s, u"co.uk"_s, u"com.au"_s}
                << QStringList{u"eco"_s, u"net"_s, u"uk"_s};
            QTest::addRow("%s: a label after the dot", h.constData())
                << host << u"uk"_s << QStringList{u"uk"_s, u"co.uk"_s} << QStringList{u"com"_s, u"suzuki"_s};
            QTest::addRow("%s: leading dot and capitals", h.constData())
                << host << u".IO"_s << QStringList{u"io"_s} << QStringList{u"com"_s, u"bio"_s};
            QTest::addRow("%s: nothing matches", h.constData())
                << host << u"qqzz"_s << QStringList() << QStringList{u"com"_s};
        }
    }

    void filterNarrowsAndClears()
    {
        QFETCH(QString, host);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);

        PickerHost h = openHost(host);
        CTldPicker *picker = h.picker;
        // Unfiltered, the picker holds the whole table and shows all of it.
        const int all = picker->count();
        QVERIFY(all > 1400);
        QCOMPARE(picker->shownTlds().size(), all);
        // net is ticked before filtering so the end of the test can show that filtering and
        // clearing keep ticks.
        picker->setChecked(u"net"_s, true);

        // keyClicks types one character at a time, so the filter is reapplied after each key as a
        // user would see it.
        QTest::keyClicks(picker->filterEdit(), typed);
        const QStringList now = picker->shownTlds();
        for (const QString &tld : shown)
            QVERIFY2(now.contains(tld), qPrintable(tld + u" missing from "_s + now.join(u' ')));
        for (const QString &tld : hidden)
            QVERIFY2(!now.contains(tld), qPrintable(tld));
        QVERIFY(now.size() < all);
        // The summary text begins with the count of shown TLDs, matching shownTlds.
        QVERIFY(picker->summaryLabel()->text().startsWith(u"%1 shown"_s.arg(now.size())));
        // The first match is the current row, ready for Space.
        if (!now.isEmpty())
            QCOMPARE(picker->view()->currentIndex().data(Qt::EditRole).toString(), now.first());

        // Escape clears the filter (and leaves the dialog open); every TLD is back, ticks kept.
        QTest::keyClick(picker->filterEdit(), Qt::Key_Escape);
        QVERIFY(picker->filterEdit()->text().isEmpty());
        QCOMPARE(picker->shownTlds(), picker->tlds());
        QCOMPARE(picker->count(), all);
        QVERIFY(picker->isChecked(u"net"_s));
        QCOMPARE(h.dialog->result(), 0);
    }

    // From the keyboard: the filter comes first, Down goes into the list, Space ticks, Up at the
    // top goes back, and Return in the filter does not close the dialog.
    void keyboardFilterThenDownThenSpace()
    {
        CAddDomainsDlg dlg;
        // The dialog is shown and exposed first, since focus changes only take effect in a visible
        // window.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CTldPicker *picker = dlg.tldPicker();
        // Focus given to the picker itself ends up in its filter edit.
        picker->setFocus();
        QCOMPARE(dlg.focusWidget(), picker->filterEdit());
        // Tab from the names reaches the filter first.
        QWidget *next = dlg.namesEdit()->nextInFocusChain();
        // Widgets that take no Tab focus are skipped, as Tab would skip them, to find the first
        // stop after the names edit.
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, picker->filterEdit());

        QTest::keyClicks(picker->filterEdit(), u"io"_s);
        QTest::keyClick(picker->filterEdit(), Qt::Key_Down);
        QCOMPARE(dlg.focusWidget(), picker->view());
        QCOMPARE(picker->view()->currentIndex().data(Qt::EditRole).toString(), u"io"_s);
        // Space toggles the current row, which Down made the first match.
        QTest::keyClick(picker->view(), Qt::Key_Space);
        QCOMPARE(picker->checkedTlds(), QStringList{u"io"_s});
        QTest::keyClick(picker->view(), Qt::Key_Up);
        QCOMPARE(dlg.focusWidget(), picker->filterEdit());
        // Return in the filter leaves the dialog open and moves focus into the list.
        QTest::keyClick(picker->filterEdit(), Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.focusWidget(), picker->view());
    }

    void checkAllTicksWhatTheFilterShows()
    {
        CAddDomainsDlg dlg;
        CTldPicker *picker = dlg.tldPicker();
        // With "uk" typed, the check-all box ticks exactly the rows shown. Once the filter is
        // cleared, unchecking the box leaves nothing ticked.
        QTest::keyClicks(picker->filterEdit(), u"uk"_s);
        const QStringList shown = picker->shownTlds();
        dlg.checkAllBox()->setChecked(true);
        QCOMPARE(picker->checkedTlds(), shown);
        picker->filterEdit()->clear();
        dlg.checkAllBox()->setChecked(false);
        QVERIFY(picker->checkedTlds().isEmpty());
    }

    void eachPresetTicksItsSetExactly_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("set");
        // Every built-in set is tried in Add Domains; each other host gets one set.
        for (const QString &set : BuiltInTldSetNames())
            QTest::addRow("add domains: %s", qPrintable(set)) << u"add domains"_s << set;
        QTest::newRow("keywords: Default") << u"keywords"_s << TldSetName::Default;
        QTest::newRow("templates: All country code") << u"templates"_s << TldSetName::AllCountryCode;
        QTest::newRow("tld list editor: Popular") << u"tld list editor"_s << TldSetName::Popular;
    }

    void eachPresetTicksItsSetExactly()
    {
        QFETCH(QString, host);
        QFETCH(QString, set);
        const QStringList expected = lowerSorted(setOf(set));
        // A floor of 20 keeps an empty or tiny set from passing trivially.
        QVERIFY(expected.size() >= 20);

        PickerHost h = openHost(host);
        CTldPicker *picker = h.picker;
        // Ticks of every kind beforehand: a check-list TLD, a table TLD, an IDN.
        for (const QString &tld : {u"edu"_s, u"museum"_s, u"xn--p1ai"_s})
            QVERIFY(picker->setChecked(tld, true));
        // A filter does not narrow what a set ticks.
        QTest::keyClicks(picker->filterEdit(), u"net"_s);
        // checksChanged must fire at least once for the choice of set.
        QSignalSpy changed(picker, &CTldPicker::checksChanged);
        chooseInCombo(picker, set);
        // The earlier ticks are gone and the "net" filter narrowed nothing: the ticks are exactly
        // the set's, and the chooser names it.
        QCOMPARE(lowerSorted(picker->checkedTlds()), expected);
        QCOMPARE(picker->setCombo()->currentText(), set);
        QVERIFY(changed.count() >= 1);

        if (host == u"tld list editor"_s) {
            auto *editor = static_cast<CTldListEditDlg *>(h.dialog.get());
            // In the list editor, the text's tokens follow the ticks.
            QCOMPARE(lowerSorted(TldCheckListTokens(editor->text())), expected);
        }
        if (host != u"add domains"_s)
            return;
        // OK keeps exactly these ticks, TLDs from the whole table and a set's own ones included.
        auto *add = static_cast<CAddDomainsDlg *>(h.dialog.get());
        add->namesEdit()->setPlainText(u"shop"_s);
        // Accepting keeps the ticks in three places: the dialog's own list, the profile read by
        // CheckedTlds, and a fresh Add Domains dialog.
        add->accept();
        QCOMPARE(add->result(), int(QDialog::Accepted));
        QCOMPARE(lowerSorted(add->checkedTlds()), expected);
        QCOMPARE(lowerSorted(CheckedTlds()), expected);
        CAddDomainsDlg again;
        QCOMPARE(lowerSorted(again.tldPicker()->checkedTlds()), expected);
    }

    void ownSetIsKeptAndABuiltInNameIsRefused()
    {
        {
            // The inner block destroys this dialog, so the later dialog can learn of the saved set
            // only through the profile.
            CAddDomainsDlg dlg;
            CTldPicker *picker = dlg.tldPicker();
            // Delete stays disabled while no user set is chosen.
            QVERIFY(!picker->deleteSetButton()->isEnabled());
            for (const QString &tld : {u"com"_s, u"io"_s, u"co.uk"_s})
                QVERIFY(picker->setChecked(tld, true));
            bool asked = false;
            // The name, typed with spaces round it, is saved trimmed as "Mine", with no message,
            // and choosing it enables Delete.
            answerSetName(u"  Mine "_s, &asked);
            picker->saveSetButton()->click();
            QVERIFY(asked);
            QCOMPARE(m_prompt->messages, QStringList());
            QCOMPARE(picker->setCombo()->currentText(), u"Mine"_s);
            QVERIFY(picker->deleteSetButton()->isEnabled());

            // A built-in name, in any letter case, is refused with the reason; nothing changes.
            asked = false;
            answerSetName(u"popular"_s, &asked);
            picker->saveSetButton()->click();
            QVERIFY(asked);
            QCOMPARE(m_prompt->messages.size(), 1);
            QVERIFY2(m_prompt->messages.first().contains(u"\"popular\" is a built-in set"_s),
                     qPrintable(m_prompt->messages.first()));
            QCOMPARE(m_prompt->severities.first(), Prompt::Warning);
            // After the refusal neither the user sets nor the Popular set have changed.
            QCOMPARE(UserTldSetNames(), QStringList{u"Mine"_s});
            QCOMPARE(setOf(TldSetName::Popular), PopularTlds());
            dlg.reject();
        }

        // Another dialog, opened later, offers it; choosing it ticks exactly its TLDs.
        CTemplateGenDlg dlg;
        CTldPicker *picker = dlg.tldPicker();
        // net is ticked first so the check shows that choosing Mine replaces it.
        QVERIFY(picker->setChecked(u"net"_s, true));
        chooseInCombo(picker, u"Mine"_s);
        QCOMPARE(lowerSorted(picker->checkedTlds()), (QStringList{u"co.uk"_s, u"com"_s, u"io"_s}));

        // Saving under its name again asks first; No keeps the old one.
        picker->setChecked(u"io"_s, false);
        bool asked = false;
        m_prompt->answers << Prompt::No;
        answerSetName(u"mine"_s, &asked);
        picker->saveSetButton()->click();
        QCOMPARE(m_prompt->questions.size(), 1);
        QCOMPARE(lowerSorted(setOf(u"Mine"_s)), (QStringList{u"co.uk"_s, u"com"_s, u"io"_s}));

        // Deleting it asks, then it is gone from the chooser and the profile.
        chooseInCombo(picker, u"Mine"_s);
        // Yes to the delete question removes the set from the profile and from the chooser, which
        // is left with no current entry.
        m_prompt->answers << Prompt::Yes;
        picker->deleteSetButton()->click();
        QCOMPARE(m_prompt->questions.size(), 2);
        QVERIFY(UserTldSetNames().isEmpty());
        QCOMPARE(picker->setCombo()->findText(u"Mine"_s), -1);
        QCOMPARE(picker->setCombo()->currentIndex(), -1);
    }

    // A profile written before every TLD was offered reads as it did: the check-list order, its
    // marks, and OK writes no mark for the table's TLDs left unticked.
    void olderProfileReadsTheSame()
    {
        // The check list and its marks are written the way an older profile holds them. com has no
        // mark and org is marked 0, so only net and co.uk start ticked.
        SaveTldCheckList(u"org net com co.uk"_s);
        writeProfileInt(InputProfile::Tlds, u"net"_s, 1);
        writeProfileInt(InputProfile::Tlds, u"co.uk"_s, 1);
        writeProfileInt(InputProfile::Tlds, u"org"_s, 0);
        CAddDomainsDlg dlg;
        CTldPicker *picker = dlg.tldPicker();
        // The four list TLDs come first, and com appears once, not again from the table.
        QCOMPARE(picker->tlds().mid(0, 4), (QStringList{u"com"_s, u"net"_s, u"org"_s, u"co.uk"_s}));
        QCOMPARE(picker->tlds().count(u"com"_s), 1);
        QCOMPARE(picker->checkedTlds(), (QStringList{u"net"_s, u"co.uk"_s}));
        dlg.namesEdit()->setPlainText(u"shop"_s);
        dlg.accept();
        QCOMPARE(dlg.checkedTlds(), (QStringList{u"net"_s, u"co.uk"_s}));
        // After OK, the profile holds marks for the four list TLDs only, none for the rest of the
        // table.
        QCOMPARE(lowerSorted(profile().valueNames(InputProfile::Tlds)),
                 (QStringList{u"co.uk"_s, u"com"_s, u"net"_s, u"org"_s}));
        QCOMPARE(CheckedTlds(), (QStringList{u"net"_s, u"co.uk"_s}));
    }

    // Add Domains from the window: the names go to the Domain Finder crossed with the ticked
    // TLDs, one of them found with the filter in the whole table.
    void addDomainsOkHandsTheTickedTldsToTheInput()
    {
        CMainFrame frame(MainFrameOptions{.pso = true, .cbso = true, .dlo = true});
        frame.StartUp();
        frame.engine()->setPaused(true);
        bool seen = false;
        // The timer fires inside the modal dialog that RunCommand opens; seen proves the dialog
        // was found and filled.
        QTimer::singleShot(0, [&seen] {
            auto *dlg = qobject_cast<CAddDomainsDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            // best.net already carries a TLD, while shop is crossed with both ticks, so the finder
            // holds 3 records: shop.com, shop.io and best.net.
            dlg->namesEdit()->setPlainText(u"shop\nbest.net"_s);
            CTldPicker *picker = dlg->tldPicker();
            QTest::keyClicks(picker->filterEdit(), u"io"_s);
            QTest::keyClick(picker->filterEdit(), Qt::Key_Down);
            QTest::keyClick(picker->view(), Qt::Key_Space);
            picker->setChecked(u"com"_s, true);
            okOf(dlg)->click();
        });
        QVERIFY(frame.RunCommand(Cmd::AddDomainsFinder));
        QVERIFY(seen);
        const CDomainFinderData &finder = frame.document()->finder();
        QCOMPARE(finder.size(), 3);
        for (const QString &name : {u"shop.com"_s, u"shop.io"_s, u"best.net"_s})
            QVERIFY2(finder.FindRecord(name) >= 0, qPrintable(name));
        // Kept for the next dialog and for the command line.
        QCOMPARE(CheckedTlds(), (QStringList{u"com"_s, u"io"_s}));
        frame.document()->setModified(false);
    }

    // The TLD list editor: the ticks follow the text, and a tick, an untick or a set changes the
    // text while what else was typed stays.
    void tldListEditorTicksAndTextFollowEachOther()
    {
        // The stored check list sets both the order of the first rows and the ticks.
        SaveTldCheckList(u"org net com"_s);
        bool seen = false;
        QTimer::singleShot(0, [&seen] {
            auto *dlg = qobject_cast<CTldListEditDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            CTldPicker *picker = dlg->tldPicker();
            QCOMPARE(picker->tlds().mid(0, 3), (QStringList{u"org"_s, u"net"_s, u"com"_s}));
            QCOMPARE(picker->checkedTlds(), (QStringList{u"org"_s, u"net"_s, u"com"_s}));
            // Ticking io appends its token to the text, and unticking net removes only that token.
            picker->setChecked(u"io"_s, true);
            QCOMPARE(dlg->text(), u"org net com io"_s);
            picker->setChecked(u"net"_s, false);
            QCOMPARE(dlg->text(), u"org com io"_s);

            dlg->editor()->moveCursor(QTextCursor::End);
            QTest::keyClick(dlg->editor(), Qt::Key_Return);
            // The typed "de;example" ticks de, and example stays in the text.
            QTest::keyClicks(dlg->editor(), u"de;example"_s);
            QVERIFY(picker->isChecked(u"de"_s));
            picker->setChecked(u"io"_s, false);
            // Unticking io removes its token but leaves the typed line as it was.
            QCOMPARE(dlg->text(), u"org com\nde;example"_s);

            // Choosing Popular keeps the typed text at the front and ends with exactly Popular's
            // TLDs plus example as tokens.
            chooseInCombo(picker, TldSetName::Popular);
            QCOMPARE(lowerSorted(TldCheckListTokens(dlg->text())),
                     lowerSorted(PopularTlds() + QStringList{u"example"_s}));
            QVERIFY(dlg->text().startsWith(u"org com\nde;example "_s));
            dlg->okButton()->click();
        });
        // EditTldCheckList runs the dialog modally and returns true after OK; the saved list then
        // holds the same tokens.
        QVERIFY(EditTldCheckList(nullptr));
        QVERIFY(seen);
        QStringList tlds;
        LoadTldCheckList(tlds);
        QCOMPARE(lowerSorted(tlds), lowerSorted(PopularTlds() + QStringList{u"example"_s}));
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestTldPicker)
#include "test_tld_picker.moc"
