/*
 * Exercises the whois setup dialog in its three modes: every listed TLD, one TLD, and one server.
 * The dialog pairs a TLD list with a two-column grid whose items edit the record of the selected
 * TLD's whois server. TLDs sharing a server therefore share values, while the TLD list and each
 * TLD's protocol are kept apart from those records. Tests drive the grid through SetGridValue and
 * FillGrid, through real editors opened by openEditor, and through the request functions that
 * decide whether a domain's setup opens at all. Each test function and data row get their own
 * TempRoots and a ScriptedPrompt that records messages, questions and severities and replays
 * queued answers.
 */
#include "test_main.h"

#include "fault_fixtures.h"
#include "scripted_prompt.h"
#include "temp_roots.h"

#include "net/tld_table.h"
#include "platform/settings_tree.h"
#include "ui/whois_setup_dlg.h"
#include "whois/rdap_record.h"
#include "whois/whois_settings.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// This server name is used wherever a registrar's own server is needed: the one-server editor and
// the registrar case of a domain's server setup.
const QString kRegistrarServer = u"whois.registrar.test"_s;

// Returns the list's row texts in order, the form compared against DefaultTlds().
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Returns the column-0 captions of an item's children, in order.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Returns the grid's top-level category captions, in order.
QStringList categoryTexts(const QTreeWidget *grid)
{
    QStringList texts;
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        texts << grid->topLevelItem(i)->text(0);
    return texts;
}

// Selects a TLD by its exact row text and checks that the dialog's current TLD follows the row.
void selectTld(CWhoisSetupDlg &dlg, const QString &tld)
{
    const int row = static_cast<int>(listTexts(dlg.tldList()).indexOf(tld));
    QVERIFY2(row >= 0, qPrintable(tld));
    dlg.tldList()->setCurrentRow(row);
    QCOMPARE(dlg.currentTld(), tld);
}

// Opens the value editor of an item the way a click does and returns it.
QWidget *openEditor(CWhoisSetupDlg &dlg, const QString &caption)
{
    QTreeWidgetItem *item = dlg.gridItem(caption);
    if (!item)
        return nullptr;
    if (!(item->flags() & Qt::ItemIsEditable))
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    dlg.grid()->editItem(item, 1);
    return dlg.grid()->viewport()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// A missing number reads back as -999, a value none of the numeric rows uses, so an absent value
// cannot pass for the one written. Strings are compared exactly as read.
bool storedEquals(const QString &server, const QString &caption, const QString &value, bool number)
{
    if (number)
        return ReadWhoisNumber(server, caption, -999) == value.toInt();
    return ReadWhoisString(server, caption) == value;
}

} // namespace

class TestWhoisSetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt calls init before every test function and data row, so each run gets its own roots
        // and prompt.
        m_roots = std::make_unique<test::TempRoots>();
        m_prompt = std::make_unique<test::ScriptedPrompt>();
    }
    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    void fullEditorListsTheTldsAndShowsTheFirstWithItsDefaultsStored()
    {
        // The full editor selects the first listed TLD, com, and fills the grid from its server's
        // record.
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        QCOMPARE(dlg.windowTitle(), u"Domain Whois Setup"_s);
        QCOMPARE(listTexts(dlg.tldList()), DefaultTlds());
        QCOMPARE(dlg.tldList()->currentRow(), 0);
        QVERIFY(!dlg.tldList()->isHidden());
        QVERIFY(!dlg.addEdit()->isHidden());
        QVERIFY(!dlg.deleteButton()->isHidden());

        // These are com's server defaults as the grid shows them, with numbers shown as text.
        QCOMPARE(dlg.gridValue(u"TLD"_s), u"com"_s);
        QCOMPARE(dlg.gridValue(u"Whois Server"_s), kComNetRegistryServer);
        QCOMPARE(dlg.gridValue(u"Command Line"_s), u"domain"_s);
        QCOMPARE(dlg.gridValue(u"Port"_s), u"43"_s);
        QCOMPARE(dlg.gridValue(u"Search Token"_s), u"No match for \"|NO MATCH:"_s);
        QCOMPARE(dlg.gridValue(u"Date Format"_s), u"Auto"_s);
        QCOMPARE(dlg.gridValue(u"Max Connections"_s), u"4"_s);
        QCOMPARE(dlg.gridValue(u"Interval (secs)"_s), u"10"_s);
        QCOMPARE(dlg.gridValue(u"Cleanup Token-1"_s), u"for detailed information."_s);
        // No list of the server's own: the built-in list in force shows, as a default.
        QCOMPARE(dlg.gridValue(u"Expiry Date Token"_s), BuiltInListText(BuiltInList::Expiry));
        QVERIFY(dlg.showsDefault(u"Expiry Date Token"_s));
        QVERIFY(!dlg.showsDefault(u"Search Token"_s));

        // Opening wrote the server's built-in defaults.
        QCOMPARE(ReadWhoisString(kComNetRegistryServer, WhoisValue::SearchToken), u"No match for \"|NO MATCH:"_s);
        QCOMPARE(ReadWhoisNumber(kComNetRegistryServer, WhoisValue::MaxConnections, -1), 4);
        QCOMPARE(ReadWhoisString(kComNetRegistryServer, WhoisValue::CleanupToken2),
                 u"NOTICE: The expiration date displayed"_s);

        // Moving to nl refills the grid from nl's server, whose date format default differs from
        // com's.
        selectTld(dlg, u"nl"_s);
        QCOMPARE(dlg.gridValue(u"TLD"_s), u"nl"_s);
        QCOMPARE(dlg.gridValue(u"Whois Server"_s), DefaultServerForTld(u"nl"_s));
        QCOMPARE(dlg.gridValue(u"Date Format"_s), u"ddmm"_s);
    }

    void gridHoldsTheCategoriesAndItemsInOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("firstCategory");
        QTest::addColumn<QStringList>("firstItems");

        // The TLD modes start with the TLD, its server and its protocol; the one-server mode
        // starts with the server alone.
        QTest::newRow("all TLDs") << int(CWhoisSetupDlg::AllTlds) << QString() << u"TLD & Whois Server"_s
                                  << QStringList{u"TLD"_s, u"Whois Server"_s, u"Protocol"_s};
        QTest::newRow("one TLD") << int(CWhoisSetupDlg::OneTld) << u"de"_s << u"TLD & Whois Server"_s
                                 << QStringList{u"TLD"_s, u"Whois Server"_s, u"Protocol"_s};
        QTest::newRow("one server") << int(CWhoisSetupDlg::OneServer) << kRegistrarServer << u"The Whois Server"_s
                                    << QStringList{u"Whois Server"_s};
    }

    void gridHoldsTheCategoriesAndItemsInOrder()
    {
        QFETCH(int, mode);
        QFETCH(QString, target);
        QFETCH(QString, firstCategory);
        QFETCH(QStringList, firstItems);

        // The mode travels as an int because its data column is int, and is cast back here.
        CWhoisSetupDlg dlg(CWhoisSetupDlg::Mode(mode), target);
        const QTreeWidget *grid = dlg.grid();
        QCOMPARE(grid->columnCount(), 2);
        // The five categories after the first are the same in every mode.
        QCOMPARE(categoryTexts(grid),
                 (QStringList{firstCategory, u"Essential Settings"_s, u"Connection Settings"_s,
                              u"Whois Record Formatting"_s, u"Data Extraction Tokens"_s, u"Alternate Whois"_s}));
        QCOMPARE(childTexts(grid->topLevelItem(0)), firstItems);
        QCOMPARE(childTexts(grid->topLevelItem(1)),
                 (QStringList{u"Command Line"_s, u"Port"_s, u"Search Token"_s, u"Date Format"_s}));
        QCOMPARE(childTexts(grid->topLevelItem(2)), (QStringList{u"Max Connections"_s, u"Interval (secs)"_s}));
        QCOMPARE(childTexts(grid->topLevelItem(3)), (QStringList{u"Cleanup Token-1"_s, u"Cleanup Token-2"_s}));
        QCOMPARE(childTexts(grid->topLevelItem(4)), ExtractionTokenNames());
        QCOMPARE(childTexts(grid->topLevelItem(5)), QStringList{u"Http Proxy"_s});
        // Wherever the TLD item exists, it cannot be edited.
        if (QTreeWidgetItem *tld = dlg.gridItem(u"TLD"_s))
            QVERIFY(!(tld->flags() & Qt::ItemIsEditable));
    }

    void currentItemShowsItsDescription()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        QTreeWidgetItem *port = dlg.gridItem(u"Port"_s);
        // Making Port current shows its description under the grid, the same text as its value
        // tooltip. Date Format has no description, so the label empties.
        dlg.grid()->setCurrentItem(port);
        QCOMPARE(dlg.descriptionLabel()->text(), u"The whois port. Normally this is 43."_s);
        QCOMPARE(port->toolTip(1), u"The whois port. Normally this is 43."_s);
        dlg.grid()->setCurrentItem(dlg.gridItem(u"Date Format"_s));
        QCOMPARE(dlg.descriptionLabel()->text(), QString());
    }

    void valueIsWrittenToTheServerSharedByItsTlds_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("number");

        QTest::newRow("max connections") << u"Max Connections"_s << u"7"_s << true;
        // An interval of 0 is accepted, unlike 0 connections or a negative interval in the refused
        // rows. Auto for the date format is stored as the text "Auto".
        QTest::newRow("interval") << u"Interval (secs)"_s << u"0"_s << true;
        QTest::newRow("port") << u"Port"_s << u"4343"_s << true;
        QTest::newRow("command line") << u"Command Line"_s << u"={D}"_s << false;
        QTest::newRow("search token") << u"Search Token"_s << u"No match|Not found"_s << false;
        QTest::newRow("date format chosen") << u"Date Format"_s << u"ddmm"_s << false;
        QTest::newRow("date format auto stored as text") << u"Date Format"_s << u"Auto"_s << false;
        QTest::newRow("cleanup token 1") << u"Cleanup Token-1"_s << u">>> Last update"_s << false;
        QTest::newRow("cleanup token 2") << u"Cleanup Token-2"_s << u"--"_s << false;
        QTest::newRow("http proxy") << u"Http Proxy"_s << u"http://proxy.test/w?d={D}"_s << false;
        QTest::newRow("extraction tokens on several lines")
            << u"Expiry Date Token"_s << u"Expires on:\nExpiry date:\r\npaid-till:"_s << false;
        QTest::newRow("last extraction token") << u"Admin Phone Token"_s << u"Admin Phone:"_s << false;
    }

    void valueIsWrittenToTheServerSharedByItsTlds()
    {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        QFETCH(bool, number);

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        selectTld(dlg, u"org"_s);
        // org's value comes from a server other than com's; it is read first so its survival can
        // be checked at the end.
        const QString otherServersValue = dlg.gridValue(caption);
        selectTld(dlg, u"com"_s);
        QVERIFY(dlg.SetGridValue(caption, value));
        QCOMPARE(dlg.gridValue(caption), value);
        // The write lands in the com server's record under this caption, read back as a number or
        // as text according to the row.
        QVERIFY(storedEquals(kComNetRegistryServer, caption, value, number));

        // com, net and edu have one server and so one record.
        for (const QString &tld : {u"net"_s, u"edu"_s}) {
            // net and edu resolve to the same server as com, so their grid shows the value just
            // written.
            selectTld(dlg, tld);
            QCOMPARE(dlg.gridValue(caption), value);
        }
        // Another server keeps its own value.
        selectTld(dlg, u"org"_s);
        QCOMPARE(dlg.gridValue(caption), otherServersValue);
    }

    // A value the settings file cannot take (a full disk) is not shown as stored, and the
    // user is told.
    void valueThatCannotBeSavedIsReportedAndTakenBack()
    {
        QUINTOR_REQUIRE_ROOT();
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        const QString before = dlg.gridValue(u"Port"_s);
        // The settings directory is put on a small disk that is then filled, so the next write
        // cannot succeed.
        test::SmallDisk disk(m_roots->settingsDir(), 256 * 1024);
        QVERIFY2(disk.isMounted(), qPrintable(disk.error()));
        QVERIFY(disk.fill());

        // The write reports failure and one error names it. The grid keeps the old port, and
        // FillGrid, which reads the store again, still finds it.
        QVERIFY(!dlg.SetGridValue(u"Port"_s, u"4343"_s));
        QCOMPARE(m_prompt->messages.size(), 1);
        QVERIFY2(m_prompt->messages.first().startsWith(u"The whois settings were not saved"_s),
                 qPrintable(m_prompt->messages.first()));
        QCOMPARE(m_prompt->severities.first(), Prompt::Error);
        QCOMPARE(dlg.gridValue(u"Port"_s), before);
        dlg.FillGrid();
        QCOMPARE(dlg.gridValue(u"Port"_s), before);
    }

    void refusedValueLeavesTheStoreAndTheGridAsTheyWere_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason"); // what the user is told; empty: the grid refuses the edit itself

        QTest::newRow("port not a number")
            << u"Port"_s << u"forty-three"_s << u"Port must be a whole number from 1 to 65535."_s;
        QTest::newRow("port zero") << u"Port"_s << u"0"_s << u"Port must be a whole number from 1 to 65535."_s;
        QTest::newRow("port too large") << u"Port"_s << u"70000"_s << u"Port must be a whole number from 1 to 65535."_s;
        QTest::newRow("no connection at all")
            << u"Max Connections"_s << u"0"_s << u"Max Connections must be a whole number of at least 1."_s;
        QTest::newRow("negative interval")
            << u"Interval (secs)"_s << u"-1"_s << u"Interval (secs) must be a whole number of 0 or more."_s;
        // The Date Format refusal's message only has to begin with the caption.
        QTest::newRow("date format not a choice") << u"Date Format"_s << u"yyyymmdd"_s << u"Date Format"_s;
        QTest::newRow("tld is read-only") << u"TLD"_s << u"net"_s << QString();
        // An unknown caption is refused without a message.
        QTest::newRow("no such item") << u"Colour"_s << u"red"_s << QString();
        // A longer string would read back as if it had never been stored.
        QTest::newRow("longer than a stored string") << u"Search Token"_s << QString(255, u'x') << QString();
    }

    void refusedValueLeavesTheStoreAndTheGridAsTheyWere()
    {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        QFETCH(QString, reason);

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        const QString before = dlg.gridValue(caption);
        // Every row is refused, and the value captured before stays both shown and stored.
        QVERIFY(!dlg.SetGridValue(caption, value));
        // A value typed in is never refused without a word.
        if (reason.isEmpty()) {
            QVERIFY(m_prompt->messages.isEmpty());
        } else {
            QCOMPARE(m_prompt->messages.size(), 1);
            QVERIFY2(m_prompt->messages.first().startsWith(reason), qPrintable(m_prompt->messages.first()));
            // Refused input is a warning; only a failed write is an error.
            QCOMPARE(m_prompt->severities.first(), Prompt::Warning);
        }
        QCOMPARE(dlg.gridValue(caption), before);
        // FillGrid reads the store again, so an unchanged value here proves nothing was written.
        dlg.FillGrid();
        QCOMPARE(dlg.gridValue(caption), before);
        // A refusal does not move the selection away from com.
        QCOMPARE(dlg.gridValue(u"TLD"_s), u"com"_s);
    }

    void whoisServerOfATldIsChangedThroughTheGrid()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        selectTld(dlg, u"nl"_s);
        // The new server is what lookups of an nl domain now use.
        QVERIFY(dlg.SetGridValue(u"Whois Server"_s, u"whois.nl.test"_s));
        QCOMPARE(GetWhoisServerForDomain(u"example.nl"_s), u"whois.nl.test"_s);
        QCOMPARE(dlg.gridValue(u"Whois Server"_s), u"whois.nl.test"_s);
        // The grid now shows the new server's record, which has no built-in defaults.
        QCOMPARE(dlg.gridValue(u"Search Token"_s), QString());
        // A record without built-in defaults reads as one connection and the Auto date format.
        QCOMPARE(dlg.gridValue(u"Max Connections"_s), u"1"_s);
        QCOMPARE(dlg.gridValue(u"Date Format"_s), u"Auto"_s);
        // de's server and the TLD list are unaffected.
        QCOMPARE(GetWhoisServerForDomain(u"example.de"_s), DefaultServerForTld(u"de"_s));
        QCOMPARE(listTexts(dlg.tldList()), DefaultTlds());
    }

    void protocolOfATldIsSetThroughTheGrid()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        selectTld(dlg, u"nl"_s);
        QCOMPARE(dlg.gridValue(u"Protocol"_s), u"auto"_s);
        // The protocol is stored per TLD and read back through GetTldProtocol.
        QVERIFY(dlg.SetGridValue(u"Protocol"_s, u"whois"_s));
        QCOMPARE(GetTldProtocol(u"nl"_s), LookupProtocol::Whois);
        QCOMPARE(dlg.gridValue(u"Protocol"_s), u"whois"_s);
        // The protocol belongs to the TLD, not to the server de shares nothing with.
        QCOMPARE(GetTldProtocol(u"de"_s), LookupProtocol::Auto);
        selectTld(dlg, u"de"_s);
        QCOMPARE(dlg.gridValue(u"Protocol"_s), u"auto"_s);

        // An unknown protocol is refused with a message listing the choices, and de stays at auto.
        QVERIFY(!dlg.SetGridValue(u"Protocol"_s, u"gopher"_s));
        QCOMPARE(m_prompt->messages.size(), 1);
        QVERIFY(m_prompt->messages.first().startsWith(u"Protocol must be one of auto, rdap, whois."_s));
        QCOMPARE(GetTldProtocol(u"de"_s), LookupProtocol::Auto);

        // The one-server mode has no Protocol item, since the protocol belongs to a TLD.
        CWhoisSetupDlg serverOnly(CWhoisSetupDlg::OneServer, kRegistrarServer);
        QCOMPARE(serverOnly.gridItem(u"Protocol"_s), nullptr);

        // The editor offers the three protocols, starting at the stored one.
        CWhoisSetupDlg shown(CWhoisSetupDlg::OneTld, u"nl"_s);
        // The dialog is shown before an editor is opened, as in every test here that expects one.
        shown.show();
        auto *combo = qobject_cast<QComboBox *>(openEditor(shown, u"Protocol"_s));
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, (QStringList{u"auto"_s, u"rdap"_s, u"whois"_s}));
        QCOMPARE(combo->currentText(), u"whois"_s);
    }

    void addingATld_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<QString>("selected");

        // The typed text is trimmed and matched without case. A listed TLD is only selected; a new
        // one is appended and selected; blank text changes nothing and leaves com selected.
        QTest::newRow("already listed: only selected") << u"de"_s << false << u"de"_s;
        QTest::newRow("listed in other letters: only selected") << u" DE "_s << false << u"de"_s;
        QTest::newRow("new: appended and selected") << u"  xyz "_s << true << u"xyz"_s;
        QTest::newRow("blank: nothing") << u"   "_s << false << u"com"_s;
    }

    void addingATld()
    {
        QFETCH(QString, typed);
        QFETCH(bool, appended);
        QFETCH(QString, selected);

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        QStringList expected = DefaultTlds();
        if (appended)
            expected << selected;
        // The text is set before Add is clicked, so Add reads it from the edit.
        dlg.addEdit()->setText(typed);
        dlg.addButton()->click();

        QCOMPARE(listTexts(dlg.tldList()), expected);
        QCOMPARE(dlg.tldList()->currentItem()->text(), selected);
        QVERIFY(dlg.tldList()->currentItem()->isSelected());
        QCOMPARE(dlg.gridValue(u"TLD"_s), selected);
        QStringList stored;
        // The list is saved at once, matching what the dialog shows.
        LoadTldList(stored);
        QCOMPARE(stored, expected);
        // A listed TLD keeps its server.
        QCOMPARE(GetWhoisServerForDomain(u"example.de"_s), DefaultServerForTld(u"de"_s));
        // A newly appended TLD has no server yet.
        if (appended)
            QCOMPARE(GetWhoisServerForDomain(u"example.xyz"_s), QString());
    }

    void findsATldByTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("offered");

        // "n" selects net, the first listed TLD that the text begins.
        QTest::newRow("first listed TLD the text begins") << u"n"_s << u"net"_s << false;
        QTest::newRow("the TLD itself before a longer one") << u"co"_s << u"co"_s << false;
        QTest::newRow("capitals and a leading dot") << u".NL"_s << u"nl"_s << false;
        QTest::newRow("a label after the dot") << u"uk"_s << u"uk"_s << false;
        // .gov itself is a TLD of the table that the list lacks.
        QTest::newRow("a listed second-level TLD, and the table's") << u"gov"_s << u"gov.uk"_s << true;
        // "i" found "in"; "io" finds no listed TLD and leaves the selection.
        QTest::newRow("a TLD of the table, not listed: offered") << u"io"_s << u"in"_s << true;
        QTest::newRow("no TLD at all") << u"qqzz"_s << u"com"_s << false;
    }

    void findsATldByTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(bool, offered);

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        QVERIFY(!dlg.findEdit()->isHidden());
        // keyClicks types per character, so each prefix moves the selection. In the "io" row, "i"
        // selects in, then "io" finds no listed TLD and leaves in selected.
        QTest::keyClicks(dlg.findEdit(), typed);
        QCOMPARE(dlg.currentTld(), selected);
        QCOMPARE(dlg.gridValue(u"TLD"_s), selected);
        QCOMPARE(listTexts(dlg.tldList()), DefaultTlds());
        // The add-found button is visible exactly in the rows where the typed TLD is in the table
        // but not listed, and its label names the table's whois host.
        QCOMPARE(!dlg.addFoundButton()->isHidden(), offered);
        if (offered) {
            const TldEntry *entry = CurrentTldTable()->find(typed);
            QVERIFY(entry && !entry->whoisHost.isEmpty());
            QCOMPARE(dlg.addFoundButton()->text(), u"Add \"%1\" with whois host %2"_s.arg(typed, entry->whoisHost));
        }
        // Nothing was written by looking.
        QStringList stored;
        LoadTldList(stored);
        QCOMPARE(stored, DefaultTlds());
    }

    // Return on an offered TLD lists it with the table's whois host, the way Add lists a TLD.
    void addsATableTldFoundByTypingWithItsWhoisHost()
    {
        // io's whois host comes from the table; the test needs it to be non-empty.
        const QString host = CurrentTldTable()->find(u"io"_s)->whoisHost;
        QVERIFY(!host.isEmpty());
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        QTest::keyClicks(dlg.findEdit(), u"IO"_s);
        // Return on the offered TLD appends and selects it with the table host as its server. It
        // also hides the button and leaves the record's items enabled.
        QTest::keyClick(dlg.findEdit(), Qt::Key_Return);

        QCOMPARE(listTexts(dlg.tldList()), DefaultTlds() + QStringList{u"io"_s});
        QCOMPARE(dlg.currentTld(), u"io"_s);
        QCOMPARE(dlg.gridValue(u"Whois Server"_s), host);
        QVERIFY(dlg.addFoundButton()->isHidden());
        QStringList stored;
        LoadTldList(stored);
        QCOMPARE(stored.last(), u"io"_s);
        QCOMPARE(GetWhoisServerForDomain(u"example.io"_s), host);
        QVERIFY(!dlg.gridItem(u"Search Token"_s)->isDisabled());

        // Found again, it is only selected.
        dlg.findEdit()->clear();
        // Typed again, io is now listed, so it is only selected and nothing is offered.
        QTest::keyClicks(dlg.findEdit(), u"io"_s);
        QVERIFY(dlg.addFoundButton()->isHidden());
        QCOMPARE(dlg.currentTld(), u"io"_s);
    }

    void newTldWithoutServerLeavesOtherServersSettingsAlone()
    {
        const QString nlServer = DefaultServerForTld(u"nl"_s);
        // The com and nl servers get values of the user's own first, so any overwrite would show.
        WriteWhoisString(kComNetRegistryServer, WhoisValue::SearchToken, u"my own token"_s);
        WriteWhoisString(kComNetRegistryServer, WhoisValue::CleanupToken1, u"my own cleanup"_s);
        WriteWhoisString(kComNetRegistryServer, WhoisValue::CleanupToken2, u"my own end"_s);
        WriteWhoisNumber(kComNetRegistryServer, WhoisValue::MaxConnections, 2);
        WriteWhoisNumber(kComNetRegistryServer, WhoisValue::IntervalSecs, 30);
        WriteWhoisString(nlServer, WhoisValue::DateFormat, u"mmdd"_s);

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        dlg.addEdit()->setText(u"xyz"_s);
        // Called directly instead of clicking Add.
        dlg.OnAddTld();
        QCOMPARE(dlg.currentTld(), u"xyz"_s);
        QCOMPARE(dlg.gridValue(u"Whois Server"_s), QString());
        QCOMPARE(dlg.gridValue(u"Search Token"_s), QString());
        // With no server, the record items are greyed and writes are refused. Nothing lands under
        // an empty server name, and the other servers keep their values.
        QVERIFY(dlg.gridItem(u"Search Token"_s)->isDisabled());
        QVERIFY(!dlg.SetGridValue(u"Search Token"_s, u"free"_s));

        QCOMPARE(ReadWhoisString(kComNetRegistryServer, WhoisValue::SearchToken), u"my own token"_s);
        QCOMPARE(ReadWhoisString(kComNetRegistryServer, WhoisValue::CleanupToken1), u"my own cleanup"_s);
        QCOMPARE(ReadWhoisNumber(kComNetRegistryServer, WhoisValue::MaxConnections, -1), 2);
        QCOMPARE(ReadWhoisString(nlServer, WhoisValue::DateFormat), u"mmdd"_s);

        // Once it has a server its record can be edited.
        QVERIFY(dlg.SetGridValue(u"Whois Server"_s, u"whois.xyz.test"_s));
        QVERIFY(!dlg.gridItem(u"Search Token"_s)->isDisabled());
        QCOMPARE(dlg.gridValue(u"Port"_s), u"43"_s);
        QVERIFY(dlg.SetGridValue(u"Search Token"_s, u"free"_s));
        QCOMPARE(ReadWhoisString(u"whois.xyz.test"_s, WhoisValue::SearchToken), u"free"_s);
    }

    void deletingATld_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("selectedAfter");

        // After row 2 is deleted, the next TLD moves up and row 2 stays selected. Row 42 is the
        // last of DefaultTlds' 43 entries, so deleting it selects the new last row, 41. No and
        // Cancel leave the list as it was.
        QTest::newRow("yes: removed, same position selected") << 2 << int(Prompt::Yes) << true << 2;
        QTest::newRow("yes on the last: new last selected") << 42 << int(Prompt::Yes) << true << 41;
        QTest::newRow("no") << 2 << int(Prompt::No) << false << 2;
        QTest::newRow("cancel") << 2 << int(Prompt::Cancel) << false << 2;
    }

    void deletingATld()
    {
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QFETCH(int, selectedAfter);

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        dlg.tldList()->setCurrentRow(row);
        const QString tld = dlg.currentTld();
        const QString server = dlg.currentServer();
        const QString searchToken = dlg.gridValue(u"Search Token"_s);
        QVERIFY(!searchToken.isEmpty());

        // The answer is queued before the click; the one question asked names the TLD.
        m_prompt->answers << Prompt::Answer(answer);
        dlg.deleteButton()->click();
        QCOMPARE(m_prompt->questions, QStringList{u"About to delete settings for \"%1\"\n\nAre you sure?"_s.arg(tld)});

        QStringList expected = DefaultTlds();
        if (deleted)
            expected.removeAt(row);
        QCOMPARE(listTexts(dlg.tldList()), expected);
        QStringList stored;
        QStringList servers;
        // The stored TLDs and servers are parallel lists, and after a deletion they keep equal
        // length.
        LoadTldServerList(stored, servers);
        QCOMPARE(stored, expected);
        QCOMPARE(dlg.tldList()->currentRow(), selectedAfter);
        QVERIFY(dlg.tldList()->currentItem()->isSelected());
        QCOMPARE(dlg.gridValue(u"TLD"_s), expected.at(selectedAfter));
        // The server's record is not part of the TLD list and stays.
        QCOMPARE(ReadWhoisString(server, WhoisValue::SearchToken), searchToken);
        if (deleted)
            QCOMPARE(servers.size(), stored.size());
    }

    void deletingTheLastTldRestoresTheDefaultList()
    {
        // A list of just two TLDs, so two deletions empty it.
        SaveTldServerList({u"com"_s, u"xyz"_s}, {kComNetRegistryServer, u"whois.xyz.test"_s});
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        QCOMPARE(listTexts(dlg.tldList()), (QStringList{u"com"_s, u"xyz"_s}));

        // Each deletion asks once, so two Yes answers are queued.
        m_prompt->answers << Prompt::Yes << Prompt::Yes;
        dlg.OnDeleteTld();
        QCOMPARE(listTexts(dlg.tldList()), QStringList{u"xyz"_s});
        // Deleting the only TLD left restores DefaultTlds, which is 43 entries per LoadTldList's
        // count, and selects com at row 0.
        dlg.OnDeleteTld();

        QCOMPARE(listTexts(dlg.tldList()), DefaultTlds());
        QStringList stored;
        QCOMPARE(LoadTldList(stored), 43);
        QCOMPARE(stored, DefaultTlds());
        QCOMPARE(dlg.tldList()->currentRow(), 0);
        QCOMPARE(dlg.gridValue(u"TLD"_s), u"com"_s);
    }

    void deleteDoesNothingWhenTheStoredListChangedMeanwhile()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        // The stored list changes after the dialog read it. The delete then asks nothing and
        // removes nothing, and the stored list is the default one plus xyz.
        QVERIFY(SetTldWhoisServer(u"xyz"_s, u"whois.xyz.test"_s));
        m_prompt->answers << Prompt::Yes;
        dlg.OnDeleteTld();
        QCOMPARE(m_prompt->questions, QStringList());
        QStringList stored;
        LoadTldList(stored);
        QCOMPARE(stored, DefaultTlds() + QStringList{u"xyz"_s});
    }

    void basicSetupOfADomain_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("tld");

        // The setup opens for the longest listed TLD ending the domain, compared without case.
        // example.gov.uk gives gov.uk, while example.co.uk gives uk because co.uk is not listed.
        // Unlisted, dotless and empty names do not open.
        QTest::newRow("plain") << u"example.com"_s << true << u"com"_s;
        QTest::newRow("letters compared without case") << u"EXAMPLE.DE"_s << true << u"de"_s;
        QTest::newRow("longest listed TLD") << u"example.gov.uk"_s << true << u"gov.uk"_s;
        QTest::newRow("second level of an unlisted TLD") << u"example.co.uk"_s << true << u"uk"_s;
        QTest::newRow("unlisted TLD") << u"example.zz"_s << false << QString();
        QTest::newRow("no dot") << u"localhost"_s << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }

    void basicSetupOfADomain()
    {
        QFETCH(QString, domain);
        QFETCH(bool, open);
        QFETCH(QString, tld);

        const WhoisSetupRequest request = WhoisSetupRequestForDomain(domain);
        QCOMPARE(request.open, open);
        // No case shows a message, whether the setup opens or not.
        QCOMPARE(m_prompt->messages, QStringList());
        if (!open)
            return;
        QCOMPARE(request.mode, CWhoisSetupDlg::OneTld);
        QCOMPARE(request.target, tld);
    }

    void oneTldEditorShowsOnlyTheGrid()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::OneTld, u"nl"_s);
        // The one-TLD mode hides the finder, the list, and the add and delete controls.
        for (QWidget *w : std::initializer_list<QWidget *>{dlg.findEdit(), dlg.addFoundButton(), dlg.tldList(),
                                                           dlg.addEdit(), dlg.addButton(), dlg.deleteButton()})
            QVERIFY(w->isHidden());
        QVERIFY(!dlg.grid()->isHidden());
        QCOMPARE(dlg.gridValue(u"TLD"_s), u"nl"_s);
        QCOMPARE(dlg.gridValue(u"Date Format"_s), u"ddmm"_s);
        // Writes go to the record of nl's default server.
        QVERIFY(dlg.SetGridValue(u"Search Token"_s, u"is free"_s));
        QCOMPARE(ReadWhoisString(DefaultServerForTld(u"nl"_s), WhoisValue::SearchToken), u"is free"_s);
    }

    void serverSetupOfADomain_data()
    {
        QTest::addColumn<QString>("rowServer");
        QTest::addColumn<QString>("message");

        // An empty row server means no lookup was done. The registry server, given in upper case,
        // still counts as the registry. Only a registrar's server opens the editor.
        QTest::newRow("never looked up")
            << QString()
            << u"This domain has not been looked up yet.\nYou can do an 'advanced settings' only after doing a whois "
               "lookup."_s;
        QTest::newRow("answered by the registry")
            << kComNetRegistryServer.toUpper()
            << u"This domain doesn't seem to have a separate registrar whois server.\nPlease use the 'basic whois "
               "settings' instead."_s;
        QTest::newRow("answered by a registrar") << kRegistrarServer << QString();
    }

    void serverSetupOfADomain()
    {
        QFETCH(QString, rowServer);
        QFETCH(QString, message);

        const WhoisSetupRequest request = WhoisServerSetupRequest(u"example.com"_s, rowServer);
        // Exactly the one message appears when the setup is refused, and none when it opens.
        QCOMPARE(m_prompt->messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(request.open, message.isEmpty());
        if (!request.open)
            return;
        QCOMPARE(request.mode, CWhoisSetupDlg::OneServer);
        QCOMPARE(request.target, rowServer);
    }

    void serverEditorEditsTheRecordOfTheGivenServer()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::OneServer, kRegistrarServer);
        // The server is fixed in this mode: its item is read-only, no editor opens, and
        // SetGridValue refuses a new server.
        QVERIFY(dlg.tldList()->isHidden());
        QVERIFY(dlg.deleteButton()->isHidden());
        QCOMPARE(dlg.gridItem(u"TLD"_s), nullptr);
        QCOMPARE(dlg.gridValue(u"Whois Server"_s), kRegistrarServer);
        QVERIFY(!(dlg.gridItem(u"Whois Server"_s)->flags() & Qt::ItemIsEditable));
        QCOMPARE(openEditor(dlg, u"Whois Server"_s), nullptr);
        QVERIFY(!dlg.SetGridValue(u"Whois Server"_s, u"whois.other.test"_s));

        QVERIFY(dlg.SetGridValue(u"Max Connections"_s, u"2"_s));
        QCOMPARE(ReadWhoisNumber(kRegistrarServer, WhoisValue::MaxConnections, -1), 2);
        // A multi-line token is stored with its line break.
        QVERIFY(dlg.SetGridValue(u"Registrar Token"_s, u"Sponsoring Registrar:\nRegistrar:"_s));
        QCOMPARE(ReadWhoisString(kRegistrarServer, WhoisValue::RegistrarToken), u"Sponsoring Registrar:\nRegistrar:"_s);
        // The TLD list is not touched.
        QStringList stored;
        // Edits in this mode leave the TLD list untouched.
        LoadTldList(stored);
        QCOMPARE(stored, DefaultTlds());
    }

    void valueEditorFitsTheItem_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("editorClass");

        // Numbers get spin boxes, the date format a combo, extraction tokens a multi-line edit,
        // other text a line edit, and the read-only TLD nothing.
        QTest::newRow("whois server") << u"Whois Server"_s << u"QLineEdit"_s;
        QTest::newRow("command line") << u"Command Line"_s << u"QLineEdit"_s;
        QTest::newRow("port") << u"Port"_s << u"QSpinBox"_s;
        QTest::newRow("date format") << u"Date Format"_s << u"QComboBox"_s;
        QTest::newRow("max connections") << u"Max Connections"_s << u"QSpinBox"_s;
        QTest::newRow("interval") << u"Interval (secs)"_s << u"QSpinBox"_s;
        QTest::newRow("first extraction token") << u"Expiry Date Token"_s << u"QPlainTextEdit"_s;
        QTest::newRow("last extraction token") << u"Admin Phone Token"_s << u"QPlainTextEdit"_s;
        QTest::newRow("http proxy") << u"Http Proxy"_s << u"QLineEdit"_s;
        QTest::newRow("tld is read-only") << u"TLD"_s << QString();
    }

    void valueEditorFitsTheItem()
    {
        QFETCH(QString, caption);
        QFETCH(QString, editorClass);

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        dlg.show();
        QWidget *editor = openEditor(dlg, caption);
        if (editorClass.isEmpty()) {
            QCOMPARE(editor, nullptr);
            return;
        }
        QVERIFY(editor);
        // The editor's class name is compared as text.
        QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            // The three date formats are offered, and com's stored one is Auto.
            QCOMPARE(items, (QStringList{u"Auto"_s, u"mmdd"_s, u"ddmm"_s}));
            QCOMPARE(combo->currentText(), u"Auto"_s);
        }
        // A line edit starts with the value the grid shows.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            QCOMPARE(line->text(), dlg.gridValue(caption));
    }

    void extractionTokensTakeLineBreaksInTheGrid()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        dlg.show();
        auto *edit = qobject_cast<QPlainTextEdit *>(openEditor(dlg, u"Status Token"_s));
        QVERIFY(edit);
        // Return adds a line to the token list; nothing is stored until Tab moves on and commits
        // the edit.
        QTest::keyClicks(edit, u"Status:"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, u"Domain Status:"_s);
        // Return started a new line instead of ending the edit.
        QCOMPARE(ReadWhoisString(kComNetRegistryServer, WhoisValue::StatusToken), QString());
        QTest::keyClick(edit, Qt::Key_Tab);

        QCOMPARE(ReadWhoisString(kComNetRegistryServer, WhoisValue::StatusToken), u"Status:\nDomain Status:"_s);
        QCOMPARE(dlg.gridValue(u"Status Token"_s), u"Status:\nDomain Status:"_s);
    }

    void multiLineEditorStopsAtTheStoredLength()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        dlg.show();
        auto *edit = qobject_cast<QPlainTextEdit *>(openEditor(dlg, u"Owner Token"_s));
        QVERIFY(edit);
        // 250 characters and then 10 more are inserted, but the editor keeps 254: the 250 a's and
        // 4 b's. The commit then stores exactly the editor's text.
        edit->insertPlainText(QString(250, u'a'));
        edit->insertPlainText(u"bbbbbbbbbb"_s);
        QCOMPARE(edit->toPlainText(), QString(250, u'a') + u"bbbb"_s);
        emit dlg.grid()->itemDelegate()->commitData(edit);
        QCOMPARE(ReadWhoisString(kComNetRegistryServer, WhoisValue::OwnerToken), edit->toPlainText());
    }

    void dateFormatChosenInTheGridIsStored()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        dlg.show();
        selectTld(dlg, u"nl"_s);
        const QString server = dlg.currentServer();
        auto *combo = qobject_cast<QComboBox *>(openEditor(dlg, u"Date Format"_s));
        QVERIFY(combo);
        // nl starts at ddmm. Index 0 is Auto (the order is Auto, mmdd, ddmm), which is stored as
        // text.
        QCOMPARE(combo->currentText(), u"ddmm"_s);
        combo->setCurrentIndex(0);
        emit dlg.grid()->itemDelegate()->commitData(combo);
        QCOMPARE(ReadWhoisString(server, WhoisValue::DateFormat), u"Auto"_s);
        QCOMPARE(dlg.gridValue(u"Date Format"_s), u"Auto"_s);
    }

    // A server without a token list of its own uses the built-in one: the grid shows that
    // list greyed, stores nothing for it, and a typed list replaces it until it is cleared.
    void extractionTokenShowsTheListInForce_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("builtIn");
        QTest::newRow("first") << u"Expiry Date Token"_s << int(BuiltInList::Expiry);
        QTest::newRow("name servers") << u"Name Server Token"_s << int(BuiltInList::NameServers);
        QTest::newRow("registrar") << u"Registrar Token"_s << int(BuiltInList::Registrar);
        QTest::newRow("last") << u"Admin Phone Token"_s << int(BuiltInList::AdminPhone);
    }

    void extractionTokenShowsTheListInForce()
    {
        QFETCH(QString, caption);
        QFETCH(int, builtIn);
        // The built-in list travels as an int and is cast back here.
        const QString builtInText = BuiltInListText(static_cast<BuiltInList>(builtIn));
        QVERIFY(!builtInText.isEmpty());

        CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
        dlg.show();
        const QString server = dlg.currentServer();
        QTreeWidgetItem *item = dlg.gridItem(caption);
        QVERIFY(dlg.showsDefault(caption));
        QCOMPARE(dlg.gridValue(caption), builtInText);
        // Greyed means the palette's disabled text colour, set on the value column.
        const QColor grey = dlg.grid()->palette().color(QPalette::Disabled, QPalette::Text);
        QCOMPARE(item->foreground(1).color(), grey);

        // Opening the editor and leaving it untouched stores nothing.
        auto *edit = qobject_cast<QPlainTextEdit *>(openEditor(dlg, caption));
        QVERIFY(edit);
        // The editor starts empty, with the built-in list as placeholder after CRLF is turned into
        // LF. Committing and closing it untouched stores nothing, and the default stays in force.
        QVERIFY(edit->toPlainText().isEmpty());
        QCOMPARE(edit->placeholderText(), QString(builtInText).replace(u"\r\n"_s, u"\n"_s));
        emit dlg.grid()->itemDelegate()->commitData(edit);
        emit dlg.grid()->itemDelegate()->closeEditor(edit);
        QCOMPARE(ReadWhoisString(server, caption), QString());
        QVERIFY(dlg.showsDefault(caption));

        // A typed list is the server's own, shown in the normal colour.
        QVERIFY(dlg.SetGridValue(caption, u"My Token:"_s));
        QCOMPARE(ReadWhoisString(server, caption), u"My Token:"_s);
        QVERIFY(!dlg.showsDefault(caption));
        QCOMPARE(dlg.gridValue(caption), u"My Token:"_s);
        // The normal colour means no foreground is set on the value.
        QVERIFY(!item->data(1, Qt::ForegroundRole).isValid());

        // Clearing it brings the built-in list back into force.
        QVERIFY(dlg.SetGridValue(caption, QString()));
        QCOMPARE(ReadWhoisString(server, caption), QString());
        QVERIFY(dlg.showsDefault(caption));
        QCOMPARE(dlg.gridValue(caption), builtInText);
    }

    // The names are read whole where the grid has room for them, and a name cut short by a
    // narrow window still shows whole as the item's tip.
    void namesAreShownWhole()
    {
        CWhoisSetupDlg dlg(CWhoisSetupDlg::OneTld, u"com"_s);
        QTreeWidget *grid = dlg.grid();
        // widest is the pixel width of the longest caption in its own font.
        int widest = 0;
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < grid->topLevelItemCount(); ++i) {
            for (int j = 0; j < grid->topLevelItem(i)->childCount(); ++j) {
                QTreeWidgetItem *item = grid->topLevelItem(i)->child(j);
                items << item;
                widest = std::max(widest, QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)));
            }
        }
        // Wide enough for every name at 60% of the grid, too narrow for them at 35%.
        dlg.resize((widest + grid->indentation()) * 2 + 60, 560);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(grid->viewport()->width() * 35 / 100 < widest + grid->indentation());
        for (const QTreeWidgetItem *item : std::as_const(items)) {
            const int needed = QFontMetrics(item->font(0)).horizontalAdvance(item->text(0)) + grid->indentation();
            QVERIFY2(grid->columnWidth(0) >= needed, qPrintable(item->text(0)));
            // Every caption's tooltip begins with the whole caption.
            QVERIFY2(item->toolTip(0).startsWith(item->text(0)), qPrintable(item->text(0)));
        }
        // The values keep their room.
        QVERIFY(grid->columnWidth(0) <= grid->viewport()->width() * 60 / 100);

        // A wide window keeps the names at their share.
        dlg.resize(1200, 560);
        // QTRY_COMPARE retries until the resize has been laid out; in the wide window column 0
        // settles at exactly 35% of the viewport.
        QTRY_COMPARE(grid->columnWidth(0), grid->viewport()->width() * 35 / 100);
    }

    void placementIsKeptUnderItsName()
    {
        {
            CWhoisSetupDlg dlg(CWhoisSetupDlg::AllTlds);
            dlg.resize(800, 600);
            // Closing within the block stores the dialog's size under kWhoisSetupPlacement.
            dlg.done(QDialog::Accepted);
        }
        QCOMPARE(profileInt(kWhoisSetupPlacement, u"Width"_s, 0), 800);
        QCOMPARE(profileInt(kWhoisSetupPlacement, u"Height"_s, 0), 600);
        // A dialog in another mode opens at the saved size, so one placement serves every mode.
        CWhoisSetupDlg again(CWhoisSetupDlg::OneServer, kRegistrarServer);
        QCOMPARE(again.size(), QSize(800, 600));
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestWhoisSetupDlg)
#include "test_whois_setup_dlg.moc"
