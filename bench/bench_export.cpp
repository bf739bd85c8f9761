// Export of a large portfolio: a million rows of twenty filled columns written to a CSV file
// as the domain list shows them, streamed a block at a time. Reports MB/s of file written and
// the memory the export takes on top of the loaded table.

#include "data/domain_table.h"
#include "generated_data.h"
#include "lookup/domain_export.h"
#include "process_memory.h"
#include "temp_roots.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quintor;
using namespace quintor::benchdata;

namespace {

CDomainManagerData &portfolio()
{
    static CDomainManagerData t = [] {
        CDomainManagerData table;
        fillPortfolio(table, rowCount());
        return table;
    }();
    return t;
}

// "#" and every generated column, as a custom view showing them all would.
QStringList allColumns()
{
    QStringList names{QStringLiteral("#")};
    for (const Column &c : columns())
        names << c.name;
    return names;
}

void exportTo(benchmark::State &state, ExportFormat format, const QStringList &columns)
{
    CDomainManagerData &t = portfolio();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.out"));
    const ExportRequest request{columns, AllDisplayPositions(t), {}, ExportText::ExportProgress};
    qint64 bytes = 0;
    double extraMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        const qint64 before = trimmedRssKb();
        resetPeak();
        state.ResumeTiming();
        const ExportResult result = ExportToFile(path, format, t, request);
        state.PauseTiming();
        extraMb = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
        if (!result.ok || result.rows != t.GetSize())
            state.SkipWithError("the export failed");
        bytes = QFileInfo(path).size();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB_per_s"] = benchmark::Counter(
        static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rows"] = t.GetSize();
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_extra_MB"] = extraMb;
}

void BM_ExportCsvAllColumns(benchmark::State &state)
{
    exportTo(state, ExportFormat::Csv, allColumns());
}

void BM_ExportCsvDefaultColumns(benchmark::State &state)
{
    exportTo(state, ExportFormat::Csv, ColumnNamesOfSpec(kDefaultExportColumns));
}

void BM_ExportNamesText(benchmark::State &state)
{
    exportTo(state, ExportFormat::Names, {Col::Domain});
}

} // namespace

BENCHMARK(BM_ExportCsvAllColumns)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportCsvDefaultColumns)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportNamesText)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Registrar aliases are read from a settings root of the run's own, never the user's.
    test::TempRoots roots;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
