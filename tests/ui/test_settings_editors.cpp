/*
 * Tests the general settings grid dialog, the two shared-list editors (tagged e-mails and invalid
 * site IPs), and how the main window's Tools menu reaches them. Each test gets a temporary
 * settings root, a scripted prompt and an empty site IP list. Modal dialogs are driven through
 * onNextDialog, which must be called before the call that blocks on the dialog; the inspection
 * then runs inside the dialog's event loop and has to close the dialog itself. The grid tests
 * check that every edit is written to its setting at once, that a refused value is reported and
 * reverted, and that the window size is remembered.
 */
#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/document.h"
#include "data/shared_list_edits.h"
#include "lookup/lookup_engine.h"
#include "lookup/relookup.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/generic_setup_dlg.h"
#include "ui/keyword_dialogs.h"
#include "ui/main_window.h"
#include "ui/shared_list_dlgs.h"
#include "whois/site_ips.h"
#include "whois/whois_settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// Runs inspect on the next modal dialog once it is up; inspect closes it.
void onNextDialog(const std::function<void(QDialog *)> &inspect)
{
    // A zero-delay single shot fires only once an event loop runs, here the modal dialog's own. If
    // no modal widget is active at that moment, inspect is silently skipped.
    QTimer::singleShot(0, [inspect] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            inspect(dialog);
    });
}

// Column 0 of each child holds the setting name; they are collected in display order.
QStringList childKeys(const QTreeWidgetItem *category)
{
    QStringList keys;
    for (int i = 0; i < category->childCount(); ++i)
        keys << category->child(i)->text(0);
    return keys;
}

// Joins every label's text with line feeds, so a test can look for a prompt without knowing which
// label holds it.
QString labelTexts(const QWidget *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(u'\n');
}

// The menu entry of a command, as the user finds it.
QAction *menuEntry(CMainFrame &frame, const QString &menuTitle, int id)
{
    // Menus are matched on their exact text, including the & mnemonic. Entries are matched on the
    // integer in their data, so the command id, not the caption, finds the action; null if no menu
    // or entry matches.
    for (QAction *menuAction : frame.menuBar()->actions()) {
        if (menuAction->text() != menuTitle || !menuAction->menu())
            continue;
        for (QAction *entry : menuAction->menu()->actions()) {
            if (entry->data().toInt() == id)
                return entry;
        }
    }
    return nullptr;
}

} // namespace

class TestSettingsEditors : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
        // The site IP list is global and not covered by the temporary roots, so it is emptied both
        // before and after each test.
        SiteIps::replace({});
    }
    void cleanup()
    {
        SiteIps::replace({});
        m_prompt.reset();
        m_roots.reset();
    }

    void generalSettingsGridShowsTheTableInOrder()
    {
        CGenericSetupDlg dlg;
        QCOMPARE(dlg.windowTitle(), u"Generic Application Settings"_s);
        QTreeWidget *grid = dlg.grid();
        QCOMPARE(grid->topLevelItemCount(), 2);
        QCOMPARE(grid->topLevelItem(0)->text(0), u"Settings"_s);
        QCOMPARE(grid->topLevelItem(1)->text(0), u"Whois Settings"_s);
        // The names must appear in exactly this order, because the grid shows the settings table
        // in order.
        QCOMPARE(childKeys(grid->topLevelItem(0)),
                 (QStringList{u"Append WWW for DNS Check"_s, u"Sort TLD-Wise on # click"_s, u"Enable IDN Support"_s,
                              u"Edit Categories on Double Click"_s, u"Custom Double Click URL"_s, u"Lookup Interval"_s,
                              u"Prevent Hidden Data Panel"_s, u"Minimize Whois Lookups"_s}));
        // The markup shows as markup; the item's name is the key without it.
        QCOMPARE(childKeys(grid->topLevelItem(1)),
                 (QStringList{u"Global Whois Interval (secs)"_s, u"Global Whois Max Connections"_s}));

        // Switches are check boxes; numbers and texts are edited in place.
        QVERIFY(dlg.gridItem(u"Enable IDN Support"_s)->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(dlg.gridItem(u"Lookup Interval"_s)->flags() & Qt::ItemIsEditable);
        QVERIFY(dlg.gridItem(u"Custom Double Click URL"_s)->flags() & Qt::ItemIsEditable);

        // Defaults read from a fresh root: switches show 0 or 1, the lookup interval 1440 minutes,
        // an unset URL an empty string, and both whois overrides -1.
        QCOMPARE(dlg.gridValue(u"Append WWW for DNS Check"_s), u"0"_s);
        QCOMPARE(dlg.gridValue(u"Sort TLD-Wise on # click"_s), u"1"_s);
        QCOMPARE(dlg.gridValue(u"Lookup Interval"_s), u"1440"_s);
        QCOMPARE(dlg.gridValue(u"Custom Double Click URL"_s), QString());
        QCOMPARE(dlg.gridValue(u"Global Whois Interval (secs)"_s), u"-1"_s);
        QCOMPARE(dlg.gridValue(u"Global Whois Max Connections"_s), u"-1"_s);
    }

    // The whois overrides show -1 until they are changed, and start-up puts -1 back when
    // asked to.
    void whoisOverridesShowMinusOneUntilChanged()
    {
        {
            CGenericSetupDlg dlg;
            QCOMPARE(dlg.gridValue(u"Global Whois Max Connections"_s), u"-1"_s);
            // SetGridValue returns true and the value is in force at once, so
            // GlobalWhoisMaxConnections reads back 8 while the dialog is still open.
            QVERIFY(dlg.SetGridValue(u"Global Whois Max Connections"_s, u"8"_s));
            QCOMPARE(GlobalWhoisMaxConnections(), 8);
        }
        // Called with no dialog open, as at start-up; the next dialog must show -1 for both
        // overrides again.
        ResetGlobalWhoisOverridesAtStartup();
        CGenericSetupDlg again;
        QCOMPARE(again.gridValue(u"Global Whois Max Connections"_s), u"-1"_s);
        QCOMPARE(again.gridValue(u"Global Whois Interval (secs)"_s), u"-1"_s);
    }

    // Every change is written at once, the way the user makes it.
    void changesInTheGridAreWrittenAtOnce()
    {
        CGenericSetupDlg dlg;
        // The dialog must be shown so the in-place editor can be opened and take keyboard focus.
        dlg.show();
        // Column 1 holds the value and its check box; column 0 holds the name.
        dlg.gridItem(u"Enable IDN Support"_s)->setCheckState(1, Qt::Checked);
        QVERIFY(Setting::EnableIdnSupport.isOn());
        dlg.gridItem(u"Minimize Whois Lookups"_s)->setCheckState(1, Qt::Unchecked);
        QVERIFY(!Setting::MinimizeWhoisLookups.isOn());

        // A number through its editor.
        QTreeWidgetItem *interval = dlg.gridItem(u"Lookup Interval"_s);
        dlg.grid()->editItem(interval, 1);
        // The editor is created as a child of the viewport; for a number setting it is a spin box.
        auto *spin = dlg.grid()->viewport()->findChild<QAbstractSpinBox *>();
        QVERIFY(spin);
        spin->setFocus();
        // Selecting all first makes the typed keys replace 1440 instead of being added to it.
        spin->selectAll();
        QTest::keyClicks(spin, u"90"_s);
        // Tab commits the editor, which writes the setting; the new value is seen both through the
        // setting and through LookupIntervalMinutes.
        QTest::keyClick(spin, Qt::Key_Tab);
        QCOMPARE(Setting::LookupInterval.get(), 90);
        QCOMPARE(LookupIntervalMinutes(), 90);

        QVERIFY(dlg.SetGridValue(u"Custom Double Click URL"_s, u"http://www.{D}"_s));
        QCOMPARE(Setting::CustomDoubleClickUrl.get(), u"http://www.{D}"_s);
        QVERIFY(dlg.SetGridValue(u"Global Whois Interval (secs)"_s, u"3"_s));
        QCOMPARE(GlobalWhoisIntervalSecs(), 3);
        // None of these valid values raised a message.
        QVERIFY(m_prompt->messages.isEmpty());
    }

    void refusedValueIsReportedAndTheStoredOneShows()
    {
        CGenericSetupDlg dlg;
        // -20 is refused: SetGridValue returns false, the grid shows the stored 1440 again, the
        // setting is unchanged, and exactly one warning is raised.
        QVERIFY(!dlg.SetGridValue(u"Lookup Interval"_s, u"-20"_s));
        QCOMPARE(dlg.gridValue(u"Lookup Interval"_s), u"1440"_s);
        QCOMPARE(Setting::LookupInterval.get(), 1440);
        QCOMPARE(m_prompt->messages.size(), 1);
        QCOMPARE(m_prompt->severities, QList<Prompt::Severity>{Prompt::Warning});
        // A name that is not in the grid also returns false.
        QVERIFY(!dlg.SetGridValue(u"No Such Setting"_s, u"1"_s));
    }

    void currentItemShowsItsDescription()
    {
        CGenericSetupDlg dlg;
        dlg.grid()->setCurrentItem(dlg.gridItem(u"Lookup Interval"_s));
        QVERIFY(dlg.descriptionLabel()->text().startsWith(u"Specify the time in minutes before any domain data is "
                                                          "refreshed."_s));
        // Top-level item 1 is the whois category, whose description mentions values that last just
        // for this session.
        dlg.grid()->setCurrentItem(dlg.grid()->topLevelItem(1));
        QVERIFY(dlg.descriptionLabel()->text().contains(u"just for this session"_s));
    }

    void generalSettingsDividerAndPlacement()
    {
        {
            CGenericSetupDlg dlg;
            dlg.resize(640, 500);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            // Column 0 takes 70 percent of the viewport; for example, a 600-pixel viewport gives
            // it 420 pixels.
            const int width = dlg.grid()->viewport()->width();
            QCOMPARE(dlg.grid()->columnWidth(0), width * 70 / 100);
            // Closing through the close button stores the placement; leaving the inner scope
            // destroys the dialog before the profile is read.
            dlg.closeButton()->click();
        }
        QCOMPARE(profileInt(kGenericSetupPlacement, u"Width"_s, 0), 640);
        QCOMPARE(profileInt(kGenericSetupPlacement, u"Height"_s, 0), 500);
        CGenericSetupDlg again;
        QCOMPARE(again.size(), QSize(640, 500));
    }

    void taggedEmailEditorReplacesTheList()
    {
        CVelmarDoc doc;
        // The starting list that the editor must show one entry per line.
        doc.SetTaggedEmails({u"old@example.com"_s, u"kept@example.com"_s});
        QString shown;
        QString labels;
        bool positionShown = true;
        onNextDialog([&](QDialog *dialog) {
            auto *entry = qobject_cast<CMultipleRowEntryDlg *>(dialog);
            QVERIFY(entry);
            QCOMPARE(entry->windowTitle(), SharedListText::TaggedEmailsCaption);
            labels = labelTexts(entry);
            // The position combo is hidden for this list.
            positionShown = entry->positionCombo()->isVisibleTo(entry);
            shown = entry->textEdit()->toPlainText();
            entry->textEdit()->setPlainText(u"me@example.com, you@example.net\nthird@example.org"_s);
            entry->okButton()->click();
        });
        // EditTaggedEmails returns true when the editor ends with OK.
        QVERIFY(EditTaggedEmails(nullptr, doc));
        QCOMPARE(shown, u"old@example.com\nkept@example.com"_s);
        QVERIFY2(labels.contains(SharedListText::TaggedEmailsPrompt), qPrintable(labels));
        QVERIFY(!positionShown);
        QCOMPARE(doc.taggedEmails(), (QStringList{u"me@example.com"_s, u" you@example.net"_s, u"third@example.org"_s}));
        // Replacing the tagged e-mails does not mark the document modified.
        QVERIFY(!doc.isModified());

        // OK on an empty box empties the list.
        onNextDialog([](QDialog *dialog) {
            auto *entry = qobject_cast<CMultipleRowEntryDlg *>(dialog);
            QVERIFY(entry);
            entry->textEdit()->clear();
            // OK stays enabled with an empty box, so an empty list can be saved.
            QVERIFY(entry->okButton()->isEnabled());
            entry->okButton()->click();
        });
        QVERIFY(EditTaggedEmails(nullptr, doc));
        QVERIFY(doc.taggedEmails().isEmpty());
    }

    void cancelLeavesTheListsAsTheyWere()
    {
        CVelmarDoc doc;
        doc.SetTaggedEmails({u"mine@example.com"_s});
        SiteIps::replace({u"192.0.2.7"_s});
        // Used for both editors: it types new text and cancels. Each edit function must then
        // return false and leave its list as it was.
        const auto typeAndCancel = [](QDialog *dialog) {
            auto *entry = qobject_cast<CMultipleRowEntryDlg *>(dialog);
            QVERIFY(entry);
            entry->textEdit()->setPlainText(u"something else"_s);
            entry->reject();
        };
        onNextDialog(typeAndCancel);
        QVERIFY(!EditTaggedEmails(nullptr, doc));
        QCOMPARE(doc.taggedEmails(), QStringList{u"mine@example.com"_s});
        onNextDialog(typeAndCancel);
        QVERIFY(!EditInvalidSiteIps(nullptr));
        QCOMPARE(SiteIps::list(), QStringList{u"192.0.2.7"_s});
    }

    void invalidSiteIpEditorReplacesTheList()
    {
        SiteIps::replace({u"192.0.2.1"_s});
        QString shown;
        QString labels;
        onNextDialog([&](QDialog *dialog) {
            auto *entry = qobject_cast<CMultipleRowEntryDlg *>(dialog);
            QVERIFY(entry);
            QCOMPARE(entry->windowTitle(), SharedListText::InvalidIpsCaption);
            labels = labelTexts(entry);
            shown = entry->textEdit()->toPlainText();
            // Semicolons and line feeds separate entries, and the blank line produces no entry.
            entry->textEdit()->setPlainText(u"198.51.100.1;198.51.100.2\n\n203.0.113.5"_s);
            entry->okButton()->click();
        });
        QVERIFY(EditInvalidSiteIps(nullptr));
        QCOMPARE(shown, u"192.0.2.1"_s);
        QVERIFY2(labels.contains(SharedListText::InvalidIpsPrompt), qPrintable(labels));
        QCOMPARE(SiteIps::list(), (QStringList{u"198.51.100.1"_s, u"198.51.100.2"_s, u"203.0.113.5"_s}));
    }

    // The commands reach their dialogs from the Tools menu, and what was changed is in force
    // once the dialog is closed.
    void windowCommandsReachTheirDialogs()
    {
        CMainFrame frame({.pso = true, .cbso = true, .dlo = true});
        frame.StartUp();
        // Pausing the engine and stopping its timer keeps any lookup from running while the
        // dialogs are driven.
        frame.engine()->setPaused(true);
        frame.engine()->stopTimer();

        // The entry is found by command id under the exact menu title "&Tools".
        QAction *general = menuEntry(frame, u"&Tools"_s, Cmd::GeneralSettings);
        QVERIFY(general);
        QCOMPARE(general->text(), u"General App Settings..."_s);
        QString opened;
        onNextDialog([&](QDialog *dialog) {
            auto *setup = qobject_cast<CGenericSetupDlg *>(dialog);
            QVERIFY(setup);
            opened = setup->windowTitle();
            QVERIFY(setup->SetGridValue(u"Lookup Interval"_s, u"30"_s));
            setup->gridItem(u"Sort TLD-Wise on # click"_s)->setCheckState(1, Qt::Unchecked);
            setup->closeButton()->click();
        });
        // trigger opens the modal dialog; the queued inspection changes two settings and closes
        // it, after which both are in force.
        general->trigger();
        QCOMPARE(opened, u"Generic Application Settings"_s);
        QCOMPARE(LookupIntervalMinutes(), 30);
        QVERIFY(!Setting::SortTldWise.isOn());

        QAction *tagged = menuEntry(frame, u"&Tools"_s, Cmd::TagEmails);
        QVERIFY(tagged);
        opened.clear();
        onNextDialog([&](QDialog *dialog) {
            opened = dialog->windowTitle();
            qobject_cast<CMultipleRowEntryDlg *>(dialog)->textEdit()->setPlainText(u"me@example.com"_s);
            dialog->accept();
        });
        tagged->trigger();
        QCOMPARE(opened, SharedListText::TaggedEmailsCaption);
        // The tagged e-mails edited through the menu are those of the frame's own document, which
        // stays unmodified.
        QCOMPARE(frame.document()->taggedEmails(), QStringList{u"me@example.com"_s});
        QVERIFY(!frame.document()->isModified());

        QAction *invalid = menuEntry(frame, u"&Tools"_s, Cmd::InvalidIps);
        QVERIFY(invalid);
        opened.clear();
        onNextDialog([&](QDialog *dialog) {
            opened = dialog->windowTitle();
            qobject_cast<CMultipleRowEntryDlg *>(dialog)->textEdit()->setPlainText(u"192.0.2.99"_s);
            dialog->accept();
        });
        invalid->trigger();
        QCOMPARE(opened, SharedListText::InvalidIpsCaption);
        QCOMPARE(SiteIps::list(), QStringList{u"192.0.2.99"_s});
        frame.document()->setModified(false);
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestSettingsEditors)
#include "test_settings_editors.moc"
