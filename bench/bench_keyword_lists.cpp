// The keyword list toolkit on a list of a million entries: each main command as the
// document runs it (the change, the progress display, the undo state), and the list's file
// written and read.

#include "data/archive.h"
#include "data/document.h"
#include "data/keyword_lists.h"
#include "generated_data.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace quintor;

namespace {

// One to four words from a vocabulary of 20,000, some capitalised, some with digits or
// doubled spaces; about one entry in ten repeats an earlier one in another letter case.
const QStringList &keywords()
{
    // Built once on first use and shared by every benchmark in the file; the fixed seed gives the
    // same list each run.
    static const QStringList list = [] {
        QRandomGenerator rng(20261214);
        QStringList vocabulary;
        for (int i = 0; i < 20'000; ++i) {
            QString w;
            const int len = 3 + static_cast<int>(rng.bounded(8));
            for (int k = 0; k < len; ++k)
                w += QChar(u'a' + static_cast<char16_t>(rng.bounded(26)));
            // Every seventh word gets i % 100 appended: word 7 becomes w + "7", word 700 gets "0".
            if (i % 7 == 0)
                w += QString::number(i % 100);
            vocabulary << w;
        }
        QStringList out;
        const int n = benchdata::rowCount();
        out.reserve(n);
        for (int i = 0; i < n; ++i) {
            // i > 0 keeps bounded(i) from getting an empty range; the copy is taken from out,
            // which at this point holds exactly i entries, and may itself be an earlier copy.
            if (i > 0 && rng.bounded(10) == 0) {
                out << out.at(static_cast<int>(rng.bounded(i))).toUpper();
                continue;
            }
            QString e;
            const int words = 1 + static_cast<int>(rng.bounded(4));
            for (int k = 0; k < words; ++k) {
                if (k > 0)
                    e += rng.bounded(20) == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
                QString w = vocabulary.at(static_cast<int>(rng.bounded(vocabulary.size())));
                // One word in five gets a capital first letter.
                if (rng.bounded(5) == 0)
                    w[0] = w.at(0).toUpper();
                e += w;
            }
            out << e;
        }
        return out;
    }();
    return list;
}

// Runs change on list A of a document that holds the generated list, as the window does.
void measure(benchmark::State &state, const QString &title,
             const std::function<void(QStringList &, const KeywordProgress &)> &change)
{
    // Fetched before the loop, so building the list is never timed.
    const QStringList &source = keywords();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CVelmarDoc>();
        // Untimed set-up: a new document per iteration, so every timed change starts from the same
        // unsorted, unchanged list.
        doc->ChangeKeywordList(0, [&](QStringList &l) { l = source; });
        state.ResumeTiming();
        // The timed part is this one ChangeKeywordList call, with the progress display built
        // inside it, so whatever the document does around a change is included.
        doc->ChangeKeywordList(0, [&](QStringList &l) { change(l, KeywordProgressDisplay(title, l.size())); });
        benchmark::DoNotOptimize(doc->keywordLists().list(0).size());
        state.PauseTiming();
        // Freeing the document and its million entries is kept out of the timing.
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(source.size());
    // Entries times iterations over the measured time: 1,000,000 entries × 3 iterations in 1.5 s
    // gives 2,000,000 entries per second.
    state.counters["entries_per_s"] = benchmark::Counter(
        static_cast<double>(source.size()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SortAlphabetically(benchmark::State &state)
{
    measure(state, KeywordText::ConvertingList,
            [](QStringList &l, const KeywordProgress &) { SortKeywords(l, KeywordSort::Alphabetical, false); });
}

void BM_SortByWordCount(benchmark::State &state)
{
    measure(state, KeywordText::ConvertingList,
            [](QStringList &l, const KeywordProgress &) { SortKeywords(l, KeywordSort::WordCount, true); });
}

void BM_RemoveDuplicates(benchmark::State &state)
{
    measure(state, KeywordText::TrimmingEntries,
            [](QStringList &l, const KeywordProgress &p) { RemoveDuplicateKeywords(l, p); });
}

void BM_FindAndReplace(benchmark::State &state)
{
    measure(state, KeywordText::SearchReplace, [](QStringList &l, const KeywordProgress &p) {
        // Every vocabulary word is lowercase letters, so most entries hold at least one match.
        FindAndReplace(l, QStringLiteral("a"), QStringLiteral("4"), p);
    });
}

void BM_CleanCharactersAnywhere(benchmark::State &state)
{
    // Read once, before measure, and captured by reference for each iteration.
    const QString digits = KeywordCharPresets().at(1).characters;
    measure(state, KeywordText::RemovingCharacters, [&](QStringList &l, const KeywordProgress &p) {
        RemoveCharacters(l, digits, KeywordPosition::Anywhere, p);
    });
}

void BM_CleanCharactersInMiddle(benchmark::State &state)
{
    // The preset at index 3 with a space added to its set.
    const QString special = KeywordCharPresets().at(3).characters + QLatin1Char(' ');
    measure(state, KeywordText::RemovingCharacters, [&](QStringList &l, const KeywordProgress &p) {
        RemoveCharacters(l, special, KeywordPosition::Middle, p);
    });
}

void BM_DeleteByWordCount(benchmark::State &state)
{
    measure(state, KeywordText::RemovingEntries,
            [](QStringList &l, const KeywordProgress &p) { DeleteByWordCount(l, WordCountCompare::LessThan, 3, p); });
}

void BM_SaveAndLoadListFile(benchmark::State &state)
{
    CVelmarDoc doc;
    for (int i = 0; i < kKeywordListCount; ++i)
        doc.ChangeKeywordList(i, [](QStringList &l) { l = keywords(); });
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        {
            QBuffer out(&data);
            out.open(QIODevice::WriteOnly);
            ArchiveWriter w(&out);
            doc.keywordLists().Store(w);
            w.flush();
        }
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        ArchiveReader r(&in);
        CKeywordLists back;
        QString error;
        // The error text and Load's result are not checked; reading a list's size afterwards keeps
        // the load from being optimised away.
        back.Load(r, &error);
        benchmark::DoNotOptimize(back.list(4).size());
        // The same in every iteration; reported in decimal megabytes.
        bytes = data.size();
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

} // namespace

// A fixed three iterations, since each one handles a million entries.
BENCHMARK(BM_SortAlphabetically)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByWordCount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindAndReplace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CleanCharactersAnywhere)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CleanCharactersInMiddle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteByWordCount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveAndLoadListFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
