// Reading RDAP domain objects as a finished lookup (and `parse`) does: a registry-sized answer,
// and hostile ones listing a great many name servers, each name twice in another letter case,
// which the reader keeps once each. The figure to watch: 100,000 name servers read well under a
// second (the de-duplication is linear).

#include "whois/rdap_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace quintor;

namespace {

QJsonObject nameServer(const QString &name)
{
    return QJsonObject{{QStringLiteral("objectClassName"), QStringLiteral("nameserver")},
                       {QStringLiteral("ldhName"), name}};
}

// A domain object with count name server entries: count / 2 names, each listed twice.
QByteArray domainObject(int count)
{
    QJsonArray servers;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("ns%1.hostile-hosting.example").arg(i / 2);
        servers.append(nameServer(i % 2 ? name.toUpper() : name));
    }
    const QJsonObject registrar{
        {QStringLiteral("objectClassName"), QStringLiteral("entity")},
        {QStringLiteral("roles"), QJsonArray{QStringLiteral("registrar")}},
        {QStringLiteral("vcardArray"),
         QJsonArray{QStringLiteral("vcard"),
                    QJsonArray{QJsonArray{QStringLiteral("fn"), QJsonObject{}, QStringLiteral("text"),
                                          QStringLiteral("Lantern Registrar, LLC")}}}}};
    const QJsonObject domain{
        {QStringLiteral("objectClassName"), QStringLiteral("domain")},
        {QStringLiteral("ldhName"), QStringLiteral("LANTERNFISH.TEST")},
        {QStringLiteral("status"), QJsonArray{QStringLiteral("active")}},
        {QStringLiteral("entities"), QJsonArray{registrar}},
        {QStringLiteral("events"),
         QJsonArray{QJsonObject{{QStringLiteral("eventAction"), QStringLiteral("expiration")},
                                {QStringLiteral("eventDate"), QStringLiteral("2031-03-14T10:00:00Z")}}}},
        {QStringLiteral("nameservers"), servers}};
    return QJsonDocument(domain).toJson(QJsonDocument::Compact);
}

void BM_RdapNameServers(benchmark::State &state)
{
    const QByteArray json = domainObject(static_cast<int>(state.range(0)));
    const QString asked = QStringLiteral("lanternfish.test");
    WhoisRecord record;
    qint64 answers = 0;
    for (auto _ : state) {
        record = WhoisRecord();
        if (!ReadSavedRdapAnswer(json, record, asked) || record.outcome != WhoisRecord::Outcome::Answered) {
            state.SkipWithError("the domain object was not read");
            return;
        }
        benchmark::DoNotOptimize(record);
        ++answers;
    }
    state.counters["name_servers"] = static_cast<double>(record.nameServers.size());
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(answers * json.size()) / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_RdapNameServers)->Arg(4)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
