// The Domain Finder at scale and the lookup engine end to end: a million names added and
// queued, one tick over a million queued items, folding a result into a million-record
// list, and lookups per second against a local whois server with its limits raised.

#include "data/document.h"
#include "lookup/domain_finder.h"
#include "lookup/lookup_engine.h"
#include "names/domain_input.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"
#include "whois_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace quintor;

namespace {

int nameCount()
{
    const QByteArray env = qgetenv("QUINTOR_BENCH_ROWS");
    return env.isEmpty() ? 1'000'000 : env.toInt();
}

QTemporaryDir &configDir()
{
    static QTemporaryDir dir;
    static bool once = [] {
        setConfigRoot(dir.path());
        return true;
    }();
    Q_UNUSED(once);
    return dir;
}

QString name(int i)
{
    return QStringLiteral("candidate-name-%1.com").arg(i);
}

const QString kAnswer = QStringLiteral(
    "   Domain Name: CANDIDATE.COM\r\n   Registrar WHOIS Server: whois.registrar.example\r\n"
    "   Updated Date: 2024-08-14T07:01:34Z\r\n   Creation Date: 2001-03-05T04:00:00Z\r\n"
    "   Registry Expiry Date: 2027-03-05T04:00:00Z\r\n   Registrar: Example Registrar, LLC\r\n"
    "   Name Server: NS1.HOST.EXAMPLE\r\n   Name Server: NS2.HOST.EXAMPLE\r\n");

QStringList benchNames(int n)
{
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << name(i);
    return names;
}

void BM_AddAndCheckAll(benchmark::State &state)
{
    configDir();
    const int n = nameCount();
    const QStringList names = benchNames(n);
    for (auto _ : state) {
        CVelmarDoc doc;
        CLookupEngine engine(&doc);
        // The names arrive as the input routine adds them: one batch into the finder.
        QElapsedTimer t;
        t.start();
        doc.edit().finder().reserve(n);
        doc.edit().finder().BeginInsertNames();
        for (const QString &nm : names)
            doc.edit().finder().InsertName(nm);
        doc.edit().finder().EndInsertNames();
        const qint64 addMs = t.restart();
        // Check All: every name queued as an availability check.
        engine.QueueFinderLookups(names);
        benchmark::DoNotOptimize(engine.queue().size());
        const qint64 queueMs = t.elapsed();
        state.PauseTiming();
        state.counters["queued"] = engine.queue().size();
        state.counters["add_ms"] = static_cast<double>(addMs);
        state.counters["check_all_ms"] = static_cast<double>(queueMs);
        // Taking the lists apart is not part of adding and queueing.
        engine.RemoveFromLookupQueue(QStringLiteral("all"));
        doc.edit().finder().setRecords({});
        state.ResumeTiming();
    }
    state.counters["names"] = n;
}

// The same million names pasted as one text: cut, cleaned and checked by the input routine
// on their way into the finder.
void BM_AddTextThroughInput(benchmark::State &state)
{
    configDir();
    const int n = nameCount();
    const QStringList names = benchNames(n);
    const QString text = names.join(QLatin1Char('\n'));
    for (auto _ : state) {
        CDomainFinderData finder;
        finder.reserve(n);
        QElapsedTimer t;
        t.start();
        const int added = AddDomainsText(text, {}, finder);
        state.counters["add_ms"] = static_cast<double>(t.elapsed());
        state.counters["added"] = added;
        state.PauseTiming();
        finder.setRecords({});
        state.ResumeTiming();
    }
    state.counters["names"] = n;
}

void BM_TickWithMillionQueued(benchmark::State &state)
{
    configDir();
    writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Frequency"), 100);
    CVelmarDoc doc;
    CLookupEngine engine(&doc);
    // A starter that refuses: the tick's own cost is what is left.
    engine.setStarter(LookupKind::Whois, [](const QString &, const QString &) { return false; });
    const int n = nameCount();
    for (int i = 0; i < n; ++i)
        engine.AddToLookupQueue(LookupKind::Whois, name(i), QStringLiteral("auto"), false);
    for (auto _ : state)
        engine.ProcessLookupQueue();
    state.counters["queued"] = engine.queue().size();
    state.counters["items_per_tick"] = engine.pollFrequency();
}

void BM_UpdateFinderRecordInMillion(benchmark::State &state)
{
    configDir();
    CDomainFinderData finder;
    const int n = nameCount();
    finder.BeginInsertNames();
    for (int i = 0; i < n; ++i)
        finder.InsertName(name(i));
    finder.EndInsertNames();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(finder.UpdateFinderRecord(name((i * 7919) % n), kAnswer, kComNetRegistryServer));
        ++i;
    }
    state.counters["records"] = n;
    state.counters["updates_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Lookups through the real engine (timer, queue, workers, completion, storing) against a
// local whois server with its limits raised.
void runLookups(benchmark::State &state, bool ownTimer)
{
    configDir();
    test::WhoisTestServer server;
    server.start();
    server.setAnswer(kAnswer.toUtf8());
    const QString host = QStringLiteral("127.0.0.1");
    SetTldWhoisServer(QStringLiteral("benchtld"), host);
    WriteWhoisNumber(host, WhoisValue::Port, server.port());
    WriteWhoisNumber(host, WhoisValue::MaxConnections, 400);
    WriteWhoisNumber(host, WhoisValue::IntervalSecs, 0);
    WriteWhoisString(host, WhoisValue::SearchToken, QStringLiteral("No match for"));
    writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Frequency"), 100);
    writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Lookup Queue Poll Interval"), 500);
    writeProfileInt(QStringLiteral("Settings"), QStringLiteral("Minimize Whois Lookups"), 0);
    const int lookups = static_cast<int>(state.range(0));
    double rate = 0;
    for (auto _ : state) {
        CVelmarDoc doc;
        CLookupEngine engine(&doc);
        doc.edit().finder().BeginInsertNames();
        for (int i = 0; i < lookups; ++i)
            doc.edit().finder().InsertName(QStringLiteral("n%1.benchtld").arg(i));
        doc.edit().finder().EndInsertNames();
        for (int i = 0; i < lookups; ++i)
            engine.QueueFinderLookup(QStringLiteral("n%1.benchtld").arg(i), false);
        int stored = 0;
        QEventLoop loop;
        QObject::connect(&engine, &CLookupEngine::whoisResultStored, &loop, [&] {
            if (++stored == lookups)
                loop.quit();
        });
        QElapsedTimer t;
        t.start();
        QTimer drive;
        if (ownTimer) {
            engine.startTimer();
            QTimer::singleShot(0, &engine, &CLookupEngine::OnLookupTick);
        } else {
            // The dispatcher driven as fast as the event loop turns: what the machinery can do.
            QObject::connect(&drive, &QTimer::timeout, &engine, &CLookupEngine::OnLookupTick);
            drive.start(0);
        }
        loop.exec();
        rate = lookups * 1000.0 / std::max<qint64>(1, t.elapsed());
    }
    state.counters["lookups_per_s"] = rate;
    state.counters["lookups"] = lookups;
}

void BM_EndToEndLookups(benchmark::State &state)
{
    runLookups(state, true);
}

void BM_EndToEndLookupsFreeRunning(benchmark::State &state)
{
    runLookups(state, false);
}

} // namespace

BENCHMARK(BM_AddAndCheckAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddTextThroughInput)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TickWithMillionQueued)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateFinderRecordInMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndToEndLookups)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EndToEndLookupsFreeRunning)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
