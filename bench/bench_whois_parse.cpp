// Reading whois answers as a finished lookup does: availability, registrar, the three dates,
// name servers, referral and the cleaned text, with each answer's own server settings.

#include "platform/ole_date.h"
#include "platform/settings_tree.h"
#include "whois/whois_date.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace quintor;

namespace {

// One saved whois answer, together with the server it is parsed as.
struct Answer
{
    QString name;
    QString server;
    QString text;
    qint64 bytes = 0; // as received, UTF-8
};

// Everything fullParse fills; a benchmark reuses one instance, so each parse overwrites the last
// one's values.
struct Parsed
{
    QString status;
    QString address;
    QString registrar;
    OleDateTime expiry;
    OleDateTime created;
    OleDateTime updated;
    QStringList nameServers;
    QString referral;
    QString cleaned;
};

// Filled in main before any benchmark is registered; the per-layout benchmarks hold pointers to
// its elements, so it must not grow after registration, because a push_back could move them.
std::vector<Answer> g_answers;

bool loadAnswer(const char *file, const QString &server)
{
    QFile f(QStringLiteral(QUINTOR_BENCH_DATA_DIR "/whois/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // bytes is the UTF-8 file size, used for MB/s; text may hold fewer characters than that.
    g_answers.push_back({QLatin1String(file), server, QString::fromUtf8(bytes), bytes.size()});
    return true;
}

bool loadAnswers()
{
    struct Layout
    {
        const char *file;
        const char *tld;
    };
    // The registrar answer is read with the server the registry answer refers to.
    const Layout layouts[] = {{"com_registry.txt", "com"},
                              {"uk_registry.txt", "uk"},
                              {"de_registry.txt", "de"},
                              {"jp_registry.txt", "jp"},
                              {"au_registry.txt", "au"}};
    // Each registry answer is paired with its TLD's default server; the first one that cannot be
    // read stops the load.
    for (const Layout &l : layouts) {
        if (!loadAnswer(l.file, DefaultServerForTld(QLatin1String(l.tld))))
            return false;
    }
    // front() is com_registry.txt, the first layout; its referral names the server for the
    // registrar answer, which is therefore loaded last.
    const QString registrarServer = ExtractReferralServer(g_answers.front().text, g_answers.front().server);
    if (registrarServer.isEmpty()) {
        std::fprintf(stderr, "the com registry answer names no registrar server\n");
        return false;
    }
    return loadAnswer("icann_registrar.txt", registrarServer);
}

void fullParse(const Answer &a, Parsed &out)
{
    // DecideAvailability returns the status and also fills out.address.
    out.status = DecideAvailability(a.text, a.server, out.address);
    out.registrar = ExtractField(a.text, a.server, WhoisValue::RegistrarToken, BuiltInList::Registrar);
    // The date format is fetched once per answer and passed to all three date extractions.
    QString format = GetDateFormat(a.server);
    ExtractWhoisDate(a.text, a.server, WhoisValue::ExpiryDateToken, BuiltInList::Expiry, out.expiry,
                   format);
    ExtractWhoisDate(a.text, a.server, WhoisValue::CreatedDateToken, BuiltInList::Created, out.created,
                   format);
    ExtractWhoisDate(a.text, a.server, WhoisValue::UpdatedDateToken, BuiltInList::Updated, out.updated,
                   format);
    ExtractNameServers(a.text, a.server, out.nameServers);
    out.referral = ExtractReferralServer(a.text, a.server);
    out.cleaned = CleanupWhoisText(a.text, a.server);
}

void setRates(benchmark::State &state, qint64 answers, qint64 bytes)
{
    // Totals over the whole run; kIsRate divides by elapsed seconds, so six answers per iteration,
    // 1,000 iterations in 0.5 s, give 12,000 answers_per_s.
    state.counters["answers_per_s"] = benchmark::Counter(static_cast<double>(answers), benchmark::Counter::kIsRate);
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}

// Every layout in turn, as a lookup queue with mixed TLDs sees them.
void BM_FullParseMixed(benchmark::State &state)
{
    Parsed parsed;
    qint64 answers = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const Answer &a : g_answers) {
            fullParse(a, parsed);
            benchmark::DoNotOptimize(parsed);
            bytes += a.bytes;
        }
        // Counted per iteration rather than per answer: the number of answers in the set, six when
        // all loaded.
        answers += static_cast<qint64>(g_answers.size());
    }
    setRates(state, answers, bytes);
}

// a points into g_answers and is bound at registration.
void BM_FullParseLayout(benchmark::State &state, const Answer *a)
{
    Parsed parsed;
    qint64 answers = 0;
    for (auto _ : state) {
        fullParse(*a, parsed);
        benchmark::DoNotOptimize(parsed);
        ++answers;
    }
    setRates(state, answers, answers * a->bytes);
}

// A hostile answer: several MiB with a labelled name server on every line.
void BM_HostileNameServers(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    QString text = QStringLiteral("Domain Name: LANTERNFISH.TEST\r\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("Name Server: ns%1.hostile-hosting.example\r\n").arg(i);
    // The input size is measured once, in UTF-8, outside the timed loop.
    const qint64 bytes = text.toUtf8().size();
    // Parsed with the com default server's settings.
    const QString server = DefaultServerForTld(QStringLiteral("com"));
    QStringList list;
    qint64 answers = 0;
    for (auto _ : state) {
        ExtractNameServers(text, server, list);
        benchmark::DoNotOptimize(list);
        ++answers;
    }
    // Taken after the last run: how many names the extraction kept.
    state.counters["name_servers"] = static_cast<double>(list.size());
    setRates(state, answers, answers * bytes);
}

} // namespace

int main(int argc, char **argv)
{
    // Lazy defaults write the settings tree, so it lives in a throw-away root.
    QTemporaryDir root;
    // Exits before any settings are touched if no temporary directory can be made.
    if (!root.isValid())
        return 1;
    // Set before loadAnswers, whose server look-ups are the first use of settings.
    setConfigRoot(root.path());
    if (!loadAnswers())
        return 1;
    // The first read of each server fills its defaults; keep that out of the figures.
    Parsed warm;
    for (const Answer &a : g_answers)
        fullParse(a, warm);

    // Registered at run time because one benchmark is made per loaded answer, named after its
    // file, for example BM_FullParse/com_registry.txt.
    benchmark::RegisterBenchmark("BM_FullParseMixed", BM_FullParseMixed);
    for (const Answer &a : g_answers)
        benchmark::RegisterBenchmark(("BM_FullParse/" + a.name.toStdString()).c_str(), BM_FullParseLayout, &a);
    benchmark::RegisterBenchmark("BM_HostileNameServers", BM_HostileNameServers)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    // Any argument Initialize did not take ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setConfigRoot(QString());
    return 0;
}
