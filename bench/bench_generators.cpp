// The name generators at full speed: misspellings of a day's keyword list, a six-wildcard
// template streamed to nowhere and to a real file (and how soon an abort stops it), and three
// lists of a thousand words combined. If the Debian package dnstwist is installed, its rate
// for comparable misspellings is measured in the same run.

#include "names/generators.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace quintor;

namespace {

// 2,000 keywords of 8 to 12 letters and digits; the same seed gives the same list every run.
const QStringList &keywords()
{
    // Built on the first call and kept for the whole run, so the generation cost lands before the
    // first timed loop that uses it.
    static const QStringList list = [] {
        QRandomGenerator rng(20261214);
        QStringList out;
        // Letters appear twice in this table, so each letter is drawn 2 times in 62 and each digit
        // 1 time in 62; sizeof counts the terminating NUL, hence the minus one (63 - 1 = 62).
        const char alphabet[] = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0123456789";
        for (int i = 0; i < 2000; ++i) {
            QString w;
            // bounded(5) yields 0 to 4, giving lengths 8 to 12.
            const int length = 8 + static_cast<int>(rng.bounded(5));
            for (int k = 0; k < length; ++k)
                w += QLatin1Char(alphabet[rng.bounded(static_cast<int>(sizeof alphabet - 1))]);
            out << w;
        }
        return out;
    }();
    return list;
}

void setRates(benchmark::State &state, double names, double bytes, const char *unit)
{
    // The totals passed in are summed over all iterations; as rate counters the library divides
    // them by the run's measured time. Bytes are divided by 1e6, so the figure is in decimal
    // megabytes.
    state.counters[unit] = benchmark::Counter(names, benchmark::Counter::kIsRate);
    state.counters["MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

// Counts what it is given and drops it, after at most limit bytes.
struct NullSink
{
    // The maximum value means no limit unless a caller sets one, as the template and combination
    // runs do.
    qint64 limit = std::numeric_limits<qint64>::max();
    qint64 bytes = 0;
    BlockSink sink()
    {
        // The lambda holds this, so the sink must not be used after its NullSink is gone. It
        // returns false from the block that brings the count to limit or past it, and that whole
        // block is still counted.
        return [this](const char *d, qsizetype n) {
            // Keeps the block pointer observable so the compiler cannot drop the work that
            // produced it.
            benchmark::DoNotOptimize(d);
            bytes += n;
            return bytes < limit;
        };
    }
};

void BM_MisspellingsAllKinds(benchmark::State &state)
{
    const QStringList &words = keywords();
    double variants = 0;
    double bytes = 0;
    for (auto _ : state) {
        // A fresh sink each iteration restarts the byte count at zero.
        NullSink null;
        const StreamResult r = Misspell(words, TypoAll, null.sink());
        variants += static_cast<double>(r.names);
        bytes += static_cast<double>(null.bytes);
    }
    // Average number of names one pass over the 2,000 keywords yields.
    state.counters["variants_per_run"] = variants / static_cast<double>(state.iterations());
    setRates(state, variants, bytes, "variants_per_s");
}

// The list form the keyword list view uses: one QString per variant.
void BM_MisspellingsAsList(benchmark::State &state)
{
    const QStringList &words = keywords();
    double variants = 0;
    for (auto _ : state) {
        // Rebuilt every iteration, so the growth and allocation of one QString per variant are
        // part of the timed cost.
        QStringList out;
        for (const QString &w : words)
            MisspellWord(out, w, TypoAll);
        variants += static_cast<double>(out.size());
        benchmark::DoNotOptimize(out);
    }
    state.counters["variants_per_s"] = benchmark::Counter(variants, benchmark::Counter::kIsRate);
}

// 512 MiB (512 × 1,048,576 = 536,870,912 bytes), the output cap of the template and combination
// runs.
constexpr qint64 kTemplateBytes = qint64(512) << 20;

void BM_TemplateToNull(benchmark::State &state)
{
    double words = 0;
    double bytes = 0;
    for (auto _ : state) {
        NullSink null{kTemplateBytes};
        const StreamResult r = ExpandTemplate(QStringLiteral("??????"), null.sink());
        words += static_cast<double>(r.names);
        bytes += static_cast<double>(null.bytes);
    }
    setRates(state, words, bytes, "words_per_s");
}

void BM_TemplateToFile(benchmark::State &state)
{
    // Created under the working directory rather than the system temporary location, so the file
    // lands on the disk the run was started from; the directory and file go when the benchmark
    // returns.
    QTemporaryDir dir(QStringLiteral("./bench-generators-XXXXXX"));
    const QByteArray path = dir.filePath(QStringLiteral("words.txt")).toLocal8Bit();
    double words = 0;
    double bytes = 0;
    for (auto _ : state) {
        // O_TRUNC empties the file each iteration, so every run writes from zero.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) {
            state.SkipWithError("cannot create the output file");
            return;
        }
        qint64 written = 0;
        const StreamResult r = ExpandTemplate(QStringLiteral("??????"), BlockSink([&](const char *d, qsizetype n) {
                                                  // write may take only part of a block; the loop
                                                  // advances and retries until the block is done, and
                                                  // a zero or negative return gives up with false.
                                                  while (n > 0) {
                                                      const ssize_t k = ::write(fd, d, static_cast<size_t>(n));
                                                      if (k <= 0)
                                                          return false;
                                                      d += k;
                                                      n -= k;
                                                      written += k;
                                                  }
                                                  // Returns false once about 512 MiB are written,
                                                  // capping the file as the null sink caps its count.
                                                  return written < kTemplateBytes;
                                              }));
        ::fsync(fd);
        ::close(fd);
        words += static_cast<double>(r.names);
        bytes += static_cast<double>(written);
    }
    setRates(state, words, bytes, "words_per_s");
}

// From the abort flag being set to the generator having returned, on a worker thread.
void BM_TemplateAbortLatency(benchmark::State &state)
{
    // Arg 1 streams blocks through a BlockSink, Arg 0 hands each name to a NameCallback.
    const bool blocks = state.range(0) != 0;
    double worst = 0;
    double total = 0;
    for (auto _ : state) {
        // Fresh for every iteration and shared with the worker thread, hence atomic.
        std::atomic<bool> abort{false};
        std::atomic<qint64> seen{0};
        std::atomic<qint64> returnedAt{0};
        QElapsedTimer clock;
        clock.start();
        std::thread worker([&] {
            const GeneratorControl control{&abort, nullptr};
            if (blocks)
                ExpandTemplate(QStringLiteral("????????????"), BlockSink([&](const char *, qsizetype n) {
                                   seen += n;
                                   return true;
                               }),
                               control);
            else
                ExpandTemplate(QStringLiteral("????????????"), NameCallback([&](QStringView w) {
                                   seen += w.size();
                                   return true;
                               }),
                               control);
            // Taken from the same clock as setAt, so the two can be subtracted directly.
            returnedAt = clock.nsecsElapsed();
        });
        // Spins until 64 MiB have passed through the sink, so the abort lands while the generator
        // is in full flow rather than at its start.
        while (seen.load() < (qint64(64) << 20))
            std::this_thread::yield();
        const qint64 setAt = clock.nsecsElapsed();
        abort = true;
        worker.join();
        // Nanoseconds to microseconds: set at 2,000,000 ns and returned at 2,150,000 ns gives 150
        // µs. The join above makes returnedAt final before it is read.
        const double us = static_cast<double>(returnedAt.load() - setAt) / 1000.0;
        worst = std::max(worst, us);
        total += us;
    }
    state.counters["abort_us_mean"] = total / static_cast<double>(state.iterations());
    state.counters["abort_us_worst"] = worst;
}

// The generator keeps running across the three lists, so left, middle and right differ; each word
// has 4 to 8 lowercase letters.
ComboLists thousandWordLists()
{
    ComboLists lists;
    QRandomGenerator rng(1214);
    for (QStringList *list : {&lists.left, &lists.middle, &lists.right}) {
        for (int i = 0; i < 1000; ++i) {
            QString w;
            const int length = 4 + static_cast<int>(rng.bounded(5));
            for (int k = 0; k < length; ++k)
                w += QLatin1Char(static_cast<char>('a' + rng.bounded(26)));
            *list << w;
        }
    }
    return lists;
}

void BM_CombinationsThreeThousand(benchmark::State &state)
{
    ComboLists lists = thousandWordLists();
    // Arg 0 or 1 from the registration turns hyphens off or on.
    lists.hyphens = state.range(0) != 0;
    double names = 0;
    double bytes = 0;
    for (auto _ : state) {
        NullSink null{kTemplateBytes};
        const StreamResult r = CombineKeywords(lists, null.sink());
        names += static_cast<double>(r.names);
        bytes += static_cast<double>(null.bytes);
    }
    setRates(state, names, bytes, "names_per_s");
}

// dnstwist's own rate for the same kinds of mistakes, when the package is there. It works on
// domain names, one run per name; the run is cut to 50 names to keep the benchmark short.
void compareWithDnstwist()
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("-s"), QStringLiteral("dnstwist")});
    // A failed dpkg -s, or no answer within 30 s, counts as not installed, and the comparison is
    // skipped.
    if (!dpkg.waitForFinished(30000) || dpkg.exitCode() != 0) {
        std::printf("dnstwist: not installed (Debian package dnstwist); its rate was not measured\n");
        return;
    }
    // Only the first 50 keywords, since each name costs a separate process.
    const QStringList words = keywords().mid(0, 50);
    qint64 variants = 0;
    QElapsedTimer clock;
    // The clock spans all 50 processes, start-up included, as the printed line says.
    clock.start();
    for (const QString &w : words) {
        QProcess p;
        // Only the typing-mistake fuzzers; list output makes no lookups.
        p.start(QStringLiteral("dnstwist"),
                {QStringLiteral("--format"), QStringLiteral("list"), QStringLiteral("--fuzzers"),
                 QStringLiteral("omission,transposition,repetition,replacement"), w + QStringLiteral(".com")});
        // One failed or hung run abandons the whole comparison, with no partial rate.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::printf("dnstwist: the run for %s failed; no rate\n", qPrintable(w));
            return;
        }
        // List output gives one variant per line, so lines are counted.
        variants += p.readAllStandardOutput().count('\n');
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("dnstwist: %lld variants of %lld names in %.2f s = %.0f variants/s (process start included)\n",
                static_cast<long long>(variants), static_cast<long long>(words.size()), seconds,
                static_cast<double>(variants) / seconds);
}

} // namespace

int main(int argc, char **argv)
{
    // Generation is one thread's work: its rates are per CPU second of that thread. Writing
    // a file and stopping on an abort are measured on the wall clock.
    benchmark::RegisterBenchmark("BM_MisspellingsAllKinds", BM_MisspellingsAllKinds)->Unit(benchmark::kMillisecond);
    // Unlike the file and abort benchmarks, these three keep the default CPU-time basis, the
    // per-thread rate the comment above describes.
    benchmark::RegisterBenchmark("BM_MisspellingsAsList", BM_MisspellingsAsList)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TemplateToNull", BM_TemplateToNull)->Unit(benchmark::kMillisecond);
    // Three iterations on the wall clock, since each writes up to 512 MiB to disk.
    benchmark::RegisterBenchmark("BM_TemplateToFile", BM_TemplateToFile)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    // Twenty aborts per sink kind give the mean and the worst; Arg(1) is registered first, so the
    // block sink runs first.
    benchmark::RegisterBenchmark("BM_TemplateAbortLatency", BM_TemplateAbortLatency)
        ->ArgName("blocks")
        ->Arg(1)
        ->Arg(0)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CombinationsThreeThousand", BM_CombinationsThreeThousand)
        ->ArgName("hyphens")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    // Any command-line flag the library did not consume ends the program with 1 before anything
    // runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the table is printed, so its one line follows the benchmark results.
    compareWithDnstwist();
    return 0;
}
