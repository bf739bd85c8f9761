/*
 * Qt Test checks for the pop-up whois dialog and the free functions it uses: parsing "host port"
 * server text, pushing entries onto a capped combo history, and running lookups against a local
 * WhoisTestServer. Each test slot gets its own TempRoots from init, which cleanup destroys, and
 * the dialogs in that slot save and reload histories and placement. A dialog test fills the query
 * and server combos and starts a lookup with the Go button, Return or OnGo. It then waits on a
 * QSignalSpy for queryFinished, whose first argument is the success flag, and compares answer
 * text, button state, the bytes the server got and the saved histories.
 */
#include "test_main.h"

#include "temp_roots.h"
#include "whois_test_server.h"

#include "platform/settings_tree.h"
#include "ui/pop_whois_dlg.h"
#include "whois/whois_settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quintor;
using quintor::test::WhoisTestServer;

namespace {

// Collects the item texts in index order: the dropdown list, not the edit text, so tests see what
// the history put there.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QString loopback(const WhoisTestServer &server)
{
    return QStringLiteral("127.0.0.1 ") + QString::number(server.port());
}

} // namespace

class TestPopWhoisDlg : public QObject
{
    Q_OBJECT

private slots:
    // A fresh TempRoots per test slot; cleanup resets it before the next slot's init makes
    // another.
    void init() { m_roots = std::make_unique<quintor::test::TempRoots>(); }
    void cleanup() { m_roots.reset(); }

    // Rows fix the parse rule: ok is false only for empty or blank text, and then the host comes
    // back empty. Any port that is missing, negative, zero, out of range such as 70000, not a
    // number, or followed by another word yields 43, while the host is still returned.
    void parseServerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");

        QTest::newRow("host alone") << QStringLiteral("whois.example.com") << true
                                    << QStringLiteral("whois.example.com") << 43;
        QTest::newRow("host and port") << QStringLiteral("whois.example.com 4343") << true
                                       << QStringLiteral("whois.example.com") << 4343;
        QTest::newRow("port trimmed") << QStringLiteral("whois.example.com   4343 ") << true
                                      << QStringLiteral("whois.example.com") << 4343;
        QTest::newRow("outer blanks ignored")
            << QStringLiteral("  whois.example.com") << true << QStringLiteral("whois.example.com") << 43;
        QTest::newRow("empty port") << QStringLiteral("whois.example.com \t") << true
                                    << QStringLiteral("whois.example.com") << 43;
        QTest::newRow("negative port") << QStringLiteral("h.example -7") << true << QStringLiteral("h.example") << 43;
        QTest::newRow("zero port") << QStringLiteral("h.example 0") << true << QStringLiteral("h.example") << 43;
        QTest::newRow("port too large") << QStringLiteral("h.example 70000") << true << QStringLiteral("h.example")
                                        << 43;
        QTest::newRow("not a number") << QStringLiteral("h.example port") << true << QStringLiteral("h.example") << 43;
        QTest::newRow("two words after host")
            << QStringLiteral("h.example 43 44") << true << QStringLiteral("h.example") << 43;
        QTest::newRow("empty") << QString() << false << QString() << 43;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false << QString() << 43;
    }

    void parseServerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString gotHost;
        // Starting at -1 shows the port is written even when parsing fails, since the empty and
        // blank rows expect 43.
        int gotPort = -1;
        QCOMPARE(ParsePopWhoisServer(text, &gotHost, &gotPort), ok);
        QCOMPARE(gotHost, host);
        QCOMPARE(gotPort, port);
    }

    // With 100 entries name0..name99 and a cap of 100, pushing "NAME42.TEST" removes the
    // lower-case name42.test, so the size stays 100 and name99 stays last. Pushing new.test
    // matches nothing, so the oldest tail entry name99 is dropped.
    void historyPutsNewestFirstWithoutCaseDuplicatesAndKeepsHundred()
    {
        QStringList entries;
        for (int i = 0; i < 100; ++i)
            entries << QStringLiteral("name%1.test").arg(i);
        QStringList pushed = PushComboHistory(entries, QStringLiteral("NAME42.TEST"), 100);
        QCOMPARE(pushed.size(), 100);
        QCOMPARE(pushed.first(), QStringLiteral("NAME42.TEST"));
        QCOMPARE(pushed
                     .filter(QRegularExpression(QStringLiteral("^name42\\.test$"),
                                                QRegularExpression::CaseInsensitiveOption))
                     .size(),
                 1);
        QCOMPARE(pushed.last(), QStringLiteral("name99.test"));

        pushed = PushComboHistory(entries, QStringLiteral("new.test"), 100);
        QCOMPARE(pushed.size(), 100);
        QCOMPARE(pushed.first(), QStringLiteral("new.test"));
        QVERIFY(!pushed.contains(QStringLiteral("name99.test")));

        // An empty new entry returns the list exactly as given.
        QCOMPARE(PushComboHistory(entries, QString(), 100), entries);
    }

    void goQueriesTheServerAndShowsTheAnswerWithCrLf()
    {
        WhoisTestServer server;
        QVERIFY(server.start());
        // The answer mixes bare LF, a CR LF pair and the UTF-8 bytes of an accented letter, to
        // test line-end conversion and decoding together.
        server.setAnswer("Domain Name: EXAMPLE.TEST\nRegistrar: R\xC3\xA9gistre\r\n\nStatus: ok\n");

        CPopWhoisDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Whois Lookup"));
        dlg.show();
        QSignalSpy finished(&dlg, &CPopWhoisDlg::queryFinished);
        dlg.queryCombo()->setEditText(QStringLiteral("example.test"));
        dlg.serverCombo()->setEditText(loopback(server));
        QTest::mouseClick(dlg.goButton(), Qt::LeftButton);
        // Checked before any event runs: the button is disabled while the lookup is in flight and
        // comes back once queryFinished has fired.
        QVERIFY(!dlg.goButton()->isEnabled());

        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(dlg.goButton()->isEnabled());
        // The server receives the query text followed by CR LF and nothing more.
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"example.test\r\n"});
        // Every LF becomes CR LF, also one that already followed a CR.
        const QString expected =
            QStringLiteral("Domain Name: EXAMPLE.TEST\r\nRegistrar: R\u00E9gistre\r\r\n\r\nStatus: ok\r\n");
        QCOMPARE(dlg.answerText(), expected);
        QVERIFY(dlg.answerEdit()->isReadOnly());
        // The decoded accented letter must also reach the visible read-only edit, not only
        // answerText.
        QVERIFY(dlg.answerEdit()->toPlainText().contains(QStringLiteral("Registrar: R\u00E9gistre")));
    }

    void returnInTheServerFieldRunsTheQuery()
    {
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("answer\n");

        CPopWhoisDlg dlg;
        dlg.show();
        // Waiting until the window is exposed lets the focus and key clicks below reach the combo.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QSignalSpy finished(&dlg, &CPopWhoisDlg::queryFinished);
        dlg.queryCombo()->setEditText(QStringLiteral("example.test"));
        dlg.serverCombo()->setFocus();
        QTest::keyClicks(dlg.serverCombo(), loopback(server));
        // Return in the server box starts the lookup, and the test expects exactly one finished
        // signal.
        QTest::keyClick(dlg.serverCombo(), Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(dlg.answerText(), QStringLiteral("answer\r\n"));
        // The combo adds nothing by itself: the history holds the text once.
        QCOMPARE(comboItems(dlg.serverCombo()), QStringList{loopback(server)});
    }

    // The third query differs from the first only in case. History keeps one entry per
    // case-insensitive text, with the newest spelling first. The inner scope destroys the dialog,
    // so the reopened one must find both histories in the profile.
    void historiesArePersistedAndReloaded()
    {
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("ok\n");
        {
            CPopWhoisDlg dlg;
            QSignalSpy finished(&dlg, &CPopWhoisDlg::queryFinished);
            const QStringList queries{QStringLiteral("first.test"), QStringLiteral("second.test"),
                                      QStringLiteral("FIRST.TEST")};
            for (const QString &q : queries) {
                dlg.queryCombo()->setEditText(q);
                dlg.serverCombo()->setEditText(loopback(server));
                dlg.OnGo();
                // Waits for 1, 2, then 3 finished signals. indexOf is case-sensitive here, so
                // FIRST.TEST maps to index 2.
                QTRY_COMPARE(finished.size(), static_cast<int>(queries.indexOf(q)) + 1);
            }
            QCOMPARE(comboItems(dlg.queryCombo()),
                     (QStringList{QStringLiteral("FIRST.TEST"), QStringLiteral("second.test")}));
            QCOMPARE(dlg.queryCombo()->currentText(), QStringLiteral("FIRST.TEST"));
        }
        CPopWhoisDlg reopened;
        QCOMPARE(comboItems(reopened.queryCombo()),
                 (QStringList{QStringLiteral("FIRST.TEST"), QStringLiteral("second.test")}));
        QCOMPARE(comboItems(reopened.serverCombo()), QStringList{loopback(server)});
        // The newest query entry is expected under key "1" of the query history section.
        QCOMPARE(
            profileString(PopWhoisProfile::QueryHistorySection, QStringLiteral("1")),
            QStringLiteral("FIRST.TEST"));
    }

    // Rows cover an empty query, a blank-only query and an empty server.
    void emptyQueryOrServerStartsNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("serverGiven");

        QTest::newRow("empty query") << QString() << true;
        QTest::newRow("blank query") << QStringLiteral("   ") << true;
        QTest::newRow("empty server") << QStringLiteral("example.test") << false;
    }

    void emptyQueryOrServerStartsNothing()
    {
        QFETCH(QString, query);
        QFETCH(bool, serverGiven);
        WhoisTestServer server;
        QVERIFY(server.start());

        CPopWhoisDlg dlg;
        QSignalSpy finished(&dlg, &CPopWhoisDlg::queryFinished);
        dlg.queryCombo()->setEditText(query);
        dlg.serverCombo()->setEditText(serverGiven ? loopback(server) : QString());
        dlg.OnGo();

        // The worker would have been started inside OnGo.
        QVERIFY(!dlg.isQueryRunning());
        QVERIFY(dlg.goButton()->isEnabled());
        // Lets any queued signal arrive before asserting that none was emitted and no connection
        // was made.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QCOMPARE(server.connectionCount(), 0);
        // What was typed is still remembered.
        const QStringList serverHistory = LoadComboHistory(PopWhoisProfile::ServerHistorySection, 100);
        QCOMPARE(serverHistory, serverGiven ? QStringList{loopback(server)} : QStringList());
    }

    // A successful lookup followed by a failed one must keep both answerText and the edit's shown
    // text from the first.
    void failedQueryLeavesTheAnswerUnchanged()
    {
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("first answer\n");
        const QString serverText = loopback(server);

        CPopWhoisDlg dlg;
        QSignalSpy finished(&dlg, &CPopWhoisDlg::queryFinished);
        dlg.queryCombo()->setEditText(QStringLiteral("example.test"));
        dlg.serverCombo()->setEditText(serverText);
        dlg.OnGo();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(dlg.answerText(), QStringLiteral("first answer\r\n"));
        const QString shown = dlg.answerEdit()->toPlainText();

        // With the server stopped, the second connection fails, and finished reports false as its
        // first argument.
        server.stop();
        dlg.OnGo();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.at(1).first().toBool(), false);
        QCOMPARE(dlg.answerText(), QStringLiteral("first answer\r\n"));
        QCOMPARE(dlg.answerEdit()->toPlainText(), shown);
        QVERIFY(dlg.goButton()->isEnabled());
    }

    // Closing ends a running query: a server that never answers must not hold the window
    // for the receive time-out, and the worker must be gone before the dialog is.
    void closingWhileAQueryRunsCancelsIt()
    {
        WhoisTestServer server;
        QVERIFY(server.start());
        // A silent server takes the query but never answers, so only cancelling can end the lookup
        // early.
        server.setBehaviour(WhoisTestServer::Behaviour::Silent);

        auto dlg = std::make_unique<CPopWhoisDlg>();
        dlg->show();
        dlg->queryCombo()->setEditText(QStringLiteral("example.test"));
        dlg->serverCombo()->setEditText(loopback(server));
        dlg->OnGo();
        QVERIFY(dlg->isQueryRunning());
        // Waiting until the query arrives makes sure the connection is open before closing.
        QTRY_COMPARE(server.receivedQueries(), QList<QByteArray>{"example.test\r\n"});
        dlg->close();
        // The dialog is destroyed right after close, while the worker would still be waiting for
        // an answer.
        dlg.reset();

        // The client side is closed: the silent server sees the connection end.
        QTRY_VERIFY(!server.connections().isEmpty() && server.connections().first().closedMs > 0);
        // The worker's delivery must find nothing to touch.
        QCoreApplication::processEvents();
    }

    // A name typed or picked fills the server box with the server a lookup of it would ask.
    void serverFollowsTheTldOfTheQuery_data()
    {
        // Rows cover a generic TLD, a country TLD, and mixed case with outer blanks. The expected
        // server comes from GetWhoisServerForDomain on the trimmed text.
        QTest::addColumn<QString>("query");
        QTest::newRow("com") << QStringLiteral("example.com");
        QTest::newRow("nl") << QStringLiteral("voorbeeld.nl");
        QTest::newRow("letter case and blanks") << QStringLiteral(" Example.ORG ");
    }

    void serverFollowsTheTldOfTheQuery()
    {
        QFETCH(QString, query);
        const QString expected = GetWhoisServerForDomain(query.trimmed());
        // A non-empty expectation keeps the comparison from passing on an empty server box.
        QVERIFY(!expected.isEmpty());

        CPopWhoisDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.queryCombo()->setFocus();
        // Typing character by character must leave the server box at the full name's server after
        // the last key.
        QTest::keyClicks(dlg.queryCombo(), query);
        QCOMPARE(dlg.serverCombo()->currentText(), expected);

        // Picked from the history alike.
        SaveComboHistory(PopWhoisProfile::QueryHistorySection, {QStringLiteral("other.net"), query});
        CPopWhoisDlg again;
        again.queryCombo()->setCurrentIndex(1);
        QCOMPARE(again.serverCombo()->currentText(), expected);
        again.queryCombo()->setCurrentIndex(0);
        QCOMPARE(again.serverCombo()->currentText(), GetWhoisServerForDomain(QStringLiteral("other.net")));
    }

    // A server the user typed stays: a later query does not replace it; a name whose TLD is
    // unknown leaves the box as it is.
    void typedServerWinsOverTheQuerysServer()
    {
        CPopWhoisDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // setEditText on the query counts as a change and fills the server box. The unknown TLD
        // that follows leaves the com server in place.
        dlg.queryCombo()->setEditText(QStringLiteral("example.com"));
        QCOMPARE(dlg.serverCombo()->currentText(), GetWhoisServerForDomain(QStringLiteral("example.com")));
        dlg.queryCombo()->setEditText(QStringLiteral("name.unknowntld"));
        QCOMPARE(dlg.serverCombo()->currentText(), GetWhoisServerForDomain(QStringLiteral("example.com")));

        // Clearing and then typing with key clicks marks the server as typed by the user. After
        // that, a query with a known TLD (nl) no longer replaces it.
        dlg.serverCombo()->lineEdit()->clear();
        dlg.serverCombo()->setFocus();
        QTest::keyClicks(dlg.serverCombo(), QStringLiteral("127.0.0.1 4343"));
        dlg.queryCombo()->setEditText(QStringLiteral("example.nl"));
        QCOMPARE(dlg.serverCombo()->currentText(), QStringLiteral("127.0.0.1 4343"));
    }

    // Typed text is not completed from the history: "127.0.0.1 P" stays itself although the
    // history holds a longer entry that starts with it, and the query goes to port P.
    void typedServerIsNotCompletedFromTheHistory()
    {
        WhoisTestServer server;
        QVERIFY(server.start());
        server.setAnswer("answer\n");
        const QString typed = loopback(server);
        const QString longer = typed + QStringLiteral("7");
        SaveComboHistory(PopWhoisProfile::ServerHistorySection, {longer});

        CPopWhoisDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QSignalSpy finished(&dlg, &CPopWhoisDlg::queryFinished);
        dlg.queryCombo()->setEditText(QStringLiteral("example.test"));
        dlg.serverCombo()->lineEdit()->clear();
        dlg.serverCombo()->setFocus();
        QTest::keyClicks(dlg.serverCombo(), typed);
        QCOMPARE(dlg.serverCombo()->currentText(), typed);
        // No selected text means no completed tail was inserted after the typed characters.
        QCOMPARE(dlg.serverCombo()->lineEdit()->selectedText(), QString());
        QTest::mouseClick(dlg.goButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        // The query reached this server, so port P was used and not the longer history port.
        QCOMPARE(server.receivedQueries(), QList<QByteArray>{"example.test\r\n"});
        // After the run the typed text is pushed first and the older, longer entry stays behind
        // it.
        QCOMPARE(comboItems(dlg.serverCombo()), (QStringList{typed, longer}));
    }

    void placementIsPersisted()
    {
        QSize size;
        {
            CPopWhoisDlg dlg;
            dlg.show();
            // The requested 611 by 433 is raised to the minimum size hint if smaller, so the
            // stored size is one the dialog actually takes.
            dlg.resize(dlg.minimumSizeHint().expandedTo(QSize(611, 433)));
            size = dlg.size();
            dlg.close();
        }
        // Default 0 makes a missing width key fail the comparison; close must already have written
        // the placement.
        QCOMPARE(profileInt(PopWhoisProfile::PlacementSection, PopWhoisProfile::WidthKey, 0), size.width());
        CPopWhoisDlg reopened;
        QCOMPARE(reopened.size(), size);
    }

private:
    std::unique_ptr<quintor::test::TempRoots> m_roots;
};

QUINTOR_TEST(TestPopWhoisDlg)
#include "test_pop_whois_dlg.moc"
