// How fast the lookup queue turns over, measured the way a user runs it: quintor-cli check
// over many names, with its default poll settings, against loopback servers.
//
// - the Domain Finder's quick DNS pre-check of names that all resolve (dnsmasq), beside ten
//   plain threads doing the same resolves;
// - full whois over several whois servers, each with its own connection limit and an answer
//   delay, beside one plain thread per connection slot querying the same servers.
//
// The name counts come from QUINTOR_BENCH_PRECHECK_NAMES (2000) and QUINTOR_BENCH_WHOIS_NAMES
// (600), so that a slow dispatcher can be measured on fewer names; QUINTOR_BENCH_CLI runs
// another build of quintor-cli (an older one, to compare).

#include "dnsmasq_server.h"
#include "platform/dns_resolver.h"
#include "platform/settings_tree.h"
#include "whois/whois_client.h"
#include "whois/whois_lookup.h"
#include "whois/whois_settings.h"
#include "whois_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace quintor;
using test::DnsmasqServer;
using test::WhoisTestServer;

namespace {

int envCount(const char *name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

int preCheckNames()
{
    return envCount("QUINTOR_BENCH_PRECHECK_NAMES", 2000);
}

int whoisNames()
{
    return envCount("QUINTOR_BENCH_WHOIS_NAMES", 600);
}

// Every name under this zone resolves, so every pre-check ends at the name server.
const QString kResolvingZone = QStringLiteral("resolves");
const QString kResolvingAddress = QStringLiteral("127.0.0.7");

QString resolvingName(int i)
{
    return QStringLiteral("name-%1.%2").arg(i).arg(kResolvingZone);
}

// A whois server of the run: its TLD, host name, connection limit and the server itself.
struct WhoisSite
{
    QString tld;
    QString host;
    int limit;
    std::unique_ptr<WhoisTestServer> server;
};

// How long each whois server holds a connection before it answers.
constexpr int kWhoisAnswerDelayMs = 20;

// Settings root, data store and name server of one run; quintor-cli reads the same settings.
class CliWorld
{
public:
    bool start(QString &error)
    {
        if (!m_config.isValid() || !m_data.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        setConfigRoot(m_config.path());
        m_dns.addAddress(kResolvingZone, kResolvingAddress);
        for (int i = 0; i < int(std::size(kLimits)); ++i) {
            WhoisSite site{QStringLiteral("w%1").arg(i), QStringLiteral("whois.w%1.test").arg(i), kLimits[i],
                           std::make_unique<WhoisTestServer>()};
            m_dns.addHostRecord(site.host, QStringLiteral("127.0.0.1"));
            if (!site.server->start())
                return fail(error, QStringLiteral("a whois server did not start"));
            site.server->setAnswer("No match for \"X\".\r\n");
            site.server->setAnswerDelay(kWhoisAnswerDelayMs);
            SetTldWhoisServer(site.tld, site.host);
            WriteWhoisNumber(site.host, WhoisValue::Port, site.server->port());
            WriteWhoisNumber(site.host, WhoisValue::MaxConnections, site.limit);
            WriteWhoisNumber(site.host, WhoisValue::IntervalSecs, 0);
            WriteWhoisString(site.host, WhoisValue::SearchToken, QStringLiteral("No match for"));
            m_sites.push_back(std::move(site));
        }
        if (!m_dns.available() || !m_dns.start())
            return fail(error, m_dns.errorString());
        if (!setDnsServerOverride(m_dns.hostPort()))
            return fail(error, QStringLiteral("the name server cannot be set"));
        return true;
    }

    const std::vector<WhoisSite> &sites() const { return m_sites; }
    int limitSum() const
    {
        int sum = 0;
        for (const WhoisSite &s : m_sites)
            sum += s.limit;
        return sum;
    }

    // Runs quintor-cli check over names; the number of result lines, or -1 when it failed.
    int check(const QStringList &names, const QStringList &options, QString &error)
    {
        const QString file = m_data.filePath(QStringLiteral("names.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = QStringLiteral("cannot write the names");
            return -1;
        }
        f.write(names.join(QLatin1Char('\n')).toUtf8());
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), m_dns.hostPort());
        p.setProcessEnvironment(env);
        p.setProgram(qEnvironmentVariable("QUINTOR_BENCH_CLI", QStringLiteral(QUINTOR_CLI)));
        p.setArguments(QStringList{QStringLiteral("--config"), m_config.path(), QStringLiteral("--data"), m_data.path(),
                                   QStringLiteral("check"), QStringLiteral("--file"), file,
                                   QStringLiteral("--recheck")} +
                       options);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = QStringLiteral("quintor-cli check failed");
            return -1;
        }
        return int(p.readAllStandardOutput().count('\n'));
    }

private:
    static bool fail(QString &error, const QString &why)
    {
        error = why;
        return false;
    }

    static constexpr int kLimits[] = {2, 3, 5};
    QTemporaryDir m_config;
    QTemporaryDir m_data;
    DnsmasqServer m_dns;
    std::vector<WhoisSite> m_sites;
};

// One world for every benchmark of the run: the servers start once.
CliWorld *world(benchmark::State &state)
{
    static std::unique_ptr<CliWorld> w;
    static QString error;
    if (!w && error.isEmpty()) {
        w = std::make_unique<CliWorld>();
        if (!w->start(error))
            w.reset();
    }
    if (!w)
        state.SkipWithError(qPrintable(error));
    return w.get();
}

void reportRate(benchmark::State &state, int names, qint64 ms)
{
    state.counters["names"] = names;
    state.counters["names_per_s"] = names * 1000.0 / double(std::max<qint64>(1, ms));
}

// Times quintor-cli check of names once per iteration; false when a run did not report
// every name (the benchmark is then marked as failed).
bool timeChecks(benchmark::State &state, CliWorld &w, const QStringList &names, const QStringList &options)
{
    const int n = static_cast<int>(names.size());
    for (auto _ : state) {
        QString error;
        QElapsedTimer t;
        t.start();
        const int lines = w.check(names, options, error);
        const qint64 ms = t.elapsed();
        if (lines != n) {
            state.SkipWithError(
                qPrintable(error.isEmpty() ? QStringLiteral("%1 of %2 names reported").arg(lines).arg(n) : error));
            return false;
        }
        reportRate(state, n, ms);
    }
    return true;
}

// Runs work(i) for i in 0..count-1 on the given number of threads, each taking the next index.
qint64 onThreads(int threads, int count, const std::function<void(int)> &work)
{
    std::atomic<int> next{0};
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k) {
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    }
    for (std::thread &th : pool)
        th.join();
    return t.elapsed();
}

void BM_PreCheckThroughCli(benchmark::State &state)
{
    CliWorld *w = world(state);
    if (!w)
        return;
    const int n = preCheckNames();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << resolvingName(i);
    timeChecks(state, *w, names, {});
}

// The same resolves as the pre-check (the name, then a name that surely does not exist) on
// ten threads of its own.
void BM_PreCheckTenThreads(benchmark::State &state)
{
    CliWorld *w = world(state);
    if (!w)
        return;
    const int n = preCheckNames();
    for (auto _ : state) {
        std::atomic<int> resolved{0};
        const qint64 ms = onThreads(10, n, [&](int i) {
            QString address, probeAddress;
            if (ResolveHostAddress(resolvingName(i), address))
                ++resolved;
            ResolveHostAddress(MakeRandomToken() + CWhoisLookupArray::kProbeSuffix, probeAddress);
        });
        if (resolved != n) {
            state.SkipWithError("not every name resolved");
            return;
        }
        reportRate(state, n, ms);
    }
}

QStringList whoisNamesAcrossSites(const CliWorld &w, int n)
{
    QStringList names;
    const int sites = int(w.sites().size());
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("free-%1.%2").arg(i).arg(w.sites()[size_t(i % sites)].tld);
    return names;
}

void BM_WhoisThroughCli(benchmark::State &state)
{
    CliWorld *w = world(state);
    if (!w)
        return;
    const int n = whoisNames();
    const QStringList names = whoisNamesAcrossSites(*w, n);
    if (!timeChecks(state, *w, names, {QStringLiteral("--full-whois")}))
        return;
    // What the servers' limits allow when every slot is always busy.
    state.counters["limit_sum"] = w->limitSum();
    state.counters["ideal_per_s"] = w->limitSum() * 1000.0 / kWhoisAnswerDelayMs;
}

// One thread per connection slot, each querying its own server directly: the ceiling the
// servers' limits leave.
void BM_WhoisThreadPerSlot(benchmark::State &state)
{
    CliWorld *w = world(state);
    if (!w)
        return;
    const int n = whoisNames();
    const QStringList names = whoisNamesAcrossSites(*w, n);
    const int sites = int(w->sites().size());
    for (auto _ : state) {
        std::atomic<int> answered{0};
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> perSite;
        for (int s = 0; s < sites; ++s) {
            perSite.emplace_back([&, s] {
                const WhoisSite &site = w->sites()[size_t(s)];
                std::vector<int> mine;
                for (int i = s; i < n; i += sites)
                    mine.push_back(i);
                onThreads(site.limit, int(mine.size()), [&](int k) {
                    QString answer;
                    if (WhoisQuery(names.at(mine[size_t(k)]), QStringLiteral("127.0.0.1"), QString(), answer,
                                   site.server->port()))
                        ++answered;
                });
            });
        }
        for (std::thread &th : perSite)
            th.join();
        const qint64 ms = t.elapsed();
        if (answered != n) {
            state.SkipWithError("not every query was answered");
            return;
        }
        reportRate(state, n, ms);
    }
    state.counters["limit_sum"] = w->limitSum();
}

} // namespace

BENCHMARK(BM_PreCheckThroughCli)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PreCheckTenThreads)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WhoisThroughCli)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WhoisThreadPerSlot)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
