// The category dialogs, the quick filters above the domain list and the window's category
// commands: what each shows, what it writes into the table and what the list shows after.

#include "test_main.h"

#include "temp_roots.h"

#include "data/categories.h"
#include "data/document.h"
#include "lookup/lookup_engine.h"
#include "platform/settings_keys.h"
#include "ui/alphabet_bar.h"
#include "ui/category_dlgs.h"
#include "ui/command_table.h"
#include "ui/list_models.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

using namespace quintor;
using namespace Qt::Literals::StringLiterals;

namespace {

// The three category names the tests check against; every membership helper and dialog list below
// matches them by exact text.
const QString kParked = u"Parked Domains"_s;
const QString kPersonal = u"Personal Domains"_s;
const QString kBusiness = u"Business Domains"_s;

// Adds all names in one batch and rebuilds the index, then applies the current filter so the
// display list holds the new rows. The inner scope ends the first Edit before ApplyFilter takes a
// second one. The modified flag is cleared last, so a test's own isModified checks see only the
// command it runs.
void addDomains(CVelmarDoc &doc, const QStringList &names)
{
    {
        CVelmarDoc::Edit edit = doc.edit();
        edit.domains().BeginAddDomains();
        for (const QString &name : names)
            edit.domains().AddDomain(name);
        edit.domains().EndAddDomains();
        edit.domains().RebuildIndex();
    }
    ApplyFilter(doc.edit().domains());
    doc.setModified(false);
}

// Walks stored rows in table order, not display order, so the expected lists follow the order the
// domains were added (pear.com before fig.net, for instance).
QStringList membersOf(const CDomainManagerData &t, const QString &category)
{
    QStringList names;
    for (int r = 0; r < t.GetSize(); ++r) {
        if (IsCategoryMember(t, r, category))
            names << t.GetText(r, Col::Domain);
    }
    return names;
}

// Maps each sid in the display list back to its row, giving the names in the order the filtered,
// sorted list shows them.
QStringList displayed(const CDomainManagerData &t)
{
    QStringList names;
    for (quint32 sid : t.displayList)
        names << t.GetText(t.FindRowBySid(sid), Col::Domain);
    return names;
}

// The dialogs' trees hold the domain or category name in column 1; the group editor's column 0
// holds a running number (1, 2, ...).
QStringList texts(const QTreeWidget *list, int column)
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result << list->topLevelItem(i)->text(column);
    return result;
}

// Clears the selection first, so only the named rows end up selected.
void selectItems(QTreeWidget *list, const QStringList &names, int column)
{
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (names.contains(list->topLevelItem(i)->text(column)))
            list->topLevelItem(i)->setSelected(true);
    }
}

// Fails with the name as the message unless exactly one item carries it, so a missing or repeated
// category is reported by name.
void setChecked(QListWidget *list, const QString &name, bool on)
{
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Returns names in list order, which is the order the dialog was given its categories, not the
// order the boxes were checked.
QStringList checkedNames(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    }
    return names;
}

// Runs act on the dialog of type Dialog that the next modal loop shows; the dialog is closed
// afterwards unless act finished it. Returns a flag that says whether such a dialog came up.
template <typename Dialog> std::shared_ptr<bool> whenDialog(std::function<void(Dialog *)> act)
{
    // Shared so the flag outlives this call and can be read after the command's modal loop has
    // returned.
    auto seen = std::make_shared<bool>(false);
    // A zero delay queues the lambda for the next pass of the event loop, which runs inside the
    // modal loop that the command under test starts.
    QTimer::singleShot(0, [act, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        // Only a dialog of the expected type sets the flag and gets act; anything else leaves the
        // flag false for the caller to check.
        if (auto *dialog = qobject_cast<Dialog *>(modal)) {
            *seen = true;
            act(dialog);
            // If act neither accepted nor rejected the dialog, rejecting it here ends the modal
            // loop so the command returns and the test does not hang.
            if (dialog->isVisible())
                dialog->reject();
        } else if (modal) {
            // An unexpected modal widget is closed for the same reason, so the test fails on its
            // check instead of blocking.
            modal->close();
        }
    });
    return seen;
}

} // namespace

// Drives the dialogs and the alphabet bar directly on a standalone document, without a main
// window.
class TestCategoryDlgs : public QObject
{
    Q_OBJECT

private slots:
    // A fresh TempRoots is made before every test and destroyed after it.
    void init() { m_roots = std::make_unique<test::TempRoots>(); }
    void cleanup() { m_roots.reset(); }

    void categoryDialogShowsOneDomainsMemberships()
    {
        const QStringList categories{kParked, kPersonal, kBusiness};
        // The memberships are passed as Business then Parked, yet they show as Parked, Business:
        // checked names follow list order.
        CDomainCatDlg one(categories, {kBusiness, kParked}, u"prompt"_s, u"apple.com"_s);
        QCOMPARE(one.windowTitle(), u"apple.com : Edit Categories"_s);
        QCOMPARE(one.list()->count(), 3);
        QCOMPARE(checkedNames(one.list()), (QStringList{kParked, kBusiness}));
        setChecked(one.list(), kParked, false);
        setChecked(one.list(), kPersonal, true);
        // Unchecking Parked and checking Personal gives Personal, Business, again in list order
        // rather than in the order of the clicks.
        QCOMPARE(one.checkedCategories(), (QStringList{kPersonal, kBusiness}));

        // Without a domain name the caption is the generic one and no box starts checked.
        CDomainCatDlg several(categories, {}, CategoryText::CategorizePrompt);
        QCOMPARE(several.windowTitle(), u"Domain Categories"_s);
        QCOMPARE(several.promptLabel()->text(), CategoryText::CategorizePrompt);
        QVERIFY(several.checkedCategories().isEmpty());
    }

    // Each row gives the selected index, the button and the index the name should end at; from
    // equal to to means the press must move nothing.
    void reorderButtons_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("to");
        QTest::newRow("up from the first moves nothing") << 0 << true << 0;
        QTest::newRow("All Domains moves down like any other") << 0 << false << 1;
        QTest::newRow("up from the middle") << 5 << true << 4;
        QTest::newRow("down from the last moves nothing") << 11 << false << 11;
        QTest::newRow("up from the last") << 11 << true << 10;
    }

    void reorderButtons()
    {
        QFETCH(int, from);
        QFETCH(bool, up);
        QFETCH(int, to);
        CVelmarDoc doc;
        const QStringList before = doc.domains().categories;
        // A new document starts with twelve categories, so index 11 is the last one.
        QCOMPARE(before.size(), 12);
        QStringList expected = before;
        // With from equal to to the swap changes nothing, which is the expected order for the rows
        // that move nothing.
        expected.swapItemsAt(from, to);

        CCatOrganizerDlg dialog(doc);
        QCOMPARE(dialog.windowTitle(), u"Reorder Domain Categories"_s);
        QCOMPARE(texts(dialog.list(), 1), before);
        // wasPressed starts false and turns true on any press, even one that moves nothing, as the
        // "up from the first" row shows.
        QVERIFY(!dialog.wasPressed());
        dialog.list()->topLevelItem(from)->setSelected(true);
        (up ? dialog.moveUpButton() : dialog.moveDownButton())->click();

        // The button writes the new order into the document at once, before the dialog is accepted
        // or closed.
        QCOMPARE(doc.domains().categories, expected);
        QCOMPARE(texts(dialog.list(), 1), expected);
        // The moved name stays selected, so that it can move on.
        const QList<QTreeWidgetItem *> selected = dialog.list()->selectedItems();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(dialog.list()->indexOfTopLevelItem(selected.first()), to);
        QCOMPARE(selected.first()->text(1), before.at(from));
        QVERIFY(dialog.wasPressed());
    }

    // One press with nothing selected and one with two rows selected: neither changes the order,
    // yet both count as presses.
    void reorderMovesNothingWithoutOneSelectedName()
    {
        CVelmarDoc doc;
        const QStringList before = doc.domains().categories;
        CCatOrganizerDlg dialog(doc);
        // No row is selected at this point.
        dialog.moveDownButton()->click();
        dialog.list()->topLevelItem(2)->setSelected(true);
        dialog.list()->topLevelItem(3)->setSelected(true);
        dialog.moveUpButton()->click();
        QCOMPARE(doc.domains().categories, before);
        QVERIFY(dialog.wasPressed());
    }

    void groupEditorMovesDomainsAcross()
    {
        CVelmarDoc doc;
        addDomains(doc, {u"apple.com"_s, u"pear.com"_s, u"plum.org"_s, u"fig.net"_s});
        // A category no domain ever joined: every domain is outside it.
        QCOMPARE(doc.domains().FindHeading(CDomainManagerData::GetCategoryColumnName(kPersonal)), -1);
        // This setting chooses the group the editor opens on.
        Setting::DomainGroupEditorGroup.set(kPersonal);

        CDomGroupEditorDlg dialog(doc);
        QCOMPARE(dialog.windowTitle(), u"Domain Category Editor"_s);
        QCOMPARE(dialog.group(), kPersonal);
        // All Domains is not offered as a group to edit.
        QCOMPARE(dialog.groupBox()->findText(u"All Domains"_s), -1);
        QVERIFY(texts(dialog.inGroupList(), 1).isEmpty());
        QCOMPARE(texts(dialog.notInGroupList(), 1),
                 (QStringList{u"apple.com"_s, u"pear.com"_s, u"plum.org"_s, u"fig.net"_s}));

        selectItems(dialog.notInGroupList(), {u"pear.com"_s, u"fig.net"_s}, 1);
        dialog.addButton()->click();
        // The two selected domains join the category; both lists keep table order, so pear.com
        // comes before fig.net.
        QCOMPARE(membersOf(doc.domains(), kPersonal), (QStringList{u"pear.com"_s, u"fig.net"_s}));
        QCOMPARE(texts(dialog.inGroupList(), 1), (QStringList{u"pear.com"_s, u"fig.net"_s}));
        // Column 0 numbers the in-group rows from 1.
        QCOMPARE(texts(dialog.inGroupList(), 0), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(texts(dialog.notInGroupList(), 1), (QStringList{u"apple.com"_s, u"plum.org"_s}));
        // Changing memberships marks the document modified.
        QVERIFY(doc.isModified());

        dialog.selectAllInButton()->click();
        QCOMPARE(dialog.inGroupList()->selectedItems().size(), 2);
        // Select All In first selects both rows; selectItems then narrows the selection to fig.net
        // before Remove.
        selectItems(dialog.inGroupList(), {u"fig.net"_s}, 1);
        dialog.removeButton()->click();
        QCOMPARE(membersOf(doc.domains(), kPersonal), QStringList{u"pear.com"_s});
        // fig.net returns to the outside list in table order, which puts it last.
        QCOMPARE(texts(dialog.notInGroupList(), 1), (QStringList{u"apple.com"_s, u"plum.org"_s, u"fig.net"_s}));

        // Another group is shown at once and remembered for the next time.
        dialog.groupBox()->setCurrentText(kParked);
        // Picking another group writes the setting at once, so a second editor opens on Parked.
        QCOMPARE(Setting::DomainGroupEditorGroup.get(), kParked);
        QVERIFY(texts(dialog.inGroupList(), 1).isEmpty());
        QCOMPARE(texts(dialog.notInGroupList(), 1).size(), 4);
        CDomGroupEditorDlg again(doc);
        QCOMPARE(again.group(), kParked);
    }

    void groupEditorStartsAtParkedDomains()
    {
        CVelmarDoc doc;
        CDomGroupEditorDlg fresh(doc);
        // A fresh document with no remembered group opens on Parked.
        QCOMPARE(fresh.group(), kParked);
        // A remembered name that is no category any more falls back to the first one.
        Setting::DomainGroupEditorGroup.set(u"Gone Away"_s);
        CDomGroupEditorDlg stale(doc);
        // A stale remembered name gives way to the first editable category.
        QCOMPARE(stale.group(), EditableCategories(doc.domains()).first());
    }

    void alphabetBarFilters_data()
    {
        // Button indexes: 0 is A, 16 is Q, 26 takes names that start with a digit, 27 is All.
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("expected");
        // Q matches both Quark.net and queen.org, so letter filters ignore case.
        QTest::newRow("Q takes lower-case q too") << 16 << QStringList{u"Quark.net"_s, u"queen.org"_s};
        QTest::newRow("# takes the digits") << 26 << QStringList{u"7seas.com"_s, u"1up.io"_s};
        // Index 1 is a letter none of the five names starts with, so the list ends empty.
        QTest::newRow("a letter nobody starts with") << 1 << QStringList{};
        QTest::newRow("All") << 27
                             << QStringList{u"apple.com"_s, u"Quark.net"_s, u"queen.org"_s, u"7seas.com"_s,
                                            u"1up.io"_s};
    }

    void alphabetBarFilters()
    {
        QFETCH(int, item);
        QFETCH(QStringList, expected);
        CVelmarDoc doc;
        addDomains(doc, {u"apple.com"_s, u"Quark.net"_s, u"queen.org"_s, u"7seas.com"_s, u"1up.io"_s});
        CAlphabetBar bar(doc);
        // A new bar starts with All (27) checked.
        QCOMPARE(bar.checkedItem(), 27);
        QVERIFY(bar.button(27)->isChecked());
        // Start from another filter so that every row's click is a change.
        bar.button(item == 0 ? 2 : 0)->click();
        bar.button(item)->click();
        // Names come back in the order they were added, since the filter does not sort.
        QCOMPARE(displayed(doc.domains()), expected);
        QVERIFY(bar.button(item)->isChecked());
        QCOMPARE(bar.checkedItem(), item);
        QCOMPARE(bar.button(item)->toolTip(), AlphabetFilterTooltip(item));
        // Filtering the view does not mark the document modified.
        QVERIFY(!doc.isModified());
    }

    void alphabetBarFollowsTheDocument()
    {
        CVelmarDoc doc;
        addDomains(doc, {u"apple.com"_s, u"pear.com"_s});
        CAlphabetBar bar(doc);
        // Button 15 (P) leaves only pear.com shown.
        bar.button(15)->click();
        QCOMPARE(displayed(doc.domains()), QStringList{u"pear.com"_s});

        // The filter already current: nothing changes and no view is told.
        QSignalSpy changed(&doc, &CVelmarDoc::contentChanged);
        bar.button(15)->click();
        QCOMPARE(changed.count(), 0);
        QVERIFY(bar.button(15)->isChecked());

        // A filter set elsewhere shows; a category has no button.
        QVERIFY(doc.SetDocumentFilter(kParked));
        QCOMPARE(bar.checkedItem(), -1);
        for (int item = 0; item < kAlphabetItemCount; ++item)
            QVERIFY(!bar.button(item)->isChecked());
        // The "alpha a" filter text maps back to button 0, so the bar follows filters set from
        // outside it.
        QVERIFY(doc.SetDocumentFilter(u"alpha a"_s));
        QVERIFY(bar.button(0)->isChecked());
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
};

namespace {

// Selects whole rows by display position through the selection model, after clearing; use
// positionsOf to turn names into those positions.
void selectRows(QTableView *view, const QList<int> &rows)
{
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The display positions of the named domains.
QList<int> positionsOf(CMainFrame &frame, const QStringList &names)
{
    QList<int> rows;
    const CDomainManagerData &t = frame.document()->domains();
    for (const QString &name : names) {
        // Finds the name's table row, then scans the display list for that row's sid. A name that
        // is not shown adds nothing, so the result can be shorter than names.
        const int row = t.FindDomainRow(name);
        for (size_t p = 0; p < t.displayList.size(); ++p) {
            if (t.displayList[p] == t.SidOfRow(row))
                rows << static_cast<int>(p);
        }
    }
    return rows;
}

} // namespace

// Runs the category commands through a started main window that holds five domains.
class TestCategoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_roots = std::make_unique<test::TempRoots>();
        m_frame = std::make_unique<CMainFrame>(MainFrameOptions{.pso = true, .cbso = true, .dlo = true});
        m_frame->StartUp();
        // The engine is paused and its timer stopped so no lookup runs while the tests work on the
        // list.
        m_frame->engine()->setPaused(true);
        m_frame->engine()->stopTimer();
        // Five names, one per line; apple.com and apricot.io are the two that start with A.
        m_frame->AddNamesToManager(u"apple.com\npear.com\nplum.org\nfig.net\napricot.io"_s, {});
        // Cleared so each test's isModified checks see only its own commands.
        m_frame->document()->setModified(false);
    }

    void cleanup()
    {
        // Empties the whole lookup queue and clears the modified flag before the window is
        // destroyed.
        m_frame->engine()->RemoveFromLookupQueue(u"all"_s);
        m_frame->document()->setModified(false);
        m_frame.reset();
        m_roots.reset();
    }

    void commandsSitInTheDomainsMenuAndRibbon()
    {
        const int ids[] = {Cmd::EditCategories, Cmd::CategorizeSelection, Cmd::UncategorizeSelection,
                           Cmd::CategoryEditor, Cmd::ReorderCategories};
        QMenu *domains = nullptr;
        // Finds the Domains menu by its text, mnemonic included.
        for (QAction *menu : m_frame->menuBar()->actions()) {
            if (menu->text() == u"&Domains"_s)
                domains = menu->menu();
        }
        QVERIFY(domains);
        QList<int> inMenu;
        // Each menu action carries its command id in its data, so ids can be compared directly.
        for (QAction *act : domains->actions())
            inMenu << act->data().toInt();
        const CommandLayout::Group *group = nullptr;
        // Looks for a group titled Categories in the first ribbon tab.
        for (const CommandLayout::Group &g : CommandLayout::ribbonLayout().front().groups) {
            if (QByteArray(g.title) == "Categories")
                group = &g;
        }
        QVERIFY(group);
        for (int id : ids) {
            QVERIFY2(inMenu.contains(id), qPrintable(QString::number(id)));
            QVERIFY(std::find(group->ids.begin(), group->ids.end(), id) != group->ids.end());
        }
        // The selection commands wait for a selection; the others do not.
        m_frame->domainListView()->clearSelection();
        // States are read only after UpdateCommandStates; with no selection, Categorize is off
        // while the editor and reorder commands stay on.
        m_frame->UpdateCommandStates();
        QVERIFY(!m_frame->action(Cmd::CategorizeSelection)->isEnabled());
        QVERIFY(m_frame->action(Cmd::CategoryEditor)->isEnabled());
        QVERIFY(m_frame->action(Cmd::ReorderCategories)->isEnabled());
    }

    void categorizeSeveralAddsAndKeepsOtherMemberships()
    {
        CVelmarDoc &doc = *m_frame->document();
        // Returns 2, the number of domains added to Business.
        QCOMPARE(AddDomainsToCategories(doc, {u"apple.com"_s, u"plum.org"_s}, {kBusiness}), 2);
        doc.setModified(false);
        selectRows(m_frame->domainListView(), positionsOf(*m_frame, {u"apple.com"_s, u"pear.com"_s, u"plum.org"_s}));

        QString prompt;
        QStringList offered;
        auto seen = whenDialog<CDomainCatDlg>([&](CDomainCatDlg *dialog) {
            prompt = dialog->promptLabel()->text();
            QCOMPARE(dialog->windowTitle(), u"Domain Categories"_s);
            // With several domains selected, no box starts checked, whatever memberships they
            // already have.
            QVERIFY(dialog->checkedCategories().isEmpty());
            for (int i = 0; i < dialog->list()->count(); ++i)
                offered << dialog->list()->item(i)->text();
            setChecked(dialog->list(), kParked, true);
            dialog->accept();
        });
        QVERIFY(m_frame->RunCommand(Cmd::CategorizeSelection));
        QVERIFY(*seen);
        QCOMPARE(prompt, CategoryText::CategorizePrompt);
        QCOMPARE(offered, EditableCategories(doc.domains()));
        QCOMPARE(membersOf(doc.domains(), kParked), (QStringList{u"apple.com"_s, u"pear.com"_s, u"plum.org"_s}));
        // Adding Parked leaves the existing Business memberships in place.
        QCOMPARE(membersOf(doc.domains(), kBusiness), (QStringList{u"apple.com"_s, u"plum.org"_s}));
        QVERIFY(doc.isModified());
    }

    void editingOneDomainWritesEveryBox()
    {
        CVelmarDoc &doc = *m_frame->document();
        // pear.com starts in Parked and Business, and the dialog opens with those two checked.
        AddDomainsToCategories(doc, {u"pear.com"_s}, {kParked, kBusiness});
        doc.setModified(false);
        selectRows(m_frame->domainListView(), positionsOf(*m_frame, {u"pear.com"_s}));

        QString prompt;
        QString caption;
        QStringList checkedAtStart;
        auto seen = whenDialog<CDomainCatDlg>([&](CDomainCatDlg *dialog) {
            prompt = dialog->promptLabel()->text();
            caption = dialog->windowTitle();
            checkedAtStart = dialog->checkedCategories();
            setChecked(dialog->list(), kParked, false);
            setChecked(dialog->list(), kPersonal, true);
            dialog->accept();
        });
        QVERIFY(m_frame->RunCommand(Cmd::EditCategories));
        QVERIFY(*seen);
        QCOMPARE(caption, u"pear.com : Edit Categories"_s);
        QCOMPARE(prompt,
                 u"Please check or uncheck the boxes to add or remove \"pear.com\" from different categories."_s);
        QCOMPARE(checkedAtStart, (QStringList{kParked, kBusiness}));
        // The row's categories now match the boxes exactly, so editing one domain both removes and
        // adds.
        QCOMPARE(CategoriesOfRow(doc.domains(), doc.domains().FindDomainRow(u"pear.com"_s)),
                 (QStringList{kPersonal, kBusiness}));
        QVERIFY(doc.isModified());
    }

    void uncategorizeRemovesOnlyTheCheckedOnes()
    {
        CVelmarDoc &doc = *m_frame->document();
        AddDomainsToCategories(doc, {u"apple.com"_s, u"fig.net"_s, u"plum.org"_s}, {kParked, kBusiness});
        // Two of the three domains are selected; plum.org stays out of the command.
        selectRows(m_frame->domainListView(), positionsOf(*m_frame, {u"apple.com"_s, u"fig.net"_s}));
        QString prompt;
        auto seen = whenDialog<CDomainCatDlg>([&](CDomainCatDlg *dialog) {
            prompt = dialog->promptLabel()->text();
            setChecked(dialog->list(), kParked, true);
            dialog->accept();
        });
        QVERIFY(m_frame->RunCommand(Cmd::UncategorizeSelection));
        QVERIFY(*seen);
        QCOMPARE(prompt, CategoryText::UncategorizePrompt);
        // Only the checked category is removed, and only from the selected domains: plum.org keeps
        // Parked.
        QCOMPARE(membersOf(doc.domains(), kParked), QStringList{u"plum.org"_s});
        // Business was not checked, so all three memberships stay, listed in table order.
        QCOMPARE(membersOf(doc.domains(), kBusiness), (QStringList{u"apple.com"_s, u"plum.org"_s, u"fig.net"_s}));

        // Cancel writes nothing.
        doc.setModified(false);
        // The flag is not kept here; rejecting the dialog writes nothing, and RunCommand still
        // returns true.
        whenDialog<CDomainCatDlg>([](CDomainCatDlg *dialog) {
            setChecked(dialog->list(), kBusiness, true);
            dialog->reject();
        });
        QVERIFY(m_frame->RunCommand(Cmd::UncategorizeSelection));
        QCOMPARE(membersOf(doc.domains(), kBusiness).size(), 3);
        QVERIFY(!doc.isModified());
    }

    void letterFilterStaysThroughMembershipChangesAndSorts()
    {
        CVelmarDoc &doc = *m_frame->document();
        auto *bar = m_frame->findChild<CAlphabetBar *>();
        QVERIFY(bar);
        // Button 0 (A) shows apple.com and apricot.io, the first two display rows.
        bar->button(0)->click(); // A
        QCOMPARE(m_frame->domainListModel()->rowCount(), 2);

        selectRows(m_frame->domainListView(), {0, 1});
        whenDialog<CDomainCatDlg>([](CDomainCatDlg *dialog) {
            setChecked(dialog->list(), kParked, true);
            dialog->accept();
        });
        QVERIFY(m_frame->RunCommand(Cmd::CategorizeSelection));
        QCOMPARE(membersOf(doc.domains(), kParked), (QStringList{u"apple.com"_s, u"apricot.io"_s}));
        // After the membership change the list still shows only the A filter's names, and the A
        // button stays checked.
        QCOMPARE(displayed(doc.domains()), (QStringList{u"apple.com"_s, u"apricot.io"_s}));
        QVERIFY(bar->button(0)->isChecked());

        // A header click sorts what the filter shows and nothing else.
        QTableView *list = m_frame->domainListView();
        int domainColumn = -1;
        // Finds the Domain column by its header text instead of relying on a column index.
        for (int c = 0; c < list->model()->columnCount(); ++c) {
            if (list->model()->headerData(c, Qt::Horizontal).toString() == u"Domain"_s)
                domainColumn = c;
        }
        QVERIFY(domainColumn >= 0);
        // Two clicks sort in both directions; the names are compared after sorting because their
        // order flips between clicks.
        for (int click = 0; click < 2; ++click) {
            QHeaderView *header = list->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(domainColumn) + header->sectionSize(domainColumn) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            QStringList shown = displayed(doc.domains());
            std::sort(shown.begin(), shown.end());
            QCOMPARE(shown, (QStringList{u"apple.com"_s, u"apricot.io"_s}));
        }
        QCOMPARE(m_frame->domainListModel()->rowCount(), 2);
    }

    void doubleClickEditsTheClickedDomain()
    {
        // With this setting on, a double click opens Edit Categories.
        Setting::EditCategoriesOnDoubleClick.set(1);
        QTableView *list = m_frame->domainListView();
        // Two other domains are selected, so the caption shows whether the clicked row or the
        // selection is edited.
        selectRows(list, positionsOf(*m_frame, {u"apple.com"_s, u"fig.net"_s}));
        const int plum = positionsOf(*m_frame, {u"plum.org"_s}).first();
        QString caption;
        auto seen = whenDialog<CDomainCatDlg>([&](CDomainCatDlg *dialog) { caption = dialog->windowTitle(); });
        // The dialog is left open by act, so whenDialog rejects it.
        emit list->doubleClicked(list->model()->index(plum, 1));
        QVERIFY(*seen);
        QCOMPARE(caption, u"plum.org : Edit Categories"_s);
    }

    void editorAndReorderCommandsOpenTheirDialogs()
    {
        CVelmarDoc &doc = *m_frame->document();
        auto editor = whenDialog<CDomGroupEditorDlg>([](CDomGroupEditorDlg *dialog) {
            // All five domains start outside Parked.
            QCOMPARE(dialog->notInGroupList()->topLevelItemCount(), 5);
            selectItems(dialog->notInGroupList(), {u"fig.net"_s}, 1);
            dialog->addButton()->click();
        });
        QVERIFY(m_frame->RunCommand(Cmd::CategoryEditor));
        QVERIFY(*editor);
        // The editor writes memberships at once, with no accept needed.
        QCOMPARE(membersOf(doc.domains(), kParked), QStringList{u"fig.net"_s});

        // Move Up on the first name moves nothing, yet the order counts as changed.
        doc.setModified(false);
        const QStringList before = doc.domains().categories;
        auto reorder = whenDialog<CCatOrganizerDlg>([](CCatOrganizerDlg *dialog) {
            dialog->list()->topLevelItem(0)->setSelected(true);
            dialog->moveUpButton()->click();
        });
        // Move Up on index 0 moves nothing, but the press alone marks the document modified.
        QVERIFY(m_frame->RunCommand(Cmd::ReorderCategories));
        QVERIFY(*reorder);
        QCOMPARE(doc.domains().categories, before);
        QVERIFY(doc.isModified());

        // Closed without a press: nothing is marked.
        doc.setModified(false);
        // An empty act: whenDialog rejects the dialog with no button pressed.
        whenDialog<CCatOrganizerDlg>([](CCatOrganizerDlg *) {});
        QVERIFY(m_frame->RunCommand(Cmd::ReorderCategories));
        QVERIFY(!doc.isModified());
    }

private:
    std::unique_ptr<test::TempRoots> m_roots;
    std::unique_ptr<CMainFrame> m_frame;
};

QUINTOR_TEST(TestCategoryDlgs)
QUINTOR_TEST(TestCategoryWindow)

#include "test_category_dlgs.moc"
