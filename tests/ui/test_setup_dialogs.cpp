/*
 * Tests the column setup, colours and font, registrar alias, TLD list and add-domains dialogs and
 * the dialog placement helpers, each test against a fresh temporary settings root from init.
 * Column specs are comma-separated entries of a name, an optional ":w" width and an optional "f"
 * for a frozen width. listTexts, checkedTexts and names flatten the dialogs' lists for comparison.
 * Several tests accept a dialog and then read the stored values back through profileInt,
 * profileString or LoadComboHistory, or reject it and check that nothing was written.
 */
#include "test_main.h"

#include "temp_roots.h"

#include "names/domain_input.h"
#include "platform/settings_tree.h"
#include "ui/add_domains_dlg.h"
#include "ui/column_spec.h"
#include "ui/dialog_placement.h"
#include "ui/list_setup_dlgs.h"
#include "ui/pop_whois_dlg.h"
#include "ui/text_entry_dlg.h"
#include "ui/tld_list_dlg.h"
#include "ui/tld_picker.h"
#include "whois/whois_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// The section every colour and font test reads and writes; with a fresh root per test it always
// starts empty.
const QString kSection = QStringLiteral("Custom View - A");

// Item texts in row order, checked or not.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Only items whose check state is exactly Qt::Checked count.
QStringList checkedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    }
    return texts;
}

QStringList names(const QList<ColumnSpecItem> &columns)
{
    QStringList list;
    for (const ColumnSpecItem &c : columns)
        list << c.name;
    return list;
}

} // namespace

class TestSetupDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_roots = std::make_unique<test::TempRoots>(); }
    void cleanup() { m_roots.reset(); }

    // Columns: available columns, the current spec, the rows shown, the rows checked, and the spec
    // read back. Current columns come first, checked and in spec order, followed by the remaining
    // available ones, unchecked.
    void columnSetupListsCurrentColumnsFirst_data()
    {
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("spec");

        // C and A are current, so the rows are C, A, B, D. C keeps its current width 35 and frozen
        // flag; A has no width in the current spec and comes out as w100, not the available w10.
        QTest::newRow("current first in their order")
            << QStringLiteral("A:w10,B:w20,C:w30,D:w40") << QStringLiteral("C:w35f,A")
            << QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s} << QStringList{u"C"_s, u"A"_s}
            << QStringLiteral("C:w35f,A:w100");
        // The current spelling "beta" is shown and kept, with its current width 70; "Alpha"
        // follows unchecked.
        QTest::newRow("names compared without case")
            << QStringLiteral("Alpha,Beta:w20") << QStringLiteral("beta:w70") << QStringList{u"beta"_s, u"Alpha"_s}
            << QStringList{u"beta"_s} << QStringLiteral("beta:w70");
        // A repeat, matched without case, is dropped and the first spelling kept; with no current
        // columns nothing is checked and the spec is empty.
        QTest::newRow("repeated available name listed once")
            << QStringLiteral("Write Protect:w90,B,write protect:w50,B:w5") << QString()
            << QStringList{u"Write Protect"_s, u"B"_s} << QStringList() << QString();
        // The repeated "a:w20" is dropped, so the first width 10 is kept.
        QTest::newRow("repeated current name listed once")
            << QStringLiteral("A") << QStringLiteral("A:w10,a:w20") << QStringList{u"A"_s} << QStringList{u"A"_s}
            << QStringLiteral("A:w10");
        // Z is not offered but is current, so it is listed and checked, and kept in the spec with
        // its width.
        QTest::newRow("current column not offered is kept")
            << QStringLiteral("A,B") << QStringLiteral("Z:w40,B") << QStringList{u"Z"_s, u"B"_s, u"A"_s}
            << QStringList{u"Z"_s, u"B"_s} << QStringLiteral("Z:w40,B:w100");
    }

    void columnSetupListsCurrentColumnsFirst()
    {
        QFETCH(QString, available);
        QFETCH(QString, current);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, checked);
        QFETCH(QString, spec);

        CListColSetupDlg dlg(ParseColumnSpec(available), current, CListColSetupDlg::ViewColumns);
        QCOMPARE(listTexts(dlg.columnList()), listed);
        QCOMPARE(checkedTexts(dlg.columnList()), checked);
        QCOMPARE(dlg.spec(), spec);
    }

    void columnSetupTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("view") << int(CListColSetupDlg::ViewColumns) << QStringLiteral("Setup Columns")
                              << QStringLiteral("Please select the columns you want to display.");
        QTest::newRow("copy") << int(CListColSetupDlg::CopyColumns) << QStringLiteral("Select Columns To Copy")
                              << QStringLiteral("Please select the columns you want to copy.");
    }

    void columnSetupTexts()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        // The column choices and the spec only fill the list; caption and prompt depend on the
        // mode alone.
        CListColSetupDlg dlg(DomainColumnChoices(), QStringLiteral("#,Domain"), CListColSetupDlg::Mode(mode));
        QCOMPARE(dlg.windowTitle(), caption);
        QCOMPARE(dlg.promptLabel()->text(), text);
        QCOMPARE(dlg.moveUpButton()->text(), QStringLiteral("Move &Up"));
        QCOMPARE(dlg.moveDownButton()->text(), QStringLiteral("Move &Dn"));
        QCOMPARE(dlg.freezeBox()->text(), QStringLiteral("Freeze Width"));
    }

    void columnSetupMovesAndEditsTheSelectedColumn()
    {
        CListColSetupDlg dlg(DomainColumnChoices(), QStringLiteral("#:w50f,Domain:w110"),
                             CListColSetupDlg::ViewColumns);
        QListWidget *list = dlg.columnList();
        // Row 0 starts selected, so Move Up is disabled and the editors show the "#" column's
        // width 50 and frozen flag.
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(!dlg.moveUpButton()->isEnabled());
        QCOMPARE(dlg.widthEdit()->value(), 50);
        QVERIFY(dlg.freezeBox()->isChecked());

        // Selecting a row loads that column's width and frozen flag into the editors: Domain has
        // 110 and no freeze.
        list->setCurrentRow(1);
        QCOMPARE(dlg.widthEdit()->value(), 110);
        QVERIFY(!dlg.freezeBox()->isChecked());
        // The selection follows the moved column to row 0, which disables Move Up again.
        dlg.moveUpButton()->click();
        QCOMPARE(listTexts(list).mid(0, 2), (QStringList{u"Domain"_s, u"#"_s}));
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(!dlg.moveUpButton()->isEnabled());
        dlg.moveUpButton()->click(); // already first: nothing moves
        QCOMPARE(list->item(0)->text(), QStringLiteral("Domain"));
        // The editors change the selected column, Domain, which becomes Domain:w140f.
        dlg.widthEdit()->setValue(140);
        dlg.freezeBox()->setChecked(true);

        // An offered column is checked and moved down past an unchecked one.
        QCOMPARE(list->item(2)->text(), QStringLiteral("Registry Expiry"));
        // Row 3 is unchecked, so moving down swaps the two; the width shown, 110, is Registry
        // Expiry's default from the choices.
        list->item(2)->setCheckState(Qt::Checked);
        list->setCurrentRow(2);
        QCOMPARE(dlg.widthEdit()->value(), 110);
        dlg.moveDownButton()->click();
        QCOMPARE(list->item(3)->text(), QStringLiteral("Registry Expiry"));
        QCOMPARE(list->currentRow(), 3);
        // A width of 0 is written as ":w" with no number, as the final spec shows.
        dlg.widthEdit()->setValue(0);

        // The "#" column unfrozen: its width stays.
        list->setCurrentRow(1);
        dlg.freezeBox()->setChecked(false);
        // Only checked columns go into the spec, in list order; the "#" column keeps its width 50
        // and just loses the "f".
        QCOMPARE(dlg.spec(), QStringLiteral("Domain:w140f,#:w50,Registry Expiry:w"));

        // On the last row Move Down is disabled and Move Up enabled.
        list->setCurrentRow(list->count() - 1);
        QVERIFY(dlg.moveUpButton()->isEnabled());
        QVERIFY(!dlg.moveDownButton()->isEnabled());
    }

    void columnChoicesNameEachColumnOnce()
    {
        const QList<ColumnSpecItem> domain = DomainColumnChoices();
        // The list starts with "#" (width 50, frozen), then Domain, then Registry Expiry (width
        // 110, not frozen).
        QCOMPARE(domain.value(0), (ColumnSpecItem{u"#"_s, 50, true}));
        QCOMPARE(domain.value(1).name, QStringLiteral("Domain"));
        QCOMPARE(domain.value(2), (ColumnSpecItem{u"Registry Expiry"_s, 110, false}));
        QStringList seen;
        // No two names may be equal, ignoring case.
        for (const QString &name : names(domain)) {
            QVERIFY2(!seen.contains(name, Qt::CaseInsensitive), qPrintable(name));
            seen << name;
        }
        QCOMPARE(names(domain).filter(QStringLiteral("Write Protect")).size(), 1);
        QCOMPARE(domain.size(), AvailableDomainColumns().size() + 1); // "#" and "Domain", one repeat dropped

        const QList<ColumnSpecItem> finder = FinderColumnChoices();
        // The finder list starts with "#", Domain and Status, and includes Whois Server.
        QCOMPARE(names(finder).mid(0, 3), (QStringList{u"#"_s, u"Domain"_s, u"Status"_s}));
        QVERIFY(names(finder).contains(QStringLiteral("Whois Server")));
    }

    void coloursDialogWritesColoursAndKeepsTheFontWhenUnchanged()
    {
        // Loaded from the empty section, so the style holds the defaults.
        const ListViewStyle style = ListViewStyle::Load(kSection);
        CListCtrlVisualSetupDlg dlg(kSection, style);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Colors and Font"));
        QCOMPARE(dlg.colourButton(CListCtrlVisualSetupDlg::SpecialRows, true)->text(), QStringLiteral("Back"));
        QCOMPARE(dlg.colourButton(CListCtrlVisualSetupDlg::SpecialRows, false)->text(), QStringLiteral("Text"));
        dlg.setColour(CListCtrlVisualSetupDlg::EvenRows, true, QColor(1, 2, 3));
        dlg.setColour(CListCtrlVisualSetupDlg::SpecialRows, false, QColor(0x10, 0x20, 0x30));
        dlg.setColour(CListCtrlVisualSetupDlg::OddRows, false, QColor(0xAA, 0xBB, 0xCC));
        // Re-setting the same font is no change.
        dlg.setListFont(style.font);

        // Preview: the first row uses the odd pair, the second the even pair, the third is special.
        const QListWidget *preview = dlg.previewList();
        QVERIFY(preview->count() >= 3);
        // Colours that were not set keep their defaults: the odd rows' background (235, 235, 255)
        // and the special rows' background (255, 235, 235).
        QCOMPARE(preview->item(0)->background().color(), QColor(235, 235, 255));
        QCOMPARE(preview->item(0)->foreground().color(), QColor(0xAA, 0xBB, 0xCC));
        QCOMPARE(preview->item(1)->background().color(), QColor(1, 2, 3));
        QCOMPARE(preview->item(2)->foreground().color(), QColor(0x10, 0x20, 0x30));
        QCOMPARE(preview->item(2)->background().color(), QColor(255, 235, 235));

        dlg.accept();
        // Colours are stored as integers with red in the lowest byte: QColor(1, 2, 3) becomes
        // 0x030201, and (0xAA, 0xBB, 0xCC) becomes 0xCCBBAA.
        QCOMPARE(profileInt(kSection, ListKey::RowBackEven, -1), 0x030201);
        QCOMPARE(profileInt(kSection, ListKey::RowTextSpecial, -1), 0x302010);
        QCOMPARE(profileInt(kSection, ListKey::RowTextOdd, -1), 0xCCBBAA);
        // Unchanged colours are written as well: 16772075 is 0xFFEBEB, the default (235, 235,
        // 255), and 15461375 is 0xEBEBFF, the default (255, 235, 235).
        QCOMPARE(profileInt(kSection, ListKey::RowBackOdd, -1), 16772075);
        QCOMPARE(profileInt(kSection, ListKey::RowBackSpecial, -1), 15461375);
        // The font was set back to the one the dialog started with, so no font keys are written.
        QVERIFY(!profile().hasValue(kSection, QStringLiteral("Font lfFaceName")));
        QVERIFY(!profile().hasValue(kSection, QStringLiteral("Font lfHeight")));
        // Loading the section again gives back exactly the style the dialog holds.
        QCOMPARE(ListViewStyle::Load(kSection), dlg.style());
    }

    // Available names have a colour pair of their own, shown in the preview and stored with the others.
    void coloursDialogSetsTheAvailableRowColours()
    {
        CListCtrlVisualSetupDlg dlg(kSection, ListViewStyle::Load(kSection));
        QCOMPARE(dlg.colourButton(CListCtrlVisualSetupDlg::AvailableRows, true)->text(), QStringLiteral("Back"));
        dlg.setColour(CListCtrlVisualSetupDlg::AvailableRows, true, QColor(0x20, 0xC0, 0x20));
        const QListWidget *preview = dlg.previewList();
        QStringList available;
        QStringList expiring;
        // Counts preview rows by background: the new available colour and the default special
        // background must each mark exactly one row, whose text says "available" and "expiring"
        // respectively.
        for (int i = 0; i < preview->count(); ++i) {
            if (preview->item(i)->background().color() == QColor(0x20, 0xC0, 0x20))
                available << preview->item(i)->text();
            if (preview->item(i)->background().color() == QColor(255, 235, 235))
                expiring << preview->item(i)->text();
        }
        QCOMPARE(available.size(), 1);
        QVERIFY(available.first().contains(QStringLiteral("available")));
        QCOMPARE(expiring.size(), 1);
        QVERIFY(expiring.first().contains(QStringLiteral("expiring")));
        dlg.accept();
        // 0x20C020 has the same red and blue bytes, so the stored number reads the same in either
        // byte order.
        QCOMPARE(profileInt(kSection, ListKey::RowBackAvailable, -1), 0x20C020);
        QCOMPARE(ListViewStyle::Load(kSection).backAvailable, 0x20C020);
    }

    void coloursDialogWritesAChangedFont()
    {
        ListFont font;
        font.faceName = QStringLiteral("Verdana");
        // A negative height, as stored in the profile and read back unchanged.
        font.height = -15;
        font.weight = 400;
        font.italic = 1;
        CListCtrlVisualSetupDlg dlg(kSection, ListViewStyle::Load(kSection));
        dlg.setListFont(font);
        // The preview takes the new font at once, before the dialog is accepted.
        QCOMPARE(dlg.previewList()->item(0)->font().family(), QStringLiteral("Verdana"));
        dlg.accept();
        // Each font field is written under its own "Font lf" key in the section.
        QCOMPARE(profileString(kSection, QStringLiteral("Font lfFaceName")), QStringLiteral("Verdana"));
        QCOMPARE(profileInt(kSection, QStringLiteral("Font lfHeight"), 0), -15);
        QCOMPARE(profileInt(kSection, QStringLiteral("Font lfWeight"), 0), 400);
        QCOMPARE(profileInt(kSection, QStringLiteral("Font lfItalic"), 0), 1);
        QCOMPARE(ListViewStyle::Load(kSection).font, font);
    }

    void coloursDialogCancelWritesNothing()
    {
        CListCtrlVisualSetupDlg dlg(kSection, ListViewStyle::Load(kSection));
        dlg.setColour(CListCtrlVisualSetupDlg::EvenRows, true, Qt::black);
        dlg.setListFont(ListFont{u"Verdana"_s});
        dlg.reject();
        // After reject the section has no values at all, although a colour and a font had been
        // set.
        QVERIFY(profile().valueNames(kSection).isEmpty());
    }

    void listFontFromQFont()
    {
        ListFont base;
        base.color = 0x123456;
        base.charSet = 1;
        base.quality = 5;
        ListFont chosen = base;
        chosen.faceName = QStringLiteral("Courier New");
        chosen.height = -17;
        chosen.weight = 700;
        chosen.underline = 1;
        chosen.strikeOut = 1;
        // A font read back from its own QFont is the same font; fields a QFont lacks stay.
        QCOMPARE(ListFontFromQFont(chosen.toQFont(), base), chosen);

        // A font given in points comes out with a negative height, weight 400 and italic 0 for a
        // plain font, and the colour is taken from base.
        const ListFont fromPoints = ListFontFromQFont(QFont(QStringLiteral("Arial"), 12), base);
        QVERIFY(fromPoints.height < 0);
        QCOMPARE(fromPoints.weight, 400);
        QCOMPARE(fromPoints.italic, 0);
        QCOMPARE(fromPoints.color, 0x123456);

        const QString longName(40, u'x');
        // A 40-character face name is cut to 31 characters.
        QCOMPARE(ListFontFromQFont(QFont(longName), base).faceName.size(), 31);
    }

    void registrarAliasIsStoredAndRemembered()
    {
        const QString raw = QStringLiteral("Example Registrar, LLC");
        {
            // With no alias stored, GetRegistrarAlias returns the raw name, which the editable
            // combo shows.
            CRegAliasDlg dlg(raw, GetRegistrarAlias(raw));
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit Registrar Alias"));
            QCOMPARE(dlg.registrarLabel()->text(), raw);
            QCOMPARE(dlg.aliasCombo()->currentText(), raw);
            QVERIFY(dlg.aliasCombo()->isEditable());
            dlg.aliasCombo()->setEditText(QStringLiteral("ExReg"));
            dlg.accept();
            QVERIFY(dlg.stored());
        }
        QCOMPARE(GetRegistrarAlias(raw), QStringLiteral("ExReg"));
        // Accepting also stores the dialog's placement under the alias dialog's placement name.
        QVERIFY(profile().hasValue(RegAliasProfile::PlacementName, PlacementKey::Width));
        {
            CRegAliasDlg dlg(raw, GetRegistrarAlias(raw));
            QCOMPARE(dlg.aliasCombo()->currentText(), QStringLiteral("ExReg"));
            // The history holds the one alias used so far.
            QCOMPARE(dlg.aliasCombo()->count(), 1);
            dlg.aliasCombo()->setEditText(QStringLiteral("Example"));
            dlg.accept();
        }
        QCOMPARE(GetRegistrarAlias(raw), QStringLiteral("Example"));
        // History lists the newest alias first.
        QCOMPARE(LoadComboHistory(RegAliasProfile::HistorySection, RegAliasProfile::MaxHistoryEntries),
                 (QStringList{u"Example"_s, u"ExReg"_s}));

        // An empty alias shows the raw name again and adds nothing to the history.
        {
            CRegAliasDlg dlg(raw, GetRegistrarAlias(raw));
            dlg.aliasCombo()->setEditText(QString());
            dlg.accept();
            QVERIFY(dlg.stored());
        }
        QCOMPARE(GetRegistrarAlias(raw), raw);
        // The emptied alias adds no third entry.
        QCOMPARE(LoadComboHistory(RegAliasProfile::HistorySection, RegAliasProfile::MaxHistoryEntries).size(), 2);
    }

    void registrarAliasCancelOrNoNameStoresNothing()
    {
        const QString raw = QStringLiteral("Example Registrar, LLC");
        // reject leaves stored() false and the raw name still in force.
        CRegAliasDlg dlg(raw, raw);
        dlg.aliasCombo()->setEditText(QStringLiteral("ExReg"));
        dlg.reject();
        QVERIFY(!dlg.stored());
        QCOMPARE(GetRegistrarAlias(raw), raw);

        // An empty registrar name is refused by both ApplyRegistrarAlias and EditRegistrarAlias,
        // and nothing reaches the alias key or the history.
        QVERIFY(!ApplyRegistrarAlias(QString(), QStringLiteral("ExReg")));
        QVERIFY(!EditRegistrarAlias(nullptr, QString()));
        QVERIFY(whoisTree().valueNames(kRegistrarAliasKey).isEmpty());
        QVERIFY(LoadComboHistory(RegAliasProfile::HistorySection, RegAliasProfile::MaxHistoryEntries).isEmpty());
    }

    void tldEditorShowsPlainLineFeeds()
    {
        // With nothing stored, the built-in text has three lines separated by plain line feeds.
        const QString shown = TldCheckListEditText();
        QVERIFY(shown.startsWith(QStringLiteral("com net org")));
        QCOMPARE(shown.count(u'\n'), 2);
        QVERIFY(!shown.contains(u'\r'));

        // Carriage-return line feed and lone carriage return line ends both come back as plain
        // line feeds.
        SaveTldCheckList(QStringLiteral("com\r\nnet\rorg"));
        QCOMPARE(TldCheckListEditText(), QStringLiteral("com\nnet\norg"));
    }

    void tldEditorSavesOnlyARealChange_data()
    {
        // Columns: text stored first (empty means none), the edited text, whether
        // ApplyTldCheckListEdit reports a save, and the stored text afterwards.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("textAfter");

        // Data functions run outside init, so this one makes its own roots to read the built-in
        // text from an empty root.
        const test::TempRoots roots;
        const QString def = TldCheckListEditText(); // nothing stored: the built-in text
        QTest::newRow("unchanged default") << QString() << def << false << def;
        // A change of case, a trailing line feed or a line ending style alone is no real change;
        // the stored text stays as it was, carriage returns included.
        QTest::newRow("case only") << QString() << def.toUpper() << false << def;
        QTest::newRow("trailing line feed only") << QString() << def + u"\n"_s << false << def;
        QTest::newRow("line ends only") << QStringLiteral("com\r\nnet") << QStringLiteral("com\nnet") << false
                                        << QStringLiteral("com\r\nnet");
        // A real change is saved without the trailing line feed.
        QTest::newRow("tld added") << QString() << def + u" xyz\n"_s << true << def + u" xyz"_s;
        QTest::newRow("tld removed") << QStringLiteral("com net io") << QStringLiteral("com net") << true
                                     << QStringLiteral("com net");
    }

    void tldEditorSavesOnlyARealChange()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edited);
        QFETCH(bool, saved);
        QFETCH(QString, textAfter);
        if (!stored.isEmpty())
            SaveTldCheckList(stored);
        // The current edit text is passed as the text the edit started from.
        QCOMPARE(ApplyTldCheckListEdit(TldCheckListEditText(), edited), saved);
        QCOMPARE(TldCheckListText(), textAfter);
    }

    // The names box takes Return as a new line; Ctrl+Return finishes the dialog from the keyboard.
    void addDomainsAcceptsCtrlReturn()
    {
        CAddDomainsDlg dlg;
        dlg.show();
        // The dialog is shown and exposed so key events reach the focused names box.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *names = dlg.findChild<QPlainTextEdit *>(QStringLiteral("Names"));
        QVERIFY(names);
        names->setFocus();
        QTest::keyClicks(names, QStringLiteral("one.com"));
        QTest::keyClick(names, Qt::Key_Return);
        QTest::keyClicks(names, QStringLiteral("two.com"));
        // Return alone added a line and left the dialog open.
        QVERIFY(dlg.isVisible());
        QTest::keyClick(names, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(names->toPlainText(), QStringLiteral("one.com\ntwo.com"));
    }

    void addDomainsRebuildsItsTldListAfterAnEdit()
    {
        SaveTldCheckList(QStringLiteral("org net com"));
        writeProfileInt(InputProfile::Tlds, QStringLiteral("net"), 1);
        CAddDomainsDlg dlg;
        QCOMPARE(dlg.editTldListButton()->text(), QStringLiteral("Edit TLD List..."));
        // The picker sorts the TLDs, so "org net com" shows as com, net, org; net was checked in
        // the stored input profile.
        QCOMPARE(dlg.tldPicker()->tlds().mid(0, 3), (QStringList{u"com"_s, u"net"_s, u"org"_s}));
        // Index 2 is org.
        dlg.tldPicker()->setChecked(2, true); // ticked here, not saved yet

        QString shownText;
        QString caption;
        QString prompt;
        // Runs inside the TLD editor's event loop; if the active modal widget is not a text entry
        // dialog, nothing is done and the editor stays open.
        QTimer::singleShot(0, this, [&shownText, &caption, &prompt] {
            auto *editor = qobject_cast<CTextEntryDlg *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            caption = editor->windowTitle();
            if (const auto *label = editor->findChild<QLabel *>())
                prompt = label->text();
            shownText = editor->text();
            // The new text adds io and ac on a second line, separated by a semicolon.
            editor->editor()->setPlainText(QStringLiteral("org net com\nio;ac"));
            editor->accept();
        });
        dlg.editTldListButton()->click();

        QCOMPARE(caption, QStringLiteral("Edit TLD List"));
        QCOMPARE(prompt, QStringLiteral("Please type in all the TLDs that should appear as check boxes. Separate each "
                                        "entry with a space, comma, line-feed or semicolon."));
        QCOMPARE(shownText, QStringLiteral("org net com"));
        // The picker is rebuilt from the saved list, and both the stored tick on net and the
        // unsaved tick on org survive.
        QCOMPARE(dlg.tldPicker()->tlds().mid(0, 5), (QStringList{u"com"_s, u"net"_s, u"org"_s, u"ac"_s, u"io"_s}));
        QCOMPARE(dlg.tldPicker()->checkedTlds(), (QStringList{u"net"_s, u"org"_s}));
        // The edited text is stored exactly as typed.
        QCOMPARE(TldCheckListText(), QStringLiteral("org net com\nio;ac"));
    }

    void dialogPlacementRoundTrip()
    {
        const QString name = QStringLiteral("Some Dialog");
        QDialog untouched;
        untouched.resize(300, 200);
        // With nothing stored, restoring leaves the dialog's size alone.
        RestoreDialogPlacement(&untouched, name); // nothing stored yet
        QCOMPARE(untouched.size(), QSize(300, 200));

        QDialog first;
        first.resize(333, 222);
        first.move(40, 50);
        // Position and size are written under the dialog's name.
        SaveDialogPlacement(&first, name);
        QCOMPARE(profileInt(name, PlacementKey::Left, 0), 40);
        QCOMPARE(profileInt(name, PlacementKey::Height, 0), 222);

        QDialog second;
        RestoreDialogPlacement(&second, name);
        QCOMPARE(second.size(), QSize(333, 222));
        QCOMPARE(second.pos(), QPoint(40, 50));

        // A place on no attached screen keeps the dialog where it is; its size still applies.
        writeProfileInt(name, PlacementKey::Left, -50000);
        QDialog third;
        third.move(10, 20);
        RestoreDialogPlacement(&third, name);
        QCOMPARE(third.pos(), QPoint(10, 20));
        QCOMPARE(third.size(), QSize(333, 222));
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
};

QUINTOR_TEST(TestSetupDialogs)
#include "test_setup_dialogs.moc"
