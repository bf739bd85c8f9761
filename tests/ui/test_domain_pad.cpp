#include "test_main.h"

#include "scripted_prompt.h"
#include "temp_roots.h"

#include "data/document.h"
#include "ui/command_table.h"
#include "ui/domain_pad_pane.h"
#include "ui/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTest>

using namespace quintor;
using namespace Qt::StringLiterals;

class TestDomainPad : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_roots = std::make_unique<quintor::test::TempRoots>();
        m_prompt = std::make_unique<quintor::test::ScriptedPrompt>();
    }

    void cleanup()
    {
        m_prompt.reset();
        m_roots.reset();
    }

    // Names from the lists go to the end of the pad once (A-Z case-folded); the pane shows them
    // numbered, copies the selected or all of them with CR LF, and deletes the selected ones.
    void padCollectsCopiesAndDeletes()
    {
        CMainFrame frame(MainFrameOptions{.pso = true, .cbso = true, .dlo = true});
        CVelmarDoc &doc = *frame.document();
        doc.ClearDomainPad();
        QCOMPARE(frame.AddNamesToFinder(QStringLiteral("beta.com\nalpha.com\nBETA.net"), {}), 3);
        m_prompt->messages.clear();
        doc.setModified(false);
        frame.SwitchMode(CMainFrame::DomainFinder);
        frame.finderListView()->selectAll();
        QVERIFY(frame.RunCommand(Cmd::AddToDomainPad));
        QCOMPARE(doc.domainPad(), (QStringList{u"beta.com"_s, u"alpha.com"_s, u"BETA.net"_s}));
        QCOMPARE(doc.AddToDomainPad({u"ALPHA.com"_s, u"gamma.org"_s}), 1); // the same name in other case is not added

        CDomainPadList *pad = frame.domainPadList();
        QCOMPARE(pad->model()->rowCount(), 4);
        QCOMPARE(pad->model()->index(3, 0).data().toString(), u"4"_s);
        QCOMPARE(pad->model()->index(3, 1).data().toString(), u"gamma.org"_s);
        QCOMPARE(pad->model()->headerData(1, Qt::Horizontal).toString(), u"Domain"_s);

        pad->selectionModel()->select(pad->model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        pad->selectionModel()->select(pad->model()->index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(pad->runCommand(CDomainPadList::CopySelected));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"beta.com\r\nBETA.net\r\n"_s);
        QVERIFY(pad->runCommand(CDomainPadList::CopyAll));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"beta.com\r\nalpha.com\r\nBETA.net\r\ngamma.org\r\n"_s);

        QVERIFY(pad->runCommand(CDomainPadList::DeleteSelected));
        QCOMPARE(doc.domainPad(), (QStringList{u"alpha.com"_s, u"gamma.org"_s}));
        QCOMPARE(pad->model()->rowCount(), 2);
        QVERIFY(!doc.isModified()); // the pad is shared by every project: it never marks one

        // Every command is on the pane's context menu.
        QList<int> ids;
        for (QAction *act : pad->actions())
            ids << act->data().toInt();
        QCOMPARE(ids, (QList<int>{32822, 32823, 32824, 32825, 32827}));

        // The pad's names go on to the Domain Finder: the selected ones, or all of them.
        pad->clearSelection();
        QVERIFY(pad->runCommand(CDomainPadList::SendToFinder));
        QCOMPARE(doc.finder().size(), 4); // gamma.org joins beta.com, alpha.com and BETA.net
        QVERIFY(doc.finder().FindRecord(u"gamma.org"_s) >= 0);
    }

    void browserAddressOfAnEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("address");
        QTest::newRow("bare name") << u"shop.com"_s << u"http://shop.com"_s;
        QTest::newRow("three characters") << u"a.b"_s << u"a.b"_s;
        QTest::newRow("with http") << u"HTTP://shop.com/x"_s << u"HTTP://shop.com/x"_s;
        QTest::newRow("with https") << u"https://shop.com"_s << u"https://shop.com"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void browserAddressOfAnEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, address);
        QCOMPARE(CDomainPadList::BrowserAddress(entry), address);
    }

private:
    std::unique_ptr<quintor::test::TempRoots> m_roots;
    std::unique_ptr<quintor::test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestDomainPad)
#include "test_domain_pad.moc"
