// How fast the portfolio's network checks run on the check machinery itself (the job arrays,
// their worker threads and the result stores, with the queue's tick left out, as
// bench_lookup_engine does for whois), each beside a plain reference in the same run:
//
// - DNS checks (address and reverse name, stored into the row) against dnsmasq, beside plain
//   threads resolving the same names with the same resolver calls;
// - home page checks (fetch, title, status, stored into the row) against nginx reached as the
//   HTTP proxy, beside plain threads looping libcurl over the same addresses.
//
// Both sides run the same number of requests at once. Name counts: QUINTOR_BENCH_DNS_CHECKS
// (2000) and QUINTOR_BENCH_HOME_PAGES (1000).

#include "data/document.h"
#include "dnsmasq_server.h"
#include "lookup/alerts.h"
#include "lookup/home_page_check.h"
#include "lookup/network_results.h"
#include "net/home_page.h"
#include "net/http_engine.h"
#include "net/network_checks.h"
#include "nginx_server.h"
#include "platform/dns_resolver.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace quintor;
using test::DnsmasqServer;
using test::NginxServer;

namespace {

int envCount(const char *name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

// DNS checks at once: the "dns" pseudo-server's connection limit.
constexpr int kDnsAtOnce = 10;
const QString kZone = QStringLiteral("portfolio");

QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("site-%1.%2").arg(i).arg(kZone);
    return list;
}

// The servers, settings root and a document whose portfolio holds the names.
class World
{
public:
    bool start(QString &error)
    {
        if (!m_config.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        setConfigRoot(m_config.path());
        m_dns.addAddress(kZone, QStringLiteral("127.0.0.9"));
        m_dns.addPtr(QStringLiteral("127.0.0.9"), QStringLiteral("host.portfolio"));
        if (!m_dns.available() || !m_dns.start())
            return fail(error, m_dns.errorString());
        if (!setDnsServerOverride(m_dns.hostPort()))
            return fail(error, QStringLiteral("the name server cannot be set"));
        // Every site gets the same parked page.
        m_web.addLocation(QStringLiteral("location / { default_type text/html; return 200 "
                                         "'<html><head><title>Parked Domain</title></head><body>"
                                         "This domain may be for sale.</body></html>'; }"));
        if (!m_web.available() || !m_web.start())
            return fail(error, m_web.errorString());
        // Reached as a user behind a proxy reaches the web: the proxy resolves the names.
        qputenv("http_proxy", m_web.proxyUrl().toUtf8());
        qputenv("no_proxy", "");
        return true;
    }

    void fillPortfolio(CVelmarDoc &doc, const QStringList &list)
    {
        auto edit = doc.edit();
        edit.domains().BeginAddDomains();
        for (const QString &n : list)
            edit.domains().AddDomain(n);
        edit.domains().EndAddDomains();
    }

private:
    static bool fail(QString &error, const QString &why)
    {
        error = why;
        return false;
    }

    QTemporaryDir m_config;
    DnsmasqServer m_dns;
    NginxServer m_web;
};

World *world(benchmark::State &state)
{
    static std::unique_ptr<World> w;
    static QString error;
    if (!w && error.isEmpty()) {
        w = std::make_unique<World>();
        if (!w->start(error))
            w.reset();
    }
    if (!w)
        state.SkipWithError(qPrintable(error));
    return w.get();
}

// Runs work(i) for i in [0, count) on `threads` plain threads.
template <typename Work> void onThreads(int count, int threads, Work work)
{
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    }
    for (std::thread &th : pool)
        th.join();
}

// The rate over every iteration (wall clock), so that the figure matches the time column.
void report(benchmark::State &state, int count, int stored)
{
    state.counters["checks"] = count;
    state.counters["stored"] = stored;
    state.counters["checks_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

// The DNS checks through CNetworkCheckArray: kDnsAtOnce jobs running, the next started when
// one is stored, every result written into its row as the engine does.
void BM_DnsChecks(benchmark::State &state)
{
    World *w = world(state);
    if (!w)
        return;
    const QStringList list = names(envCount("QUINTOR_BENCH_DNS_CHECKS", 2000));
    const int n = static_cast<int>(list.size());
    for (auto _ : state) {
        CVelmarDoc doc;
        w->fillPortfolio(doc, list);
        CEventAlertArray alerts;
        QObject owner;
        QEventLoop loop;
        int started = 0, done = 0, stored = 0;
        std::unique_ptr<CNetworkCheckArray> checks;
        auto startNext = [&] {
            while (started < n && checks->dnsRunning() < kDnsAtOnce) {
                checks->StartDnsCheck(list.at(started), list.at(started));
                ++started;
            }
        };
        CNetworkCheckArray::Handlers handlers;
        handlers.dns = [&](const DnsCheckResult &r) {
            stored += StoreIpResult(doc, alerts, r.domain, r.address) >= 0 && r.address != QStringLiteral("-");
            if (++done == n)
                loop.quit();
            else
                startNext();
        };
        checks = std::make_unique<CNetworkCheckArray>(&owner, handlers);
        startNext();
        loop.exec();
        report(state, n, stored);
        if (stored != n)
            state.SkipWithError("not every name resolved");
    }
}

// The same resolves on plain threads: address, then reverse name.
void BM_DnsReference(benchmark::State &state)
{
    World *w = world(state);
    if (!w)
        return;
    const QStringList list = names(envCount("QUINTOR_BENCH_DNS_CHECKS", 2000));
    const int n = static_cast<int>(list.size());
    for (auto _ : state) {
        std::atomic<int> resolved{0};
        onThreads(n, kDnsAtOnce, [&](int i) {
            quint32 address = 0;
            QString reverse;
            if (resolveA(list.at(i).toUtf8(), &address)) {
                reverseName(address, &reverse);
                ++resolved;
            }
        });
        report(state, n, resolved.load());
    }
}

// Fetches at once: the HTTP engine's default admission ("Max Simul Http Connections" + 1).
int homePagesAtOnce()
{
    return Setting::MaxSimulHttpConnections.get() + 1;
}

// Home page checks through CHttpGetArray: fetch, read, store the row.
void BM_HomePageChecks(benchmark::State &state)
{
    World *w = world(state);
    if (!w)
        return;
    const QStringList list = names(envCount("QUINTOR_BENCH_HOME_PAGES", 1000));
    const int n = static_cast<int>(list.size());
    const int atOnce = homePagesAtOnce();
    for (auto _ : state) {
        CVelmarDoc doc;
        w->fillPortfolio(doc, list);
        QObject owner;
        QEventLoop loop;
        int started = 0, done = 0, stored = 0;
        std::unique_ptr<CHttpGetArray> fetches;
        auto startNext = [&] {
            while (started < n && fetches->GetSize() < atOnce) {
                const QString &domain = list.at(started);
                fetches->StartHttpGet(HomePageUrl(domain), domain, QStringLiteral("home page"), 0xFFFFFFFFu,
                                      QStringLiteral("*"), true);
                ++started;
            }
        };
        fetches = std::make_unique<CHttpGetArray>(&owner, [&](const HttpResult &r) {
            const HomePageStoreResult s = StoreHomePageResult(doc, r.domain, r.text, r.headers, r.success);
            stored += s.stored && r.success;
            if (++done == n)
                loop.quit();
            else
                QMetaObject::invokeMethod(&owner, startNext, Qt::QueuedConnection); // the job leaves the list first
        });
        startNext();
        loop.exec();
        report(state, n, stored);
        state.counters["at_once"] = atOnce;
        if (stored != n)
            state.SkipWithError("not every page was fetched");
    }
}

size_t keepBody(char *, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(size * count, ' ');
    return size * count;
}

// The same addresses through libcurl on plain threads, one reused handle per thread.
void BM_HomePageReference(benchmark::State &state)
{
    World *w = world(state);
    if (!w)
        return;
    InitHttpClient();
    const QStringList list = names(envCount("QUINTOR_BENCH_HOME_PAGES", 1000));
    const int n = static_cast<int>(list.size());
    const int atOnce = homePagesAtOnce();
    for (auto _ : state) {
        std::atomic<int> fetched{0};
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int th = 0; th < atOnce; ++th) {
            pool.emplace_back([&] {
                CURL *curl = curl_easy_init();
                std::string body;
                curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
                curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
                for (int i = next++; i < n; i = next++) {
                    const QByteArray url = HomePageUrl(list.at(i)).toUtf8();
                    body.clear();
                    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
                    long status = 0;
                    if (curl_easy_perform(curl) == CURLE_OK &&
                        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200)
                        ++fetched;
                }
                curl_easy_cleanup(curl);
            });
        }
        for (std::thread &th : pool)
            th.join();
        report(state, n, fetched.load());
        state.counters["at_once"] = atOnce;
    }
}

} // namespace

BENCHMARK(BM_DnsChecks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DnsReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HomePageChecks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HomePageReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
