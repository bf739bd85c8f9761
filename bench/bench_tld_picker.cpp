// What every TLD costs the start of the program and the TLD check lists: the first
// CurrentTldTable() (the built-in table read from the resource), the first RDAP bootstrap
// (the built-in file written from the table and parsed), and the picker's model of every
// offered TLD with the saved marks; then the same steps again, warm, and the saves of OK.
//
// Figures of BM_FirstStart (milliseconds, one run in a fresh process; it must run first):
//   table_ms       the first CurrentTldTable()
//   rdap_ms        BundledRdapBootstrap() and its parse
//   model_ms       AllTldCheckStates() into a CTldCheckModel behind its filter
//   start_ms       the three together (the start-up figure, to stay under 300)
//   dialog_ms      an Add Domains dialog built and shown after that
// Warm figures are the usual per-iteration times.

#include "names/domain_input.h"
#include "net/rdap_bootstrap.h"
#include "net/tld_table.h"
#include "platform/settings_tree.h"
#include "ui/add_domains_dlg.h"
#include "ui/tld_picker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quintor;

namespace {

double msSince(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void BM_FirstStart(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::shared_ptr<const TldTable> table = CurrentTldTable();
        const double tableMs = msSince(clock);

        clock.restart();
        RdapBootstrap bootstrap;
        QString error;
        if (!bootstrap.parse(BundledRdapBootstrap(), error)) {
            state.SkipWithError("the built-in RDAP bootstrap does not parse");
            return;
        }
        const double rdapMs = msSince(clock);

        clock.restart();
        CTldCheckModel model;
        CTldFilterModel shown;
        shown.setSourceModel(&model);
        model.setStates(AllTldCheckStates());
        benchmark::DoNotOptimize(shown.rowCount());
        const double modelMs = msSince(clock);

        clock.restart();
        {
            CAddDomainsDlg dlg;
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg)) {
                state.SkipWithError("the dialog was never shown");
                return;
            }
        }
        const double dialogMs = msSince(clock);

        state.counters["tlds"] = table->size();
        state.counters["rdap_tlds"] = bootstrap.size();
        state.counters["rows"] = model.rowCount();
        state.counters["table_ms"] = tableMs;
        state.counters["rdap_ms"] = rdapMs;
        state.counters["model_ms"] = modelMs;
        state.counters["start_ms"] = tableMs + rdapMs + modelMs;
        state.counters["dialog_ms"] = dialogMs;
    }
}

void BM_ParseTldTable(benchmark::State &state)
{
    QFile file(QStringLiteral(":/data/tlds.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the built-in TLD table cannot be read");
        return;
    }
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        TldTable table;
        QString error;
        benchmark::DoNotOptimize(table.parseTable(bytes, error));
    }
}

void BM_ParseRdapBootstrap(benchmark::State &state)
{
    const QByteArray &bytes = BundledRdapBootstrap();
    for (auto _ : state) {
        RdapBootstrap bootstrap;
        QString error;
        benchmark::DoNotOptimize(bootstrap.parse(bytes, error));
    }
}

void BM_PickerModel(benchmark::State &state)
{
    CTldCheckModel model;
    CTldFilterModel shown;
    shown.setSourceModel(&model);
    for (auto _ : state) {
        model.setStates(AllTldCheckStates());
        benchmark::DoNotOptimize(shown.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}

// One keystroke in the filter box over every TLD.
void BM_PickerFilter(benchmark::State &state)
{
    CTldPicker picker;
    picker.loadSavedChecks();
    const QString texts[] = {QStringLiteral("c"), QStringLiteral("co"), QStringLiteral("xn"), QString()};
    int i = 0;
    for (auto _ : state) {
        picker.setFilterText(texts[i++ % 4]);
        benchmark::DoNotOptimize(picker.shownTlds().size());
    }
}

// OK of a dialog after "Check / Uncheck All" over every TLD: every mark written, then taken
// back by the next iteration's OK.
void BM_SaveEveryTick(benchmark::State &state)
{
    CTldPicker picker;
    picker.loadSavedChecks();
    bool on = true;
    for (auto _ : state) {
        picker.setShownChecked(on);
        benchmark::DoNotOptimize(picker.saveChecks().size());
        on = !on;
    }
    state.counters["rows"] = picker.count();
}

// OK with a few ticks changed, as it mostly is.
void BM_SaveFewTicks(benchmark::State &state)
{
    CTldPicker picker;
    picker.loadSavedChecks();
    bool on = true;
    for (auto _ : state) {
        picker.setChecked(QStringLiteral("io"), on);
        picker.setChecked(QStringLiteral("com"), on);
        benchmark::DoNotOptimize(picker.saveChecks().size());
        on = !on;
    }
}

} // namespace

// BM_FirstStart measures the first use of the tables and so runs once, before the others.
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ParseTldTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRdapBootstrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEveryTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFewTicks)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A profile of its own: the marks written here never reach the user's.
    QTemporaryDir config;
    setConfigRoot(config.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
