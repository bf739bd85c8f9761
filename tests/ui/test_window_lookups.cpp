// The main window driven end to end: projects opened from the data store, names checked
// against loopback whois servers (with a test name server for the DNS pre-check) by the
// engine's own timer, and what the lists, the header and the status bar show meanwhile.

#include "test_main.h"

#include "dnsmasq_server.h"
#include "loopback_listener.h"
#include "project_fixtures.h"
#include "scripted_prompt.h"
#include "temp_roots.h"
#include "whois_test_server.h"

#include "data/document.h"
#include "lookup/lookup_engine.h"
#include "lookup/relookup.h"
#include "platform/dns_resolver.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/column_spec.h"
#include "ui/list_models.h"
#include "ui/lookup_queue_pane.h"
#include "ui/main_window.h"
#include "whois/site_ips.h"
#include "whois/whois_settings.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace quintor;
using test::WhoisTestServer;

namespace {

const QString kAlphaHost = QStringLiteral("whois.alpha.test");
const QString kBetaHost = QStringLiteral("whois.beta.test");
// A server named by its address needs no name server.
const QString kNumericHost = QStringLiteral("127.0.0.1");
// The default answer of the test servers; it carries the "No match for" token that pointTldAt
// registers, so a name answered with it ends as Available.
const QByteArray kNoMatch = "No match for \"X\".\r\n";

// Long enough that a lookup stays in flight until the test stops the server, which then
// answers at once.
constexpr int kHeldAnswerMs = 10 * 60 * 1000;

// Builds a registered-domain answer that holds no not-found token of either TLD, so its name ends
// as NA; for "taken.alpha" the first line reads "Domain Name: TAKEN.ALPHA".
QByteArray registeredRecord(const QByteArray &domain)
{
    return "Domain Name: " + domain.toUpper() +
           "\r\n"
           "Registrar: Example Registrar, LLC\r\n"
           "Creation Date: 2001-03-05T04:00:00Z\r\n"
           "Registry Expiry Date: 2027-03-05T04:00:00Z\r\n"
           "Name Server: NS1.HOST.TEST\r\n";
}

// The TLD's whois server: a loopback port, its not-found token, no pause between connections.
void pointTldAt(const QString &tld, const QString &host, quint16 port, const QString &notFoundToken, int maxConnections)
{
    // The TLD is mapped to the host first; every value after it is written under the host name, so
    // two TLDs pointed at one host would share port, token and limit.
    SetTldWhoisServer(tld, host);
    WriteWhoisNumber(host, WhoisValue::Port, port);
    WriteWhoisString(host, WhoisValue::SearchToken, notFoundToken);
    WriteWhoisNumber(host, WhoisValue::MaxConnections, maxConnections);
    // With an interval of 0, the next connection to the host is not held back by a pause after the
    // previous one.
    WriteWhoisNumber(host, WhoisValue::IntervalSecs, 0);
}

// The designated initializers set these three flags; every other member of MainFrameOptions keeps
// its default.
MainFrameOptions withoutLastProject()
{
    return {.pso = true, .cbso = true, .dlo = true};
}

// Compares display headings, so it finds a column whatever view is chosen; returns -1 when no
// heading matches, which the callers check or compare against.
int columnOf(const QAbstractItemModel *model, const QString &heading)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == heading)
            return c;
    }
    return -1;
}

// Reads the display text row by row from the model, so the list comes out in the order the view
// shows after any sort.
QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

// Counts sections from the header but reads names from the model; the two agree only while the
// header tracks every model column.
QStringList headings(const QTableView *view)
{
    QStringList names;
    for (int c = 0; c < view->horizontalHeader()->count(); ++c)
        names << view->model()->headerData(c, Qt::Horizontal).toString();
    return names;
}

// The names a server was asked for, without line ends, sorted.
QStringList queriesOf(const WhoisTestServer &server)
{
    QStringList names;
    for (const QByteArray &q : server.receivedQueries())
        names << QString::fromLatin1(q.trimmed());
    names.sort();
    return names;
}

// An empty queue alone is not enough: a lookup already taken off the queue can still be running,
// so both conditions are needed.
bool idle(const CMainFrame &frame)
{
    return frame.engine()->queue().isEmpty() && !frame.engine()->AreLookupsRunning();
}

// Looks the record up by name, then reads its Status cell, so the result follows the name whatever
// row it is displayed in.
QString finderStatus(const CMainFrame &frame, const QString &name)
{
    const CDomainFinderData &finder = frame.document()->finder();
    return finder.GetFinderCell(finder.FindRecord(name), QStringLiteral("Status"));
}

// A real click in the middle of a header section.
bool clickHeader(QTableView *view, int section)
{
    QHeaderView *header = view->horizontalHeader();
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    if (header->sectionSize(section) <= 0 || x < 0 || x >= header->viewport()->width())
        return false;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    return true;
}

// Default row colours of the lists: odd rows, even rows, and the highlight of available names.
const QColor kOddBack(235, 235, 255);
const QColor kEvenBack(255, 255, 255);
const QColor kAvailableBack(215, 245, 215);

} // namespace

// Each private slot is a Qt Test function; init runs before each and cleanup after it, so every
// test starts with new temporary roots and a fresh scripted prompt.
class TestWindowLookups : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Replaced for each test so that settings and project files written by one test are not
        // seen by the next.
        m_roots = std::make_unique<quintor::test::TempRoots>();
        m_prompt = std::make_unique<quintor::test::ScriptedPrompt>();
        // Emptied so that no site address list carries over from a previous test.
        SiteIps::replace({});
        Setting::PollInterval.set(500);
    }

    void cleanup()
    {
        // A test's name server is destroyed when the test ends, so the override is cleared before
        // another test could send queries to its stale port.
        setDnsServerOverride(QString());
        m_prompt.reset();
        m_roots.reset();
    }

    // Six names checked with the DNS pre-check on: one resolving name is settled without whois,
    // the rest go to the whois server of their TLD, and the statuses and row colours are then read
    // from the Finder list.
    void checkAllFillsStatusesAndColours()
    {
        test::DnsmasqServer dns;
        dns.addHostRecord(kAlphaHost, QStringLiteral("127.0.0.1"));
        dns.addHostRecord(kBetaHost, QStringLiteral("127.0.0.1"));
        dns.addAddress(QStringLiteral("resolving.alpha"), QStringLiteral("127.0.0.5"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QVERIFY(setDnsServerOverride(dns.hostPort()));

        WhoisTestServer alpha;
        WhoisTestServer beta;
        QVERIFY(alpha.start());
        QVERIFY(beta.start());
        // Alpha answers "no match" to every name except taken.alpha; beta returns a registered
        // record for any query, so both beta names end as NA.
        alpha.setAnswer(kNoMatch);
        alpha.setAnswerFor("taken.alpha", registeredRecord("taken.alpha"));
        beta.setAnswer(registeredRecord("registered.beta"));
        pointTldAt(QStringLiteral("alpha"), kAlphaHost, alpha.port(), QStringLiteral("No match for"), 4);
        pointTldAt(QStringLiteral("beta"), kBetaHost, beta.port(), QStringLiteral("NOT FOUND"), 4);
        // A value of 1 turns the DNS pre-check on; the later tests that set 0 send every name
        // straight to whois.
        Setting::MinimizeWhoisLookups.set(1);

        const QString file = quintor::test::SaveProject(QStringLiteral("Scout"), {});
        QVERIFY(!file.isEmpty());
        CMainFrame frame(withoutLastProject());
        frame.StartUp();
        QVERIFY(frame.OpenProjectFile(file));
        frame.ribbonTabs()->setCurrentIndex(CMainFrame::DomainFinder);
        // Names may be separated by spaces or line ends; the return value is the number of names
        // added, here 6.
        QCOMPARE(frame.AddNamesToFinder(QStringLiteral("taken.alpha free.alpha one.beta\n"
                                                       "resolving.alpha spare.alpha two.beta"),
                                        {}),
                 6);
        QVERIFY(frame.RunCommand(Cmd::CheckAllFinder));

        const QAbstractItemModel *model = frame.finderListView()->model();
        const int status = columnOf(model, QStringLiteral("Status"));
        QVERIFY(status >= 0);
        // Rows keep the order the names were entered in, which is what the expected status list
        // below depends on.
        QCOMPARE(columnTexts(model, columnOf(model, QStringLiteral("Domain"))),
                 (QStringList{QStringLiteral("taken.alpha"), QStringLiteral("free.alpha"), QStringLiteral("one.beta"),
                              QStringLiteral("resolving.alpha"), QStringLiteral("spare.alpha"),
                              QStringLiteral("two.beta")}));
        const QStringList expected{QStringLiteral("NA"),        QStringLiteral("Available"),
                                   QStringLiteral("NA"),        QStringLiteral("NA [Resolves]"),
                                   QStringLiteral("Available"), QStringLiteral("NA")};
        // QTRY polls while the event loop runs, giving the engine's timer up to 60 s to finish all
        // six checks.
        QTRY_COMPARE_WITH_TIMEOUT(columnTexts(model, status), expected, 60000);
        // The statuses can be final before the last connection is closed, so the query counts
        // below are read only once the engine is idle.
        QTRY_VERIFY_WITH_TIMEOUT(idle(frame), 30000);

        // Available rows stand out; the others keep alternating by their position.
        for (int row = 0; row < model->rowCount(); ++row) {
            // Row 0 (taken.alpha, NA) gets kOddBack, row 1 (free.alpha) kAvailableBack, row 2
            // (one.beta) kOddBack again and row 3 (resolving.alpha) kEvenBack: the alternation
            // counts every row, available ones included.
            const QColor wanted = expected.at(row) == QStringLiteral("Available") ? kAvailableBack
                                  : row % 2 == 0                                  ? kOddBack
                                                                                  : kEvenBack;
            QCOMPARE(model->index(row, status).data(Qt::BackgroundRole).value<QColor>(), wanted);
        }

        // The resolving name was settled by the pre-check alone; each other name went to its
        // TLD's server exactly once.
        QCOMPARE(queriesOf(alpha), (QStringList{QStringLiteral("free.alpha"), QStringLiteral("spare.alpha"),
                                                QStringLiteral("taken.alpha")}));
        // Only the two beta names reached beta, and each once, so no name was sent to both servers
        // or retried.
        QCOMPARE(queriesOf(beta), (QStringList{QStringLiteral("one.beta"), QStringLiteral("two.beta")}));
    }

    // Check All in the window with the quick pre-check on: names that do not resolve go to
    // the TLD's server, whose own count of open connections stays within its limit; and
    // Delete All meanwhile takes the queued checks along.
    void checkAllKeepsTheServersLimitAndDeleteAllEmptiesTheQueue()
    {
        test::DnsmasqServer dns;
        dns.addHostRecord(kAlphaHost, QStringLiteral("127.0.0.1"));
        QUINTOR_REQUIRE_DNSMASQ(dns);
        QVERIFY(setDnsServerOverride(dns.hostPort()));
        WhoisTestServer alpha;
        QVERIFY(alpha.start());
        alpha.setAnswer(kNoMatch);
        // A 200 ms delay keeps connections open long enough to overlap, so the limit is actually
        // reached instead of lookups running one after another.
        alpha.setAnswerDelay(200);
        pointTldAt(QStringLiteral("alpha"), kAlphaHost, alpha.port(), QStringLiteral("No match for"), 2);
        Setting::MinimizeWhoisLookups.set(1);
        Setting::PollFrequency.set(100);

        QStringList names;
        for (int i = 1; i <= 16; ++i)
            names << QStringLiteral("f%1.alpha").arg(i);
        // The third argument fills the Finder, so the sixteen names are candidates and the domain
        // list is empty.
        const QString file = quintor::test::SaveProject(QStringLiteral("Limits"), {}, names);
        QVERIFY(!file.isEmpty());
        CMainFrame frame(withoutLastProject());
        frame.StartUp();
        QVERIFY(frame.OpenProjectFile(file));
        frame.ribbonTabs()->setCurrentIndex(CMainFrame::DomainFinder);
        QVERIFY(frame.RunCommand(Cmd::CheckAllFinder));
        QTRY_VERIFY_WITH_TIMEOUT(idle(frame), 60000);
        // One connection per name: 16 names gave 16 connections, with no retries.
        QCOMPARE(alpha.connectionCount(), 16);
        // Exactly 2 shows both that the limit was reached and that it was never exceeded.
        QCOMPARE(alpha.maxConcurrent(), 2);
        for (const QString &n : std::as_const(names))
            QCOMPARE(finderStatus(frame, n), QStringLiteral("Available"));

        // Checked again (the interval set to 0), then deleted while the checks wait.
        Setting::LookupInterval.set(0);
        // Paused, so all 16 checks stay in the queue and the count below is not reduced by lookups
        // being started.
        frame.engine()->setPaused(true);
        QVERIFY(frame.RunCommand(Cmd::CheckAllFinder));
        QCOMPARE(frame.engine()->queue().size(), 16);
        // The scripted prompt answers Yes to the confirmation that Delete All asks.
        m_prompt->answers << Prompt::Yes;
        QVERIFY(frame.RunCommand(Cmd::DeleteAllFinder));
        QVERIFY(frame.document()->finder().isEmpty());
        QCOMPARE(frame.engine()->queue().size(), 0);
        // Unpausing leaves the engine in its normal state for the frame's destruction.
        frame.engine()->setPaused(false);
    }

    // The network checks of a portfolio row show in the status bar while they run: a name
    // server that never answers holds the DNS check and the ping (which resolves first), a
    // proxy that never answers holds the home page fetch.
    void statusBarCountsNetworkChecksInFlight()
    {
        // A UDP socket bound to a loopback port chosen by the kernel and never read: DNS queries
        // sent to it get no answer, so each check waits for its time-out.
        const int dnsFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(dnsFd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0);
        socklen_t len = sizeof sa;
        ::getsockname(dnsFd, reinterpret_cast<sockaddr *>(&sa), &len);
        quint16 proxyPort = 0;
        // A listener that never accepts or answers, used as the HTTP proxy so the home page fetch
        // hangs.
        const int proxyFd = quintor::test::OpenLoopbackListener(0, 8, proxyPort);
        QVERIFY(proxyFd >= 0);
        const QByteArray oldProxy = qgetenv("http_proxy");
        // The guard runs on every exit, including a failed QVERIFY, closing both sockets and
        // restoring the name server override and the http_proxy variable.
        auto restore = qScopeGuard([&] {
            ::close(dnsFd);
            ::close(proxyFd);
            setDnsServerOverride(QString());
            qputenv("http_proxy", oldProxy);
        });
        QVERIFY(setDnsServerOverride(QStringLiteral("127.0.0.1:%1").arg(ntohs(sa.sin_port))));
        qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(proxyPort));
        // A short HTTP time-out so the home page check ends within the 30 s wait below.
        Setting::HttpTimeoutSecs.set(3);

        CMainFrame frame(withoutLastProject());
        frame.StartUp();
        QCOMPARE(frame.AddNamesToManager(QStringLiteral("watched.test"), {}), 1);
        CLookupEngine *engine = frame.engine();
        // A single domain list name with one DNS, one ping and one home page check queued directly
        // on the engine.
        QVERIFY(engine->QueueDnsCheck(QStringLiteral("watched.test"), false));
        QVERIFY(engine->QueuePingCheck(QStringLiteral("watched.test"), false));
        QVERIFY(engine->QueueHomePageCheck(QStringLiteral("watched.test"), false));
        // W counts whois lookups, none here; D, H and P each show one check in flight, the ping
        // being held while it resolves.
        QTRY_COMPARE_WITH_TIMEOUT(frame.statusPaneText(PaneId::Connections), QStringLiteral("W:0 D:1 H:1 P:1"), 10000);
        // Each ends at its time-out and the counters go back to nothing.
        QTRY_COMPARE_WITH_TIMEOUT(frame.statusPaneText(PaneId::Connections), QStringLiteral("W:0 D:0 H:0 P:0"), 30000);
        QVERIFY(idle(frame));
        // The document is marked unmodified before the frame is destroyed at the end of the scope.
        frame.document()->setModified(false);
    }

    // Three names against a server that holds its answer and allows one connection: the message,
    // queue, progress and connection panes are read while one lookup runs, while paused, and after
    // the queue drains.
    void statusBarFollowsALookupInFlight()
    {
        WhoisTestServer slow;
        QVERIFY(slow.start());
        const quint16 port = slow.port();
        slow.setAnswer(kNoMatch);
        slow.setAnswerDelay(kHeldAnswerMs);
        // One connection at a time: while one name is looked up, the others wait in the queue.
        pointTldAt(QStringLiteral("alpha"), kNumericHost, port, QStringLiteral("No match for"), 1);
        // With the pre-check off, every name goes straight to the whois server.
        Setting::MinimizeWhoisLookups.set(0);

        const QStringList names{QStringLiteral("first.alpha"), QStringLiteral("second.alpha"),
                                QStringLiteral("third.alpha")};
        const QString file = quintor::test::SaveProject(QStringLiteral("Gauge"), {}, names);
        QVERIFY(!file.isEmpty());
        CMainFrame frame(withoutLastProject());
        frame.StartUp();
        QVERIFY(frame.OpenProjectFile(file));
        QCOMPARE(frame.messageText(), QStringLiteral("Ready"));
        QVERIFY(!frame.isBusyShown());
        QVERIFY(frame.RunCommand(Cmd::CheckAllFinder));

        // One lookup runs, held by the server; the other two names wait, which gives Queue: 2, two
        // rows in the queue list and "0 of 3 done".
        QTRY_COMPARE_WITH_TIMEOUT(frame.messageText(), QStringLiteral("1 lookups in progress"), 30000);
        QCOMPARE(frame.statusPaneText(PaneId::Connections), QStringLiteral("W:1 D:0 H:0 P:0"));
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: 2"));
        QCOMPARE(frame.queueList()->model()->rowCount(), 2);
        QVERIFY(frame.isBusyShown());
        QCOMPARE(frame.statusPaneText(PaneId::Progress), QStringLiteral("0 of 3 done"));

        frame.engine()->setPaused(true);
        // Pausing changes the connections pane at once, but the running lookup is not aborted, so
        // the message still counts it.
        QTRY_COMPARE(frame.statusPaneText(PaneId::Connections), QStringLiteral("Lookups Paused"));
        QCOMPARE(frame.messageText(), QStringLiteral("1 lookups in progress"));

        // Stopping the server releases the held answer; the paused queue starts nothing new.
        slow.stop();
        QTRY_COMPARE_WITH_TIMEOUT(finderStatus(frame, names.at(0)), QStringLiteral("Available"), 30000);
        QTRY_COMPARE(frame.messageText(), QStringLiteral("Ready"));
        QTRY_VERIFY(!frame.isBusyShown());
        // The spy is created after the lookup has finished; two handled ticks show the engine ran
        // at least twice while paused and started none of the two queued names.
        QSignalSpy ticks(frame.engine(), &CLookupEngine::tickHandled);
        QTRY_VERIFY(ticks.count() >= 2);
        QCOMPARE(frame.statusPaneText(PaneId::Connections), QStringLiteral("Lookups Paused"));
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: 2"));
        QCOMPARE(frame.engine()->queue().size(), 2);
        QVERIFY(!frame.engine()->AreLookupsRunning());

        slow.setAnswerDelay(0);
        // Restarted on the same port because the whois settings still point to it, now answering
        // without delay.
        QVERIFY(slow.start(port));
        frame.engine()->setPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(idle(frame), 30000);
        QTRY_COMPARE(frame.statusPaneText(PaneId::Connections), QStringLiteral("W:0 D:0 H:0 P:0"));
        QCOMPARE(frame.messageText(), QStringLiteral("Ready"));
        QCOMPARE(frame.statusPaneText(PaneId::Queue), QStringLiteral("Queue: 0"));
        QVERIFY(!frame.isBusyShown());
        // The progress pane is cleared once nothing is left to do.
        QVERIFY(frame.statusPaneText(PaneId::Progress).isEmpty());
        for (const QString &n : names)
            QCOMPARE(finderStatus(frame, n), QStringLiteral("Available"));
        // The server's record of queries survives the stop and restart, since first.alpha was
        // asked before them; the names happen to be in sorted order, which queriesOf requires for
        // this comparison.
        QCOMPARE(queriesOf(slow), names);
    }

    // Lookup Selected on a row looked up a moment ago says why nothing happens; a lookup that
    // fails says so in the message pane, and the row keeps the reason.
    void lookupCommandsSayWhatTheyDid()
    {
        WhoisTestServer alpha;
        QVERIFY(alpha.start());
        alpha.setAnswer(kNoMatch);
        pointTldAt(QStringLiteral("alpha"), kNumericHost, alpha.port(), QStringLiteral("No match for"), 2);
        Setting::MinimizeWhoisLookups.set(0);
        CMainFrame frame(withoutLastProject());
        frame.StartUp();
        QCOMPARE(frame.AddNamesToManager(QStringLiteral("fresh.alpha\ngone.alpha"), {}), 2);
        // Adding names reports through the prompt; the report is cleared so the checks below see
        // only messages from the lookup commands.
        m_prompt->messages.clear(); // the add report
        QTableView *list = frame.domainListView();
        list->selectAll();
        QVERIFY(frame.RunCommand(Cmd::LookupSelected));
        QTRY_VERIFY_WITH_TIMEOUT(idle(frame), 30000);
        // On failure the collected messages are printed, joined by '|'.
        QVERIFY2(m_prompt->messages.isEmpty(), qPrintable(m_prompt->messages.join(QLatin1Char('|'))));

        list->selectAll();
        // Both rows were looked up moments ago, so Lookup Selected queues nothing and explains why
        // in one message.
        QVERIFY(frame.RunCommand(Cmd::LookupSelected));
        QCOMPARE(m_prompt->messages,
                 QStringList{QStringLiteral("2 rows were checked within the last 1440 minutes; use Whois Check "
                                            "Selected to check again.")});
        QVERIFY(frame.engine()->queue().isEmpty());

        // The server goes away: the forced lookup fails, and says so.
        alpha.stop();
        // Only row 1 is selected; column 1 holds its domain name.
        list->selectionModel()->select(list->model()->index(1, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QString domain = list->model()->index(1, 1).data().toString();
        // Whois Check Selected looks the name up again despite the recent lookup, unlike Lookup
        // Selected above.
        QVERIFY(frame.RunCommand(Cmd::WhoisCheckSelected));
        // With the server stopped the connection fails; the message text is polled for up to 60 s
        // until the failure is reported.
        QTRY_VERIFY_WITH_TIMEOUT(
            frame.messageText().startsWith(QStringLiteral("The whois lookup of %1 failed").arg(domain)), 60000);
        QVERIFY(!frame.document()->lookupFailure(domain).isEmpty());
        // The row says it too: a warning mark by the name and the reason in its tooltip.
        const QModelIndex name = list->model()->index(1, 1);
        QVERIFY(name.data(Qt::DecorationRole).isValid());
        QVERIFY(name.data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Last lookup failed: ") + frame.document()->lookupFailure(domain)));
        // Row 0 was not checked again, so it has no warning mark.
        QVERIFY(!list->model()->index(0, 1).data(Qt::DecorationRole).isValid());
        QTRY_VERIFY_WITH_TIMEOUT(idle(frame), 30000);
        frame.document()->setModified(false);
    }

    // A project with three domains and two Finder candidates, shown in each ribbon mode: the
    // caption and the total count follow the mode.
    void openedProjectShowsItsRowsInEachMode()
    {
        const QStringList domains{QStringLiteral("north.com"), QStringLiteral("south.net"), QStringLiteral("east.org")};
        const QStringList candidates{QStringLiteral("west.com"), QStringLiteral("centre.net")};
        const QString file = quintor::test::SaveProject(QStringLiteral("Harbor"), domains, candidates);
        QVERIFY(!file.isEmpty());

        CMainFrame frame(withoutLastProject());
        frame.StartUp();
        QVERIFY(frame.OpenProjectFile(file));
        QTableView *list = frame.domainListView();
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(columnTexts(list->model(), columnOf(list->model(), QStringLiteral("Domain"))), domains);
        QVERIFY(list->isVisible());
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Manager: Harbor"));
        // The Total pane counts the domain list rows here and the Finder rows in Domain Finder
        // mode.
        QCOMPARE(frame.statusPaneText(PaneId::Total), QStringLiteral("Total: 3"));

        frame.ribbonTabs()->setCurrentIndex(CMainFrame::DomainFinder);
        QCOMPARE(frame.mode(), int(CMainFrame::DomainFinder));
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Finder: Harbor"));
        QCOMPARE(frame.statusPaneText(PaneId::Total), QStringLiteral("Total: 2"));
        QCOMPARE(frame.statusPaneText(PaneId::Display), QStringLiteral("Display: 2"));
        QTableView *finder = frame.finderListView();
        QVERIFY(finder->isVisible());
        QCOMPARE(columnTexts(finder->model(), columnOf(finder->model(), QStringLiteral("Domain"))), candidates);

        // Keywords is no Domain Finder: the caption and the count are the project's again.
        frame.ribbonTabs()->setCurrentIndex(CMainFrame::Keywords);
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Manager: Harbor"));
        QCOMPARE(frame.statusPaneText(PaneId::Total), QStringLiteral("Total: 3"));

        frame.ribbonTabs()->setCurrentIndex(CMainFrame::DomainManager);
        QCOMPARE(frame.captionText(), QStringLiteral("Domain Manager: Harbor"));
        QVERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), 3);
    }

    // Each row pairs a view id with its expected column spec; in each entry a name is followed by
    // a width after ":w", and a trailing "f" marks the column as frozen.
    void viewChoiceSetsTheHeader_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("spec");

        QTest::newRow("Important Dates")
            << 32800
            << QStringLiteral("#:w50f,Domain:w130,Availability:w90,Registry Expiry:w110,Registrar Expiry:w110,"
                              "Created On:w90,Last Update:w90,LookedUp:w150");
        QTest::newRow("Domain Contacts") << 32801
                                         << QStringLiteral(
                                                "#:w50f,Domain:w110,Admin Email:w120,Tech Email:w120,LookedUp:w130");
        QTest::newRow("Domain Registrar & Status")
            << 32802 << QStringLiteral("#:w50f,Domain:w110,Registrar:w110,Status:w90,ID:w90,LookedUp:w130");
        QTest::newRow("Network Related Data")
            << 32803
            << QStringLiteral("#:w50f,Domain:w110,IP:w110,NS1:w150,NS2:w150,NS3:w150,NS4:w150,IP Checked At:w130");
        QTest::newRow("Website Data")
            << 32804
            << QStringLiteral("#:w50f,Domain:w110,IP:w110,Ping Time:w150,Home Page Status:w150,Home Page Title:w130,"
                              "Home Page Size:w150,Home Page Checked At:w130f");
        QTest::newRow("Home Page Redirects")
            << 32805
            << QStringLiteral("#:w50f,Domain:w110,IP:w110,Home Page Status:w150,Redirect URL:w150,"
                              "Home Page Checked At:w130f");
        QTest::newRow("Web Visibility")
            << 32806
            << QStringLiteral("#:w50f,Domain:w110,Alexa Rank:w90,Alexa Links:w90,Google Links:w90,Google PR:w90,"
                              "Yahoo Links:w90");
        QTest::newRow("Custom View - A")
            << 32807
            << QStringLiteral("#:w50f,Domain:w110,Owner:w120,Registry Expiry:w120,MX1:w150,MX2:w150,LookedUp:w130");
        QTest::newRow("Custom View - B") << 32808
                                         << QStringLiteral(
                                                "#:w50f,Domain:w110,Registrar:w120,Admin Email:w120,LookedUp:w130");
        QTest::newRow("Custom View - C")
            << 32809 << QStringLiteral("#:w50f,Domain:w110,Notes-A:w120,Notes-B:w120,Notes-C:w120,Notes-D:w120");
    }

    // The spec is parsed with ParseColumnSpec and its names, widths and frozen marks are compared
    // with the header after the view is selected.
    void viewChoiceSetsTheHeader()
    {
        QFETCH(int, id);
        QFETCH(QString, spec);
        const QStringList domains{QStringLiteral("north.com"), QStringLiteral("south.net")};
        const QString file = quintor::test::SaveProject(QStringLiteral("Views"), domains);
        QVERIFY(!file.isEmpty());
        const QList<ColumnSpecItem> columns = ParseColumnSpec(spec);
        QStringList names;
        for (const ColumnSpecItem &c : columns)
            names << c.name;

        {
            CMainFrame frame(withoutLastProject());
            frame.StartUp();
            QVERIFY(frame.OpenProjectFile(file));
            QTableView *list = frame.domainListView();
            auto *model = qobject_cast<CDomainListModel *>(list->model());
            QVERIFY(model);
            // Start from a view other than the one chosen, so that the header has to change.
            QVERIFY(model->SelectView(id == 32809 ? 32800 : 32809));
            QVERIFY(headings(list) != names);

            QVERIFY(model->SelectView(id));
            QCOMPARE(headings(list), names);
            QHeaderView *header = list->horizontalHeader();
            for (int c = 0; c < columns.size(); ++c) {
                QCOMPARE(header->sectionSize(c), columns.at(c).width);
                // A frozen column in the spec is expected to have a fixed resize mode in the
                // header, and every other column a resizable one.
                QCOMPARE(header->sectionResizeMode(c) == QHeaderView::Fixed, columns.at(c).frozen);
            }
            QCOMPARE(list->model()->rowCount(), 2);
            // Column 1 is Domain in every spec above, so the domains can be read there in any
            // view.
            QCOMPARE(columnTexts(list->model(), 1), domains);
        }

        // The next window starts with the view chosen last.
        CMainFrame again(withoutLastProject());
        QCOMPARE(headings(again.domainListView()), names);
    }

    // The tldWise flag is written to the "Sort TLD-Wise on # click" setting; with 1 the # column
    // sorts by TLD (com, info, net, org), with 0 by the order the domains were entered.
    void headerClickSortsTwiceAndKeepsTheSelection_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("tldWise");
        QTest::addColumn<QStringList>("ascending");

        QTest::newRow("# by TLD") << 0 << 1
                                  << QStringList{QStringLiteral("c.com"), QStringLiteral("d.info"),
                                                 QStringLiteral("b.net"), QStringLiteral("a.org")};
        QTest::newRow("# by serial number") << 0 << 0
                                            << QStringList{QStringLiteral("b.net"), QStringLiteral("a.org"),
                                                           QStringLiteral("c.com"), QStringLiteral("d.info")};
        QTest::newRow("Domain") << 1 << 1
                                << QStringList{QStringLiteral("a.org"), QStringLiteral("b.net"),
                                               QStringLiteral("c.com"), QStringLiteral("d.info")};
    }

    // Two clicks on one header section: the first sorts in either direction, the second reverses
    // it, and the selected row stays on its domain.
    void headerClickSortsTwiceAndKeepsTheSelection()
    {
        QFETCH(int, section);
        QFETCH(int, tldWise);
        QFETCH(QStringList, ascending);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());

        // Written before the frame is created so the frame reads the chosen value.
        writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Sort TLD-Wise on # click"), tldWise);
        const QString file =
            quintor::test::SaveProject(QStringLiteral("Sorting"), {QStringLiteral("b.net"), QStringLiteral("a.org"),
                                                                   QStringLiteral("c.com"), QStringLiteral("d.info")});
        QVERIFY(!file.isEmpty());
        CMainFrame frame(withoutLastProject());
        // A wide window keeps both header sections inside the viewport, which clickHeader needs to
        // click them.
        frame.resize(1000, 700);
        frame.StartUp();
        // A real mouse click needs the window to be mapped on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.OpenProjectFile(file));

        QTableView *list = frame.domainListView();
        const QAbstractItemModel *model = list->model();
        const int domainColumn = columnOf(model, QStringLiteral("Domain"));
        QCOMPARE(domainColumn, 1);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
        // Row 3 is d.info in entry order; the selection is set before sorting so the test can see
        // whether it follows the domain.
        list->selectionModel()->select(model->index(3, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const CDomainManagerData &table = frame.document()->domains();

        QVERIFY(clickHeader(list, section));
        const QStringList first = columnTexts(model, domainColumn);
        // The first click may sort either way, so both directions are accepted; the result is
        // printed on failure.
        QVERIFY2(first == ascending || first == descending, qPrintable(first.join(u' ')));
        // The document's table keeps its own row order; only the display is reordered.
        QVERIFY(quintor::test::RowsInSidOrder(table));

        QVERIFY(clickHeader(list, section));
        QStringList reversed = first;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(columnTexts(model, domainColumn), reversed);
        QVERIFY(quintor::test::RowsInSidOrder(table));
        // The numbers stay display positions.
        QCOMPARE(columnTexts(model, 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));

        // The highlighted row follows its domain.
        const QModelIndexList selected = list->selectionModel()->selectedRows(domainColumn);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("d.info"));
    }

    // One lookup is held in flight; closing the window asks for confirmation, Cancel keeps the
    // lookup and the window, Yes closes both.
    void exitWhileALookupIsInFlight()
    {
        WhoisTestServer slow;
        QVERIFY(slow.start());
        slow.setAnswer(kNoMatch);
        slow.setAnswerDelay(kHeldAnswerMs);
        pointTldAt(QStringLiteral("alpha"), kNumericHost, slow.port(), QStringLiteral("No match for"), 1);
        Setting::MinimizeWhoisLookups.set(0);
        const QString file = quintor::test::SaveProject(QStringLiteral("Leaving"), {}, {QStringLiteral("held.alpha")});
        QVERIFY(!file.isEmpty());

        CMainFrame frame(withoutLastProject());
        frame.StartUp();
        QVERIFY(frame.OpenProjectFile(file));
        QVERIFY(frame.RunCommand(Cmd::CheckAllFinder));
        // Nothing is queued any more: only the running lookup holds the window open.
        QTRY_VERIFY_WITH_TIMEOUT(frame.engine()->queue().isEmpty() && frame.engine()->AreLookupsRunning(), 30000);
        // The lookup has reached the server, so it is really in flight when the window is closed.
        QTRY_COMPARE_WITH_TIMEOUT(slow.connectionCount(), 1, 30000);

        m_prompt->answers = {Prompt::Cancel};
        // Cancel refuses the close: close() returns false and the window stays visible.
        QVERIFY(!frame.close());
        QCOMPARE(m_prompt->questions, QStringList{EngineText::SureToQuit});
        QVERIFY(frame.engine()->AreLookupsRunning());
        QVERIFY(frame.isVisible());

        m_prompt->answers = {Prompt::Yes};
        QVERIFY(frame.close());
        QVERIFY(!frame.isVisible());
        // The second close asked again; two questions in all and no message.
        QCOMPARE(m_prompt->questions.size(), 2);
        QVERIFY(m_prompt->messages.isEmpty());
        // Closing the window stops the running lookup.
        QVERIFY(!frame.engine()->AreLookupsRunning());
        // The abandoned lookup reports nothing afterwards.
        QCoreApplication::processEvents();
        QCOMPARE(finderStatus(frame, QStringLiteral("held.alpha")), QString());
    }

private:
    // Recreated in init and released in cleanup, so each test has its own temporary roots.
    std::unique_ptr<quintor::test::TempRoots> m_roots;
    // The scripted prompt gives queued answers to questions and records the questions and messages
    // shown, which the tests read and clear.
    std::unique_ptr<quintor::test::ScriptedPrompt> m_prompt;
};

QUINTOR_TEST(TestWindowLookups)
#include "test_window_lookups.moc"
