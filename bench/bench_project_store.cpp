// Load and save of a large portfolio: domaindata.bin at a million rows of twenty filled
// columns, the memory the loaded table takes, the indexed operations, and as a reference
// the same rows loaded from an SQLite table.

#include "data/archive.h"
#include "data/domain_table.h"
#include "generated_data.h"
#include "platform/settings_tree.h"
#include "process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <memory>
#include <string>

using namespace quintor;
using namespace quintor::benchdata;

namespace {

struct Fixture
{
    // Owns the temporary directory for the whole process; every file the benchmarks write there
    // (domaindata.bin, saved.bin, reference.sqlite) lives and goes with it.
    QTemporaryDir dir;
    QString path;
    // Size of domaindata.bin as committed, the one byte count behind every MB_per_s, file_MB and
    // peak_per_file figure here.
    qint64 fileBytes = 0;
    int rows = 0;
};

Fixture &fixture()
{
    // A function-local static, so the portfolio is generated and saved once per process, on the
    // first call; each benchmark calls this before its timed loop, so that cost never lands in a
    // timing.
    static Fixture f = [] {
        Fixture fx;
        fx.rows = rowCount();
        fx.path = fx.dir.path() + QStringLiteral("/domaindata.bin");
        CDomainManagerData t;
        fillPortfolio(t, fx.rows);
        // QSaveFile writes to a temporary file and puts it at fx.path only on commit, so the path
        // never holds a half-written portfolio.
        QSaveFile out(fx.path);
        out.open(QIODevice::WriteOnly);
        ArchiveWriter w(&out);
        t.Store(w);
        w.flush();
        out.commit();
        // Read back after commit, from the finished file at its final path.
        fx.fileBytes = QFileInfo(fx.path).size();
        return fx;
    }();
    return f;
}

// Loads the fixture file once, untimed, then times a whole Store of the loaded table through
// QSaveFile, commit included, on each iteration.
void BM_SaveDomainData(benchmark::State &state)
{
    Fixture &fx = fixture();
    CDomainManagerData t;
    {
        QFile in(fx.path);
        in.open(QIODevice::ReadOnly);
        ArchiveReader r(&in);
        QStringList errors;
        t.Load(r, errors);
    }
    // A separate output name, so the saves never replace the fixture that the other benchmarks
    // load.
    const QString out = fx.dir.path() + QStringLiteral("/saved.bin");
    for (auto _ : state) {
        QSaveFile f(out);
        f.open(QIODevice::WriteOnly);
        ArchiveWriter w(&f);
        t.Store(w);
        w.flush();
        f.commit();
    }
    // Each save counts as fx.fileBytes, the size of the file the table was loaded from.
    state.SetBytesProcessed(state.iterations() * fx.fileBytes);
    // kIsRate divides the total by elapsed seconds: a 400 MB file saved twice in 1.6 s reports
    // 500.
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(fx.fileBytes) / 1e6 * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(fx.fileBytes) / 1e6;
    QFile::remove(out);
}

// Times a full load into a fresh table and records the resident memory that load adds over the
// file size.
void BM_LoadDomainData(benchmark::State &state)
{
    Fixture &fx = fixture();
    double ratio = 0;
    double loadedMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // With timing paused, heap freed by earlier loads goes back to the system first, so the
        // baseline RSS does not count it and the peak after the load covers this load only.
        malloc_trim(0);
        const qint64 before = statusKb("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        {
            // Held through unique_ptr so the table can be destroyed at a point of our choosing,
            // with timing paused, keeping its teardown out of the load time.
            auto t = std::make_unique<CDomainManagerData>();
            QFile in(fx.path);
            in.open(QIODevice::ReadOnly);
            ArchiveReader r(&in);
            QStringList errors;
            t->Load(r, errors);
            benchmark::DoNotOptimize(t->GetSize());
            state.PauseTiming();
            // Both figures are in KiB. With before 100,000, peak 1,124,000 and a 512,000,000-byte
            // file, loadedMb is 1,000 and ratio is 1,048,576,000 / 512,000,000 ≈ 2.05. Each
            // iteration overwrites them, so the last one is reported.
            const qint64 peak = statusKb("VmHWM:");
            loadedMb = static_cast<double>(peak - before) / 1024.0;
            ratio = (peak - before) * 1024.0 / static_cast<double>(fx.fileBytes);
            t.reset();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * fx.fileBytes);
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(fx.fileBytes) / 1e6 * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["rows"] = fx.rows;
    state.counters["file_MB"] = static_cast<double>(fx.fileBytes) / 1e6;
    state.counters["peak_MB"] = loadedMb;
    state.counters["peak_per_file"] = ratio;
}

// One table loaded from the fixture and kept for the process: the read-only base for lookups and
// the source each add or delete iteration copies, so all of them start from the same rows.
CDomainManagerData &loadedTable()
{
    static CDomainManagerData t = [] {
        CDomainManagerData table;
        QFile in(fixture().path);
        in.open(QIODevice::ReadOnly);
        ArchiveReader r(&in);
        QStringList errors;
        table.Load(r, errors);
        return table;
    }();
    return t;
}

// Serials run 1 to n, so 1 + bounded(n), which is 1 to n, should hit a row each time; found counts
// the hits, and the fixed seed gives the same sequence every run.
void BM_FindRowBySid(benchmark::State &state)
{
    CDomainManagerData &t = loadedTable();
    QRandomGenerator rng(7);
    qint64 found = 0;
    for (auto _ : state)
        found += t.FindRowBySid(1 + rng.bounded(static_cast<quint32>(t.GetSize()))) >= 0;
    state.counters["lookups_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(found);
}

// Each iteration copies the loaded table untimed, then times 20,000 adds inside one
// BeginAddDomains / EndAddDomains pair: 10,000 new names and 10,000 existing ones in upper case.
void BM_AddDomainBatch10k(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is taken with timing paused, so only the adds are measured.
        auto t = std::make_unique<CDomainManagerData>(loadedTable());
        state.ResumeTiming();
        t->BeginAddDomains();
        int added = 0;
        for (int i = 0; i < 10000; ++i)
            added += t->AddDomain(QStringLiteral("fresh-candidate-%1.com").arg(i)) ? 1 : 0;
        // These are taken already (in another letter case): refused through the index.
        for (int i = 0; i < 10000; ++i)
            added += t->AddDomain(domainName(i * 7).toUpper()) ? 1 : 0;
        t->EndAddDomains();
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        // Destroying the copy is kept out of the timing as well.
        t.reset();
        state.ResumeTiming();
    }
}

// Deletes count names spread over the table (stride apart) from a fresh copy each time:
// 1000 names or more take the sorted walk, fewer the look-up per name.
void deleteDomains(benchmark::State &state, int count, int stride)
{
    // Built once, before timing. The modulo keeps each index inside the table; at a million rows
    // neither call below wraps, but with fewer rows wrapped indexes can repeat names.
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << domainName(i * stride % loadedTable().GetSize());
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy each iteration, since DeleteDomains changes the table it runs on.
        auto t = std::make_unique<CDomainManagerData>(loadedTable());
        state.ResumeTiming();
        benchmark::DoNotOptimize(t->DeleteDomains(names));
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}

void BM_DeleteDomains10k(benchmark::State &state)
{
    // 10,000 names 97 rows apart, indexes 0 to 969,903.
    deleteDomains(state, 10000, 97);
}

void BM_DeleteDomains500(benchmark::State &state)
{
    // 500 names 1999 rows apart, indexes 0 to 997,501.
    deleteDomains(state, 500, 1999);
}

// The same rows from an SQLite table, read into memory row by row: a reference figure.
void BM_SqliteLoadReference(benchmark::State &state)
{
    Fixture &fx = fixture();
    // The database is built only when the file is missing, outside the timed loop; since the
    // directory is new for each process, the first run of this benchmark builds it.
    const std::string db = QString(fx.dir.path() + QStringLiteral("/reference.sqlite")).toStdString();
    if (!QFile::exists(QString::fromStdString(db))) {
        const CDomainManagerData &t = loadedTable();
        sqlite3 *h = nullptr;
        sqlite3_open(db.c_str(), &h);
        // One untyped column per entry of columns(): twenty give CREATE TABLE
        // domains(c0,c1,…,c19).
        std::string create = "CREATE TABLE domains(";
        for (size_t c = 0; c < columns().size(); ++c)
            create += (c ? ",c" : "c") + std::to_string(c);
        create += ")";
        sqlite3_exec(h, create.c_str(), nullptr, nullptr, nullptr);
        // One transaction around all the inserts, so the rows are committed together rather than
        // one by one.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        // One ? per column; SQLite numbers parameters from 1, hence c + 1 when binding.
        std::string insert = "INSERT INTO domains VALUES(";
        for (size_t c = 0; c < columns().size(); ++c)
            insert += c ? ",?" : "?";
        insert += ")";
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, insert.c_str(), -1, &st, nullptr);
        for (int r = 0; r < t.GetSize(); ++r) {
            const CGenericDataRow &row = t.row(r);
            for (int c = 0; c < row.GetSize(); ++c) {
                const quint16 k = row.kindAt(c);
                if (k == CGenericData::VT_BSTR) {
                    const QStringView s = row.textAt(c);
                    // Text is bound as UTF-16 with its length in bytes, two per code unit;
                    // SQLITE_TRANSIENT makes SQLite copy it before the call returns, so the view
                    // may go away afterwards.
                    sqlite3_bind_text16(st, c + 1, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
                } else if (k == CGenericData::VT_DATE) {
                    sqlite3_bind_double(st, c + 1, row.GetCell(c).toDouble());
                } else {
                    // Every kind other than text and date, the byte column included, is bound as
                    // an int.
                    sqlite3_bind_int(st, c + 1, row.GetCell(c).toLong());
                }
            }
            sqlite3_step(st);
            // Reset makes the prepared statement ready for the next row's bindings.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    // Timed part: headings are added with 0 as the second argument, then rows are read back in
    // stored order.
    for (auto _ : state) {
        CDomainManagerData t;
        for (const Column &c : columns())
            t.AddHeading(c.name, 0);
        sqlite3 *h = nullptr;
        sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "SELECT * FROM domains", -1, &st, nullptr);
        CGenericDataRow::Builder b;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                // The stored type picks the cell: TEXT becomes text, FLOAT a date, anything else a
                // long, so the byte column comes back as longs.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_TEXT: {
                    // The pointer is taken before the byte count, so the count is for this UTF-16
                    // text; halving it gives code units.
                    const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(st, c));
                    b.addText(QStringView(p, sqlite3_column_bytes16(st, c) / 2));
                    break;
                }
                case SQLITE_FLOAT:
                    b.add(CGenericData::fromDate(sqlite3_column_double(st, c)));
                    break;
                default:
                    b.add(CGenericData::fromLong(sqlite3_column_int(st, c)));
                }
            }
            // take() hands the finished row to the new row slot, and the builder is used again for
            // the next one.
            t.AddRow() = b.take();
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        benchmark::DoNotOptimize(t.GetSize());
    }
    state.counters["rows"] = fx.rows;
}

} // namespace

// Benchmarks run in registration order, so the fixture is first built in BM_SaveDomainData's
// setup; fixed iteration counts keep the million-row runs to one or two passes.
BENCHMARK(BM_SaveDomainData)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadDomainData)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteLoadReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindRowBySid);
BENCHMARK(BM_AddDomainBatch10k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeleteDomains10k)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeleteDomains500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
