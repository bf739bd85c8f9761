// The two large lists as the window shows them: a project of a million portfolio rows and
// one of a million Domain Finder names are opened, shown in a real table view of a main
// window's size through the real models, sorted by header clicks on text and date columns,
// and the memory the models and views add to the data's own is read back.
//
// Figures (counters, milliseconds and megabytes):
//   open_ms          CVelmarDoc::OpenProject of the saved project
//   screen_ms        model and view created, shown, first paint done
//   open_screen_ms   the two together
//   sort_*_ms        one header click and the repaint that follows
//   data_MB          resident memory the opened data takes
//   views_MB         resident memory the models and views add once shown and sorted
//   views_pct        views_MB as a share of data_MB
//   sort_peak_MB     the most the sorts held above the data and views at any moment

#include "data/document.h"
#include "generated_data.h"
#include "platform/paths.h"
#include "platform/settings_tree.h"
#include "process_memory.h"
#include "ui/list_models.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quintor;
using namespace quintor::benchdata;

namespace {

const QString kPortfolioSpec = QStringLiteral("#:w50f,Domain:w130,Registrar:w110,Registry Expiry:w110,Status:w90,"
                                              "Created On:w90,Last Update:w90,NS1:w150,LookedUp:w150");

// Counts the paint events a widget receives.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    // Turns the event loop until the widget has painted once more; false after timeoutMs.
    bool waitForPaint(int timeoutMs = 60000)
    {
        const int seen = m_paints;
        QElapsedTimer t;
        t.start();
        while (m_paints == seen && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return m_paints > seen;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    QWidget *m_widget;
    int m_paints = 0;
};

// A list view set up as the main window sets up its lists, header clicks going to the
// model's own sort.
class ListView : public QTableView
{
public:
    explicit ListView(CListModelBase *model)
    {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setSortingEnabled(false);
        setWordWrap(false);
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setHighlightSections(false);
        setModel(model);
        const auto &columns = model->columns();
        for (int i = 0; i < columns.size(); ++i) {
            horizontalHeader()->resizeSection(i, columns[i].width);
            horizontalHeader()->setSectionResizeMode(i,
                                                     columns[i].frozen ? QHeaderView::Fixed : QHeaderView::Interactive);
        }
        connect(horizontalHeader(), &QHeaderView::sectionClicked, model,
                [model](int column) { model->ClickHeader(column); });
        resize(1200, 700);
    }

    // A click on the header of column, as the user gives it.
    void clickHeader(int column)
    {
        QHeaderView *header = horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
};

struct Projects
{
    QTemporaryDir config;
    QTemporaryDir data;
    QString portfolio;
    QString finder;
    int rows = 0;
};

Projects &projects()
{
    static Projects p;
    static bool made = [] {
        setConfigRoot(p.config.path());
        setDataStoreOverride(p.data.path());
        p.rows = rowCount();
        {
            CVelmarDoc doc;
            fillPortfolio(doc.edit().domains(), p.rows);
            doc.SaveProjectAs(QStringLiteral("Portfolio"), p.data.path());
            p.portfolio = doc.pathName();
        }
        {
            CVelmarDoc doc;
            doc.edit().finder().setRecords(finderRecords(p.rows));
            doc.SaveProjectAs(QStringLiteral("Finder"), p.data.path());
            p.finder = doc.pathName();
        }
        // The toolkit's one-time set-up (platform, style, fonts) belongs to the program, not
        // to these lists: an empty list is shown once before anything is measured.
        CVelmarDoc empty;
        CFinderListModel model(empty);
        ListView view(&model);
        PaintWatch watch(view.viewport());
        view.show();
        watch.waitForPaint();
        return true;
    }();
    Q_UNUSED(made);
    return p;
}

struct Click
{
    const char *counter;
    int column;
};

void measureList(benchmark::State &state, bool finder)
{
    Projects &p = projects();
    const QString path = finder ? p.finder : p.portfolio;
    // A text column, the same again (reversed), the name column, a date column.
    static const std::vector<Click> finderClicks{
        {"sort_status_ms", 2}, {"sort_status_rev_ms", 2}, {"sort_domain_ms", 1}, {"sort_expiry_ms", 3}};
    static const std::vector<Click> portfolioClicks{
        {"sort_registrar_ms", 2}, {"sort_registrar_rev_ms", 2}, {"sort_domain_ms", 1}, {"sort_expiry_ms", 3}};
    const std::vector<Click> &clicks = finder ? finderClicks : portfolioClicks;
    for (auto _ : state) {
        const qint64 baseKb = trimmedRssKb();
        QElapsedTimer clock;
        clock.start();
        auto doc = std::make_unique<CVelmarDoc>();
        if (!doc->OpenProject(path)) {
            state.SkipWithError("the project did not open");
            return;
        }
        const qint64 openMs = clock.elapsed();
        const qint64 dataKb = trimmedRssKb();

        clock.restart();
        std::unique_ptr<CListModelBase> model;
        if (finder) {
            model = std::make_unique<CFinderListModel>(*doc);
        } else {
            auto domains = std::make_unique<CDomainListModel>(*doc);
            domains->SetColumns(kPortfolioSpec);
            model = std::move(domains);
        }
        ListView view(model.get());
        PaintWatch watch(view.viewport());
        view.show();
        if (!watch.waitForPaint()) {
            state.SkipWithError("the list was never painted");
            return;
        }
        const qint64 screenMs = clock.elapsed();
        state.counters["rows"] = model->rowCount();
        state.counters["open_ms"] = static_cast<double>(openMs);
        state.counters["screen_ms"] = static_cast<double>(screenMs);
        state.counters["open_screen_ms"] = static_cast<double>(openMs + screenMs);

        resetPeak();
        for (const Click &c : clicks) {
            clock.restart();
            view.clickHeader(c.column);
            watch.waitForPaint();
            state.counters[c.counter] = static_cast<double>(clock.elapsed());
        }
        const qint64 peakKb = statusKb("VmHWM:");
        const qint64 viewsKb = trimmedRssKb();

        const double dataMb = static_cast<double>(dataKb - baseKb) / 1024.0;
        const double viewsMb = static_cast<double>(viewsKb - dataKb) / 1024.0;
        state.counters["data_MB"] = dataMb;
        state.counters["views_MB"] = viewsMb;
        state.counters["views_pct"] = dataMb > 0 ? 100.0 * viewsMb / dataMb : 0.0;
        state.counters["sort_peak_MB"] = static_cast<double>(peakKb - viewsKb) / 1024.0;
    }
}

void BM_PortfolioList(benchmark::State &state)
{
    measureList(state, false);
}

void BM_FinderList(benchmark::State &state)
{
    measureList(state, true);
}

} // namespace

BENCHMARK(BM_PortfolioList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FinderList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    // The views are real widgets; without a display they are drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
