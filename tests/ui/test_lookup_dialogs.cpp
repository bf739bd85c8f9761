/*
 * Tests the lookup dialog, the stop-lookups dialog, the progress window and the message-box
 * prompt, each against a fresh settings root made for every test. The lookup tests set the
 * dialog's widgets and call accept(), then read back the saved profile values and the computed
 * mask. The stop tests fill a CLookupEngine queue from "kind::domain::param" strings, take the
 * dialog's checked prefixes and pass them to StopCheckedLookups to see which entries stay. The
 * progress tests check the percent text, owner disabling and cancelling. The prompt tests answer
 * each modal box from a zero-delay timer that fires once the box's own event loop runs.
 */
#include "test_main.h"

#include "temp_roots.h"

#include "lookup/lookup_engine.h"
#include "lookup/lookup_queue.h"
#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "ui/lookup_dlgs.h"
#include "ui/message_box_prompt.h"
#include "ui/progress_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace quintor;
using namespace Qt::StringLiterals;

namespace {

// Rows both dialogs must list, in display order; the tests compare the lists against this exactly,
// so a row added to or moved in the dialogs must be mirrored here.
const QStringList kRowLabels = {
    QStringLiteral("Domain Whois"), QStringLiteral("Ping"),        QStringLiteral("DNS"),
    QStringLiteral("Http"),         QStringLiteral("Alexa"),       QStringLiteral("Google Links"),
    QStringLiteral("Google PR"),    QStringLiteral("Yahoo Links"), QStringLiteral("Bing Links"),
    QStringLiteral("MX"),           QStringLiteral("US Tm"),
};

// Queues "kind::domain::param" as the engine's callers do.
void queueItem(CLookupEngine &engine, const QString &item)
{
    // Splits only on the first two separators, so the param keeps any later "::". For
    // "whois::b.test::whois.example.test", first is 5 and second is 13, giving kind "whois",
    // domain mid(7, 13 - 5 - 2 = 6) = "b.test" and param "whois.example.test". Every item passed
    // here carries both separators.
    const qsizetype first = item.indexOf(QStringLiteral("::"));
    const qsizetype second = item.indexOf(QStringLiteral("::"), first + 2);
    engine.AddToLookupQueue(item.left(first), item.mid(first + 2, second - first - 2), item.mid(second + 2), false);
}

// Covers each kind a stop row maps to, plus an "avail" entry and two whois entries on different
// domains; the stop tests expect the survivors in this same order.
const QStringList kQueued = {
    QStringLiteral("whois::a.test::auto"),
    QStringLiteral("avail::a.test::dns"),
    QStringLiteral("dns::a.test::-"),
    QStringLiteral("ping::b.test::-"),
    QStringLiteral("VELM_NOHCW::a.test::http://www.a.test"),
    QStringLiteral("googlink::a.test::u1"),
    QStringLiteral("mx::a.test::-"),
    QStringLiteral("tesslogin::a.test::u2"),
    QStringLiteral("tessfreeform::a.test::u3"),
    QStringLiteral("whois::b.test::whois.example.test"),
};

// Row texts in list order, for comparison with kRowLabels.
QStringList rowLabels(const QListWidget *list)
{
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels << list->item(i)->text();
    return labels;
}

// Texts of the checked rows only, in list order, so an empty result means nothing is checked.
QStringList checkedLabels(const QListWidget *list)
{
    QStringList labels;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            labels << list->item(i)->text();
    }
    return labels;
}

// Sets every row explicitly, unchecking the ones not named, so rows loaded as checked from the
// profile are cleared too; names that match no row are ignored.
void checkOnly(QListWidget *list, const QStringList &labels)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(labels.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

// Copies the engine's queue into a QStringList so QCOMPARE can check it against an expected list
// in queue order.
QStringList queueItems(const CLookupEngine &engine)
{
    QStringList items;
    for (int i = 0; i < engine.queue().size(); ++i)
        items << engine.queue().at(i);
    return items;
}

// The -999 default tells a missing key apart from every value the dialog writes, 0 included.
int lookupInterval()
{
    return profileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Interval"), -999);
}

} // namespace

class TestLookupDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets new temporary roots so profile writes never carry over; cleanup drops them
    // after the test.
    void init() { m_roots = std::make_unique<quintor::test::TempRoots>(); }
    void cleanup() { m_roots.reset(); }

    // With nothing stored, the dialog shows mode index 0, an interval of 1440 and no checked row.
    void lookupDialogShowsDefaultsOnAFreshProfile()
    {
        CLookupDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Domain Lookups"));
        QCOMPARE(dlg.modeCombo()->count(), 2);
        QCOMPARE(dlg.modeCombo()->itemText(0), QStringLiteral("Only highlighted domains"));
        QCOMPARE(dlg.modeCombo()->itemText(1), QStringLiteral("All domains"));
        QCOMPARE(dlg.modeCombo()->currentIndex(), 0);
        QCOMPARE(dlg.intervalEdit()->text(), QStringLiteral("1440"));
        QCOMPARE(rowLabels(dlg.itemList()), kRowLabels);
        QVERIFY(checkedLabels(dlg.itemList()).isEmpty());
        QCOMPARE(dlg.selectAllBox()->text(), QStringLiteral("Select / Unselect All"));
    }

    void lookupDialogReadsStoredSettings()
    {
        // DNS is stored as 0 to show that an explicit 0 reads as unchecked; only rows stored as 1
        // come up checked.
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Mode"), 1);
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Interval"), 60);
        writeProfileInt(QStringLiteral("Lookup Items"), QStringLiteral("Ping"), 1);
        writeProfileInt(QStringLiteral("Lookup Items"), QStringLiteral("US Tm"), 1);
        writeProfileInt(QStringLiteral("Lookup Items"), QStringLiteral("DNS"), 0);

        CLookupDlg dlg;
        QCOMPARE(dlg.modeCombo()->currentIndex(), 1);
        QCOMPARE(dlg.intervalEdit()->text(), QStringLiteral("60"));
        QCOMPARE(checkedLabels(dlg.itemList()), (QStringList{QStringLiteral("Ping"), QStringLiteral("US Tm")}));
    }

    // Each row gives the labels to check, the mode index to pick and the mask accept() must
    // compute from the flag constants; the every-row case compares against one literal mask value.
    void lookupDialogOkSavesChecksAndComputesMask_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<int>("mode");
        QTest::addColumn<quint32>("mask");

        QTest::newRow("nothing checked") << QStringList() << 0 << quint32(0);
        QTest::newRow("whois") << QStringList{QStringLiteral("Domain Whois")} << 1 << quint32(LOOKUP_WHOIS);
        QTest::newRow("ping and dns") << QStringList{QStringLiteral("Ping"), QStringLiteral("DNS")} << 0
                                      << quint32(LOOKUP_PING | LOOKUP_DNS);
        QTest::newRow("http") << QStringList{QStringLiteral("Http")} << 1 << quint32(LOOKUP_HOMEPAGE);
        QTest::newRow("google links and pr") << QStringList{QStringLiteral("Google Links"), QStringLiteral("Google PR")}
                                             << 0 << quint32(LOOKUP_GOOGLE_LINKS | LOOKUP_GOOGLE_PR);
        QTest::newRow("alexa yahoo bing")
            << QStringList{QStringLiteral("Alexa"), QStringLiteral("Yahoo Links"), QStringLiteral("Bing Links")} << 1
            << quint32(LOOKUP_ALEXA | LOOKUP_YAHOO_LINKS | LOOKUP_BING_LINKS);
        QTest::newRow("mx and trademark")
            << QStringList{QStringLiteral("MX"), QStringLiteral("US Tm")} << 0 << quint32(LOOKUP_MX | LOOKUP_TRADEMARK);
        QTest::newRow("every row") << kRowLabels << 1 << quint32(0x13FF);
    }

    void lookupDialogOkSavesChecksAndComputesMask()
    {
        QFETCH(QStringList, checked);
        QFETCH(int, mode);
        QFETCH(quint32, mask);

        // Rows stored as checked before must be saved as unchecked when cleared.
        for (const QString &label : kRowLabels)
            writeProfileInt(QStringLiteral("Lookup Items"), label, 1);

        // The dialog is built after all rows were stored as 1, so any row checkOnly clears must be
        // written back as 0.
        CLookupDlg dlg;
        checkOnly(dlg.itemList(), checked);
        dlg.modeCombo()->setCurrentIndex(mode);
        dlg.intervalEdit()->setText(QStringLiteral("30"));
        // accept() is called directly, without exec(), so result() reports Accepted and the saved
        // values are read straight from the profile.
        dlg.accept();

        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.mask(), mask);
        QCOMPARE(dlg.lookupMode(), mode);
        QCOMPARE(profileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Mode"), -1), mode);
        QCOMPARE(lookupInterval(), 30);
        for (const QString &label : kRowLabels)
            QCOMPARE(profileInt(QStringLiteral("Lookup Items"), label, -1), checked.contains(label) ? 1 : 0);

        // A second dialog built on the same profile must show what the first one saved, checking
        // the round trip of checks, mode and interval.
        CLookupDlg again;
        QCOMPARE(checkedLabels(again.itemList()), checked);
        QCOMPARE(again.modeCombo()->currentIndex(), mode);
        QCOMPARE(again.intervalEdit()->text(), QStringLiteral("30"));
    }

    // Blanks around a number are trimmed and a negative value is saved as 0. Empty text, words and
    // a number beyond an int leave the stored 90 as it was.
    void lookupDialogKeepsTheIntervalSane_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("saved");

        QTest::newRow("number") << QStringLiteral("45") << 45;
        QTest::newRow("blanks around") << QStringLiteral(" 45 ") << 45;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("negative saved as zero") << QStringLiteral("-5") << 0;
        QTest::newRow("empty keeps the old age") << QString() << 90;
        QTest::newRow("words keep the old age") << QStringLiteral("soon") << 90;
        QTest::newRow("beyond an int keeps the old age") << QStringLiteral("99999999999") << 90;
    }

    void lookupDialogKeepsTheIntervalSane()
    {
        QFETCH(QString, text);
        QFETCH(int, saved);

        // Seeds 90 so the rejected inputs can be told apart from the 1440 default.
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Interval"), 90);
        CLookupDlg dlg;
        dlg.intervalEdit()->setText(text);
        dlg.accept();
        QCOMPARE(lookupInterval(), saved);
    }

    // Runs the same check on both dialogs through their list and select-all pairs. Starting from
    // only DNS checked, one click checks every row and a second click clears them all. The lookup
    // dialog is left with nothing checked, so its accept() must give mask 0.
    void selectAllChecksAndUnchecksEveryRowOfBothDialogs()
    {
        CLookupDlg lookup;
        CStopLookupDlg stop;
        const QList<QPair<QListWidget *, QCheckBox *>> dialogs = {
            {lookup.itemList(), lookup.selectAllBox()},
            {stop.itemList(), stop.selectAllBox()},
        };
        for (const auto &[list, box] : dialogs) {
            checkOnly(list, {QStringLiteral("DNS")});
            box->click();
            QCOMPARE(checkedLabels(list), kRowLabels);
            box->click();
            QVERIFY(checkedLabels(list).isEmpty());
        }
        lookup.accept();
        QCOMPARE(lookup.mask(), quint32(0));
    }

    void stopDialogShowsItsRows()
    {
        CStopLookupDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Stop Lookups"));
        // Finds the hint among all QLabel children by its text, since the dialog offers no
        // accessor for that label.
        const QList<QLabel *> labels = dlg.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel *l) {
            return l->text() == QStringLiteral("Items to remove from the lookup queue.");
        }));
        QCOMPARE(rowLabels(dlg.itemList()), kRowLabels);
        QVERIFY(checkedLabels(dlg.itemList()).isEmpty());
    }

    // Each row gives the labels to check, the prefixes checkedPrefixes() must return and the queue
    // left afterwards, in order. Prefixes follow row order, not the order the labels are given in.
    // The trademark row gives the one prefix "tess", which removes both tess entries. The whois
    // prefix leaves the "avail" entry queued.
    void stopDialogRemovesExactlyTheCheckedKinds_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("prefixes");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("whois keeps avail")
            << QStringList{QStringLiteral("Domain Whois")} << QStringList{QStringLiteral("whois")}
            << QStringList{
                   QStringLiteral("avail::a.test::dns"),    QStringLiteral("dns::a.test::-"),
                   QStringLiteral("ping::b.test::-"),       QStringLiteral("VELM_NOHCW::a.test::http://www.a.test"),
                   QStringLiteral("googlink::a.test::u1"),  QStringLiteral("mx::a.test::-"),
                   QStringLiteral("tesslogin::a.test::u2"), QStringLiteral("tessfreeform::a.test::u3")};
        QTest::newRow("whois dns http")
            << QStringList{QStringLiteral("Domain Whois"), QStringLiteral("DNS"), QStringLiteral("Http")}
            << QStringList{QStringLiteral("whois"), QStringLiteral("dns"), QStringLiteral("VELM_NOHCW")}
            << QStringList{QStringLiteral("avail::a.test::dns"),    QStringLiteral("ping::b.test::-"),
                           QStringLiteral("googlink::a.test::u1"),  QStringLiteral("mx::a.test::-"),
                           QStringLiteral("tesslogin::a.test::u2"), QStringLiteral("tessfreeform::a.test::u3")};
        QTest::newRow("trademark takes login and search")
            << QStringList{QStringLiteral("US Tm"), QStringLiteral("Google Links")}
            << QStringList{QStringLiteral("googlink"), QStringLiteral("tess")}
            << QStringList{QStringLiteral("whois::a.test::auto"),
                           QStringLiteral("avail::a.test::dns"),
                           QStringLiteral("dns::a.test::-"),
                           QStringLiteral("ping::b.test::-"),
                           QStringLiteral("VELM_NOHCW::a.test::http://www.a.test"),
                           QStringLiteral("mx::a.test::-"),
                           QStringLiteral("whois::b.test::whois.example.test")};
        QTest::newRow("every row keeps only avail")
            << kRowLabels
            << QStringList{QStringLiteral("whois"),      QStringLiteral("ping"),      QStringLiteral("dns"),
                           QStringLiteral("VELM_NOHCW"), QStringLiteral("alexa"),     QStringLiteral("googlink"),
                           QStringLiteral("googpr"),     QStringLiteral("yahoolink"), QStringLiteral("binglink"),
                           QStringLiteral("mx"),         QStringLiteral("tess")}
            << QStringList{QStringLiteral("avail::a.test::dns")};
        // With nothing checked, no prefix is returned and the whole queue stays as it was queued.
        QTest::newRow("nothing checked removes nothing") << QStringList() << QStringList() << kQueued;
    }

    void stopDialogRemovesExactlyTheCheckedKinds()
    {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, prefixes);
        QFETCH(QStringList, kept);

        // The engine is built with a null argument and fed only through queueItem; the test reads
        // nothing else from it.
        CLookupEngine engine(nullptr);
        for (const QString &item : kQueued)
            queueItem(engine, item);

        CStopLookupDlg dlg;
        checkOnly(dlg.itemList(), checked);
        dlg.accept();
        QCOMPARE(dlg.checkedPrefixes(), prefixes);

        // StopCheckedLookups takes the prefixes as the dialog returned them; the result is read
        // from the engine's queue.
        StopCheckedLookups(engine, dlg.checkedPrefixes());
        QCOMPARE(queueItems(engine), kept);
    }

    // "all", "avail" and "a" are no row's prefix. Both entries must stay, so StopCheckedLookups
    // neither treats "all" as clearing the queue nor lets "a" match "avail" or "alexa" as a loose
    // prefix.
    void stopCheckedLookupsIgnoresPrefixesOfNoRow()
    {
        CLookupEngine engine(nullptr);
        queueItem(engine, QStringLiteral("avail::a.test::dns"));
        queueItem(engine, QStringLiteral("alexa::a.test::u"));
        StopCheckedLookups(engine, {QStringLiteral("all"), QStringLiteral("avail"), QStringLiteral("a")});
        QCOMPARE(engine.queue().size(), 2);
    }

    // The expected texts follow (position - lower) * 100 / (upper - lower), rounded down. 100..300
    // at 150 gives 50 * 100 / 200 = 25%. 0..200 at 199 gives 19900 / 200 = 99.5, shown as 99%. In
    // 0..2000000000, 1000000000 * 100 overflows a 32-bit int, yet 50% is expected. An empty range
    // shows 100%.
    void progressShowsPercentOfRange_data()
    {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");

        QTest::newRow("start") << 0 << 100 << 0 << QStringLiteral("0%");
        QTest::newRow("part way") << 0 << 100 << 37 << QStringLiteral("37%");
        QTest::newRow("rounds down") << 0 << 200 << 199 << QStringLiteral("99%");
        QTest::newRow("end") << 0 << 200 << 200 << QStringLiteral("100%");
        QTest::newRow("lower bound not zero") << 100 << 300 << 150 << QStringLiteral("25%");
        QTest::newRow("negative lower bound") << -100 << 100 << 0 << QStringLiteral("50%");
        QTest::newRow("position times 100 beyond an int") << 0 << 2000000000 << 1000000000 << QStringLiteral("50%");
        QTest::newRow("empty range") << 7 << 7 << 7 << QStringLiteral("100%");
        QTest::newRow("empty range at zero") << 0 << 0 << 0 << QStringLiteral("100%");
    }

    void progressShowsPercentOfRange()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, position);
        QFETCH(QString, text);

        // Each case sets the range before the position, the order a caller uses.
        CProgressDlg dlg(QStringLiteral("Working"));
        dlg.setRange(lower, upper);
        dlg.setPosition(position);
        QCOMPARE(dlg.percentLabel()->text(), text);
        // A bar with equal bounds would spin as busy; one given an out-of-range value keeps
        // its old one.
        const QProgressBar *bar = dlg.progressBar();
        // Even for an empty range such as 7..7 the bar itself must keep a maximum above its
        // minimum.
        QVERIFY(bar->maximum() > bar->minimum());
        QVERIFY(bar->value() >= bar->minimum() && bar->value() <= bar->maximum());
    }

    // A range change recomputes the text from the kept position: 5 of 0..10 is 50%, and the same 5
    // of 0..20 is 25%.
    void progressTextFollowsARangeChange()
    {
        CProgressDlg dlg(QStringLiteral("Working"));
        dlg.setRange(0, 10);
        dlg.setPosition(5);
        QCOMPARE(dlg.percentLabel()->text(), QStringLiteral("50%"));
        dlg.setRange(0, 20);
        QCOMPARE(dlg.percentLabel()->text(), QStringLiteral("25%"));
        dlg.setPosition(20);
        QCOMPARE(dlg.percentLabel()->text(), QStringLiteral("100%"));
        // The bar's own value follows setPosition as well as the label.
        QCOMPARE(dlg.progressBar()->value(), 20);
    }

    // The owner is disabled while the progress window is shown and enabled again on hide or on
    // destruction. In the second part the owner was already disabled before show, and destroying
    // the window must leave it disabled, so the window does not enable the owner unconditionally.
    void progressDisablesItsOwnerWhileShown()
    {
        QWidget owner;
        owner.show();
        {
            // The window is parented to the owner and destroyed at the end of this block, before
            // the owner is checked.
            CProgressDlg dlg(QStringLiteral("Adding"), &owner);
            QVERIFY(owner.isEnabled());
            dlg.show();
            QVERIFY(!owner.isEnabled());
            // The owner's child windows go with it; the progress window must not.
            QVERIFY(dlg.isEnabled());
            QVERIFY(dlg.cancelButton()->isEnabled());
            dlg.hide();
            QVERIFY(owner.isEnabled());
            dlg.show();
            QVERIFY(!owner.isEnabled());
        }
        QVERIFY(owner.isEnabled());

        // Under an outer window that already disabled the owner, closing the inner one
        // leaves the owner disabled.
        owner.setEnabled(false);
        {
            CProgressDlg inner(QStringLiteral("Inner"), &owner);
            inner.show();
            QVERIFY(inner.cancelButton()->isEnabled());
        }
        QVERIFY(!owner.isEnabled());
    }

    // Clicking Cancel only sets cancelled(); the window stays shown and the owner stays disabled,
    // so the caller's loop must notice the flag and end the progress itself.
    void progressCancelOnlySetsTheFlag()
    {
        QWidget owner;
        owner.show();
        CProgressDlg dlg(QStringLiteral("Adding"), &owner);
        dlg.show();
        QVERIFY(!dlg.cancelled());
        QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
        QVERIFY(dlg.cancelled());
        QVERIFY(dlg.isVisible());
        QVERIFY(!owner.isEnabled());

        // Escape and the close button count as Cancel and leave the window to its loop.
        CProgressDlg other(QStringLiteral("Adding"), &owner);
        other.show();
        QTest::keyClick(&other, Qt::Key_Escape);
        QVERIFY(other.cancelled());
        QVERIFY(other.isVisible());
        CProgressDlg third(QStringLiteral("Adding"), &owner);
        third.show();
        // close() returns false: the close is refused and only the flag is set.
        QVERIFY(!third.close());
        QVERIFY(third.cancelled());
        QVERIFY(third.isVisible());
    }

    // The posted click can only reach the button if setPosition lets events through. The loop
    // always passes the same value, 1, and the bound of 50000000 ends it if no click ever arrives;
    // cancelled() then stays false and the test fails instead of hanging.
    void progressLetsACancelClickInDuringALongLoop()
    {
        CProgressDlg dlg(QStringLiteral("Adding"));
        dlg.setRange(0, 100);
        dlg.show();
        dlg.setPosition(0);
        // The click waits in the event queue, as a user's would, until the loop lets it in.
        QTimer::singleShot(0, dlg.cancelButton(), &QPushButton::click);
        for (int i = 0; i < 50000000 && !dlg.cancelled(); ++i)
            dlg.setPosition(1);
        QVERIFY(dlg.cancelled());
    }

    void messageBoxPromptShowsAProgressWindowOverTheActiveWindow()
    {
        QWidget owner;
        owner.show();
        owner.activateWindow();
        // Waits for activation because the progress window takes the active window as its parent.
        QVERIFY(QTest::qWaitForWindowActive(&owner));

        MessageBoxPrompt messageBoxes;
        setPrompt(&messageBoxes);
        // beginProgress goes through the prompt installed by setPrompt; the prompt is removed
        // right after, while the returned object stays owned by the unique_ptr and keeps working.
        std::unique_ptr<Progress> progress = beginProgress(QStringLiteral("Adding Domains To Lookup Queue"));
        setPrompt(nullptr);

        // The Progress interface must be backed by a CProgressDlg for its widgets to be checked.
        auto *dlg = dynamic_cast<CProgressDlg *>(progress.get());
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->parentWidget(), &owner);
        QCOMPARE(dlg->titleLabel()->text(), QStringLiteral("Adding Domains To Lookup Queue"));
        QVERIFY(!owner.isEnabled());

        progress->setRange(0, 4);
        progress->setPosition(1);
        // 1 of 0..4 gives 1 * 100 / 4 = 25%.
        QCOMPARE(dlg->percentLabel()->text(), QStringLiteral("25%"));
        dlg->cancelButton()->click();
        QVERIFY(progress->cancelled());

        // Destroying the progress through its unique_ptr enables the owner again.
        progress.reset();
        QVERIFY(owner.isEnabled());
    }

    // The message boxes carry the platform's standard buttons for each kind of question, and
    // the answer follows the button clicked.
    void questionsUseTheStandardButtons_data()
    {
        // Each row gives the button set asked for, the labels it must show, the standard button to
        // click and the answer expected. Discard answers No and Save answers Yes.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("answer");
        QTest::newRow("unsaved changes") << int(Prompt::SaveDiscardCancel)
                                         << QStringList{u"Save"_s, u"Discard"_s, u"Cancel"_s}
                                         << int(QMessageBox::Discard) << int(Prompt::No);
        QTest::newRow("save") << int(Prompt::SaveDiscardCancel) << QStringList{u"Save"_s, u"Discard"_s, u"Cancel"_s}
                              << int(QMessageBox::Save) << int(Prompt::Yes);
        QTest::newRow("no third choice") << int(Prompt::YesNo) << QStringList{u"Yes"_s, u"No"_s}
                                         << int(QMessageBox::Yes) << int(Prompt::Yes);
    }

    void questionsUseTheStandardButtons()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, shown);
        QFETCH(int, clicked);
        QFETCH(int, answer);
        MessageBoxPrompt boxes;
        QStringList seen;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The timer fires once question() runs its modal loop. It records the icon and the button
        // texts with the '&' mnemonic marks removed, then clicks the chosen standard button, which
        // ends the modal loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                seen << b->text().remove(QLatin1Char('&'));
            box->button(static_cast<QMessageBox::StandardButton>(clicked))->click();
        });
        QCOMPARE(int(boxes.question(u"Save changes to P?"_s, static_cast<Prompt::Buttons>(buttons))), answer);
        // Both lists are sorted because the order of the buttons depends on the platform style.
        std::sort(seen.begin(), seen.end());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(seen, shown);
        QCOMPARE(icon, QMessageBox::Question);
    }

    // A message shows the icon of its kind; the text is shown as the core wrote it.
    void messagesCarryTheIconOfTheirKind_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<int>("icon");
        QTest::newRow("notice") << int(Prompt::Information) << int(QMessageBox::Information);
        QTest::newRow("refused input") << int(Prompt::Warning) << int(QMessageBox::Warning);
        QTest::newRow("failure") << int(Prompt::Error) << int(QMessageBox::Critical);
    }

    void messagesCarryTheIconOfTheirKind()
    {
        QFETCH(int, severity);
        QFETCH(int, icon);
        MessageBoxPrompt boxes;
        setPrompt(&boxes);
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QString shownText;
        // Records the icon and text of the shown box, then presses OK to end its modal loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shownIcon = box->icon();
            shownText = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        const QString text = u"Error saving project\nNo space left on device"_s;
        // showMessage goes through the installed prompt. The prompt is removed before the
        // comparisons, so a failing QCOMPARE cannot return with this stack object still installed.
        showMessage(text, static_cast<Prompt::Severity>(severity));
        setPrompt(nullptr);
        QCOMPARE(int(shownIcon), icon);
        QCOMPARE(shownText, text);
    }

    // The one-argument message of older callers stays a notice.
    void plainMessageIsANotice()
    {
        MessageBoxPrompt boxes;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shownIcon = box->icon();
                box->button(QMessageBox::Ok)->click();
            }
        });
        // The single-argument call must show the information icon.
        boxes.message(u"Project saved"_s);
        QCOMPARE(shownIcon, QMessageBox::Information);
    }

    // A choice with consequences names the action on its button, warns, and Return cancels.
    void confirmNamesTheActionAndDefaultsToCancel()
    {
        MessageBoxPrompt boxes;
        // Runs twice: the first pass presses Return to prove Cancel is the default and must give
        // false; the second clicks the button named with the action text and must give true.
        for (const bool takeAction : {false, true}) {
            QStringList seen;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                icon = box->icon();
                for (QAbstractButton *b : box->buttons())
                    seen << b->text().remove(QLatin1Char('&'));
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
                if (takeAction) {
                    for (QAbstractButton *b : box->buttons()) {
                        if (b->text() == u"Stop lookups and quit"_s)
                            b->click();
                    }
                } else {
                    QTest::keyClick(box, Qt::Key_Return);
                }
            });
            QCOMPARE(boxes.confirm(u"Lookups are running."_s, u"Stop lookups and quit"_s), takeAction);
            std::sort(seen.begin(), seen.end());
            QCOMPARE(seen, (QStringList{u"Cancel"_s, u"Stop lookups and quit"_s}));
            QCOMPARE(icon, QMessageBox::Warning);
        }
    }

private:
    // Owns the temporary roots of the running test; set in init and dropped in cleanup.
    std::unique_ptr<quintor::test::TempRoots> m_roots;
};

QUINTOR_TEST(TestLookupDialogs)
#include "test_lookup_dialogs.moc"
