// What a whois server that accepts connections and never answers costs a check, measured the way
// a user meets it: quintor-cli check of a few names whose TLD is asked at such a server, with
// every setting at its default (receive time-out, query deadline, the server's connection limit
// and interval). Reported: the wall time of the run, the connections the server was opened (its
// own count) and the most at once, the names printed (a name is printed with its first result,
// also when it is to be asked again) and how many of them read as failed lookups, and whether
// the run ended by itself within the cap.
//
// QUINTOR_BENCH_DEAD_NAMES sets the number of names (10); QUINTOR_BENCH_DEAD_CAP_S ends a run
// that takes longer (600 s; the names reported by then are counted); QUINTOR_BENCH_CLI runs
// another build of quintor-cli (an older one, to compare).

#include "dnsmasq_server.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"
#include "whois_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quintor;
using test::DnsmasqServer;
using test::WhoisTestServer;

namespace {

int envCount(const char *name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

const QString kTld = QStringLiteral("deadtld");
const QString kHost = QStringLiteral("whois.dead.test");

void BM_CheckOnSilentServer(benchmark::State &state)
{
    const int names = envCount("QUINTOR_BENCH_DEAD_NAMES", 10);
    const int capMs = envCount("QUINTOR_BENCH_DEAD_CAP_S", 600) * 1000;
    QTemporaryDir config, data;
    setConfigRoot(config.path());
    DnsmasqServer dns;
    dns.addHostRecord(kHost, QStringLiteral("127.0.0.1"));
    if (!dns.available() || !dns.start()) {
        state.SkipWithError(qPrintable(dns.errorString()));
        return;
    }
    for (auto _ : state) {
        WhoisTestServer server;
        if (!server.start()) {
            state.SkipWithError("the whois server did not start");
            return;
        }
        server.setBehaviour(WhoisTestServer::Behaviour::Silent);
        // Only where the TLD is asked and how a free name reads; the rest as it comes.
        SetTldWhoisServer(kTld, kHost);
        WriteWhoisNumber(kHost, WhoisValue::Port, server.port());
        WriteWhoisString(kHost, WhoisValue::SearchToken, QStringLiteral("No match for"));

        QStringList args{QStringLiteral("--config"), config.path(), QStringLiteral("--data"), data.path(),
                         QStringLiteral("check")};
        for (int i = 1; i <= names; ++i)
            args << QStringLiteral("name%1").arg(i);
        args << QStringLiteral("--tld") << kTld << QStringLiteral("--recheck") << QStringLiteral("--json");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUINTOR_DNS_SERVER"), dns.hostPort());
        p.setProcessEnvironment(env);
        p.setProgram(qEnvironmentVariable("QUINTOR_BENCH_CLI", QStringLiteral(QUINTOR_CLI)));
        p.setArguments(args);
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start();
        const bool finished = p.waitForFinished(capMs);
        if (!finished) {
            // Interrupted, the command prints nothing more and keeps what it had.
            p.terminate();
            p.waitForFinished(30000);
        }
        const qint64 ms = t.elapsed();
        int failed = 0, reported = 0;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            ++reported;
            const QString status = QJsonDocument::fromJson(line).object().value(QStringLiteral("Status")).toString();
            if (status.startsWith(QStringLiteral("Lookup Failed")))
                ++failed;
        }
        state.SetIterationTime(double(ms) / 1000.0);
        state.counters["names"] = names;
        state.counters["seconds"] = double(ms) / 1000.0;
        state.counters["connections"] = server.connectionCount();
        state.counters["max_at_once"] = server.maxConcurrent();
        state.counters["reported"] = reported;
        state.counters["failed"] = failed;
        state.counters["within_cap"] = finished ? 1 : 0;
        server.stop();
    }
}

} // namespace

BENCHMARK(BM_CheckOnSilentServer)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
