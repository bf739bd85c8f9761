// The commands of the two lists: views, columns and colours, selection, deleting, copying,
// adding and importing names, opening a domain in the browser.

#include "ui/main_window.h"

#include "data/document.h"
#include "data/project_store.h"
#include "lookup/domain_export.h"
#include "lookup/domain_finder.h"
#include "lookup/finder_commands.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_status.h"
#include "names/domain_input.h"
#include "net/net_text.h"
#include "net/web_visibility.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/add_domains_dlg.h"
#include "ui/alerts_setup_dlg.h"
#include "ui/column_spec.h"
#include "ui/detail_views.h"
#include "ui/generator_dlgs.h"
#include "ui/keyword_views.h"
#include "ui/list_legend.h"
#include "ui/list_models.h"
#include "ui/list_setup_dlgs.h"
#include "ui/whois_setup_dlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace quintor {

namespace {

const QString kImportFilter =
    QStringLiteral("Supported Files (*.txt *.zur);;Text Files (*.txt);;ZUR Files (*.zur);;All Files (*)");
const QString kTextFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");

// Columns whose text is a web address, in the order they are tried.
const QStringList &addressColumns()
{
    // The order decides which address wins: browserAddress takes the first of these columns that
    // the table has and whose trimmed text holds at least four characters, so a filled "Full URL"
    // is used before "Domain".
    static const QStringList columns = {QStringLiteral("Full URL"),    QStringLiteral("URL"),
                                        QStringLiteral("Display URL"), QStringLiteral("Host Name"),
                                        QStringLiteral("Domain Name"), QStringLiteral("Domain"),
                                        QStringLiteral("Site"),        QStringLiteral("Host"),
                                        QStringLiteral("IP"),          QStringLiteral("IP Address")};
    return columns;
}

QString withScheme(const QString &address)
{
    if (address.length() > 3 && !address.contains(QStringLiteral("http://"), Qt::CaseInsensitive))
        return QStringLiteral("http://") + address;
    return address;
}

// The markup of the data store question, in the rich text a label shows.
QString richFromMarkup(QString text)
{
    // Each replacement is literal and exact: a tag written in any other way, such as a Run with
    // other attributes or quotes, passes through to the label unchanged.
    text.replace(QStringLiteral("<TextBlock>"), QString());
    text.replace(QStringLiteral("</TextBlock>"), QString());
    text.replace(QStringLiteral("<LineBreak/>"), QStringLiteral("<br>"));
    text.replace(QStringLiteral("<Bold>"), QStringLiteral("<b>"));
    text.replace(QStringLiteral("</Bold>"), QStringLiteral("</b>"));
    text.replace(QStringLiteral("<Run Foreground='Red'>"), QStringLiteral("<span style=\"color:red\">"));
    text.replace(QStringLiteral("</Run>"), QStringLiteral("</span>"));
    return text;
}

// The rows of a selection, ascending.
QList<int> selectedRowsOf(const QTableView *view)
{
    // Every row of every range is collected, then sorted and made unique, because ranges may
    // overlap or come in any order. Columns are ignored, so a row with two selected cells counts
    // once. The cost grows with the number of selected rows.
    QList<int> rows;
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return rows;
    for (const QItemSelectionRange &range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool hasSelection(const QTableView *view)
{
    // A null view or a view without a selection model counts as having no selection.
    return view && view->selectionModel() && view->selectionModel()->hasSelection();
}

// The view's column widths come from the model's spec; frozen columns keep theirs.
void applyColumnWidths(QTableView *view, const CListModelBase *model)
{
    QHeaderView *header = view->horizontalHeader();
    // Blocking the header keeps these programmatic resizes from reaching the sectionResized
    // handler in setupListViews. Without it they would be stored back into the model as widths the
    // user chose.
    const QSignalBlocker block(header);
    const auto &columns = model->columns();
    // Section i takes the width of spec column i, so this relies on the header and the model's
    // column list matching in order.
    for (int i = 0; i < columns.size(); ++i) {
        header->resizeSection(i, columns[i].width);
        header->setSectionResizeMode(i, columns[i].frozen ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
}

// The header shows the order the model put the rows in, or none.
void showSortIndicator(QHeaderView *header, const CListModelBase *model)
{
    // A negative sort column means the rows are in no order, and the indicator is then hidden.
    const int column = model->sortColumn();
    header->setSortIndicatorShown(column >= 0);
    header->setSortIndicator(column, model->sortOrder());
}

// Keeps a list's selection, current row and scroll position while its model resets (another
// view's columns, a bulk edit, notes, write protection): the rows are found again by what they
// hold, not by where they were.
class SelectionKeeper : public QObject
{
public:
    // Parenting to the view ties the keeper's lifetime to the view. save runs just before the
    // model resets and restore runs just after, so state is always captured from the old rows and
    // applied to the new ones.
    SelectionKeeper(QTableView *view, CListModelBase *model) : QObject(view), m_view(view), m_model(model)
    {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &SelectionKeeper::save);
        connect(model, &QAbstractItemModel::modelReset, this, &SelectionKeeper::restore);
    }

private:
    void save()
    {
        // Stores view positions, not table rows. RowsAfterReset turns them into the new positions
        // once the reset is done.
        const QItemSelectionModel *selection = m_view->selectionModel();
        m_rows.clear();
        for (const int row : selectedRowsOf(m_view))
            m_rows.push_back(row);
        const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
        m_current = current.isValid() ? current.row() : -1;
        m_currentColumn = current.isValid() ? current.column() : 0;
        m_scroll = m_view->verticalScrollBar()->value();
        m_scrollColumns = m_view->horizontalScrollBar()->value();
    }

    void restore()
    {
        QItemSelectionModel *selection = m_view->selectionModel();
        // With no selected rows and no current row there is nothing to find again, and the reset's
        // empty selection is left as it is.
        if (!selection || (m_rows.empty() && m_current < 0))
            return;
        // The current row is appended last so one RowsAfterReset call maps it along with the
        // selection. It is taken back off the end before the selected rows are sorted.
        std::vector<int> wanted = m_rows;
        wanted.push_back(m_current);
        std::vector<int> rows = m_model->RowsAfterReset(wanted);
        const int current = rows.back();
        rows.pop_back();
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        QItemSelection kept;
        const int lastColumn = std::max(0, m_model->columnCount() - 1);
        // Negative results are rows not found again and are skipped. Consecutive rows are merged
        // into one range spanning column 0 to the last column: for example, rows 2, 3, 4 and 7
        // give the ranges 2–4 and 7–7 rather than four single-row ranges.
        for (size_t i = 0; i < rows.size();) {
            if (rows[i] < 0) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
                ++end;
            kept.select(m_model->index(rows[i], 0), m_model->index(rows[end], lastColumn));
            i = end + 1;
        }
        // The rows are laid out again before the old scroll position means anything.
        m_view->doItemsLayout();
        // NoUpdate moves the current index without touching the selection. The column is clamped
        // because the new column set may be narrower than the old one.
        if (current >= 0)
            selection->setCurrentIndex(m_model->index(current, std::min(m_currentColumn, lastColumn)),
                                       QItemSelectionModel::NoUpdate);
        // ClearAndSelect replaces whatever the reset left behind, and the selection is set only
        // after the current index so the two stay consistent.
        if (!kept.isEmpty())
            selection->select(kept, QItemSelectionModel::ClearAndSelect);
        // Scroll positions are restored last, after the layout and the selection, so they are not
        // moved again by the steps above.
        m_view->verticalScrollBar()->setValue(m_scroll);
        m_view->horizontalScrollBar()->setValue(m_scrollColumns);
    }

    QTableView *m_view;
    CListModelBase *m_model;
    std::vector<int> m_rows;
    int m_current = -1;
    int m_currentColumn = 0;
    int m_scroll = 0;
    int m_scrollColumns = 0;
};

} // namespace

void CMainFrame::setupListViews()
{
    // Both lists get the same wiring. The static_cast relies on each view's model being a
    // CListModelBase.
    for (QTableView *view : {m_domainList, m_finderList}) {
        auto *model = static_cast<CListModelBase *>(view->model());
        QHeaderView *header = view->horizontalHeader();
        // A header click asks the model to reorder its rows, then updates the indicator to match.
        // The domain list also refreshes its detail panes.
        connect(header, &QHeaderView::sectionClicked, this, [this, view, model, header](int column) {
            model->ClickHeader(column);
            showSortIndicator(header, model);
            if (view == m_domainList)
                refreshDetailPanes();
        });
        // Only a width the user gives a column of the columns shown is that column's: the
        // header also resizes its sections while the model changes its columns.
        connect(header, &QHeaderView::sectionResized, this, [model, header](int column, int, int width) {
            // For example, a resize that arrives while the header shows 5 sections and the model
            // already has 7 columns is dropped.
            if (header->count() == model->columnCount())
                model->SetColumnWidth(column, width);
        });
        // A reset may bring a different column set, so widths and the sort indicator are applied
        // again from the model.
        connect(model, &QAbstractItemModel::modelReset, this, [view, model, header] {
            applyColumnWidths(view, model);
            showSortIndicator(header, model);
        });
        // A layout change reorders rows without changing columns, so only the indicator needs
        // updating.
        connect(model, &QAbstractItemModel::layoutChanged, this, [model, header] { showSortIndicator(header, model); });
        applyColumnWidths(view, model);
        showSortIndicator(header, model);
        // The keeper is parented to the view, so it needs no other owner.
        new SelectionKeeper(view, model);
        // A legend is attached only when the view sits directly on a CListPage.
        if (auto *page = qobject_cast<CListPage *>(view->parentWidget()))
            page->legend()->setModel(model);
    }
    // Selection changes in each list go to that list's own handler.
    connect(m_domainList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CMainFrame::OnDomainSelectionChanged);
    // With nothing selected the raw whois pane shows the row with the focus.
    connect(m_domainList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!hasSelection(m_domainList))
            refreshDetailPanes();
    });
    connect(m_finderList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CMainFrame::OnFinderSelectionChanged);
}

// Returns the one selected row, or -1 when no row or more than one row is selected. several is set
// only in the second case. Cells of the same row in separate ranges count as one row: a selection
// of rows 5 and 5 gives 5, but rows 5 and 6 stops at 6 with several set.
int CMainFrame::SingleSelectedRow(const QTableView *view, bool *several)
{
    // Stops at the second row: enable rules ask this on every tick, and a list may have a
    // million rows selected.
    if (several)
        *several = false;
    if (!hasSelection(view))
        return -1;
    int row = -1;
    for (const QItemSelectionRange &range : view->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            if (row >= 0 && r != row) {
                if (several)
                    *several = true;
                return -1;
            }
            row = r;
        }
    }
    return row;
}

int CMainFrame::singleDomainRow(bool *several) const
{
    // Converts the view position to a table row, and -1 passes through unchanged.
    const int position = SingleSelectedRow(m_domainList, several);
    // TableRowAt maps the position the list shows to the row of the domain table, so callers can
    // read cells with GetText.
    return position < 0 ? -1 : m_domainModel->TableRowAt(position);
}

// Builds every list command. Each entry holds an id, a text with two parts split at a newline, the
// action and an enable rule, optionally followed by a menu text. The rules are lambdas, so they
// read the working mode and the selection each time they run, not when the list is built.
std::vector<CMainFrame::Command> CMainFrame::listCommands()
{
    auto domainRowsSelected = [this] { return !finderActive() && hasSelection(m_domainList); };
    auto listHasRows = [this] { return activeModel() && activeModel()->rowCount() > 0; };
    auto finderSelected = [this] { return finderActive() && hasSelection(m_finderList); };
    auto finderHasRows = [this] { return !m_doc->finder().isEmpty(); };
    auto domainList = [this] { return m_doc->workingMode() == DomainManager; };

    std::vector<Command> commands;
    for (const DomainViewDef &view : DomainViews()) {
        const int id = view.id;
        // A view's name is shown as it is: an "&" in it is no mnemonic.
        QString shown = view.name;
        // Doubling makes Qt show a literal ampersand: a view named "R&D" is shown as "R&&D" in the
        // second part of the text.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        Command command{id, view.name + QLatin1Char('\n') + shown, [this, id] { OnSelectView(id); }, domainList};
        // The view command that matches the model's current view is shown checked.
        command.checked = [this, id] { return m_domainModel->currentViewId() == id; };
        commands.push_back(std::move(command));
    }
    // Both this command and the next one run OnSetupColumns(0), which edits the columns of the
    // list now shown.
    commands.push_back({Cmd::ConfigureColumns,
                        QStringLiteral("Configure the columns of the list\nColumns"),
                        [this] { OnSetupColumns(0); },
                        {},
                        QStringLiteral("Configure C&olumns...")});
    commands.push_back({Cmd::Columns,
                        QStringLiteral("Configure the columns of the list\nColumns..."),
                        [this] { OnSetupColumns(0); },
                        {}});
    commands.push_back({Cmd::SetupColours,
                        QStringLiteral("Setup the colors and font of the list\nColors && Fonts"),
                        [this] { OnSetupColours(0); },
                        {},
                        QStringLiteral("Setup Colors && &Fonts...")});
    // Each letter pairs with one view id, passed to OnSetupColumns and OnSetupColours. The command
    // ids are computed as SetupColumnsA + i and SetupColoursA + i, so the three ids of each kind
    // must stay consecutive.
    const int customViews[] = {32807, 32808, 32809};
    const char *letters[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        const int view = customViews[i];
        const QString letter = QString::fromLatin1(letters[i]);
        commands.push_back({Cmd::SetupColumnsA + i,
                            QStringLiteral("Setup Columns For View %1...\nColumns %1").arg(letter),
                            [this, view] { OnSetupColumns(view); },
                            {}});
        commands.push_back({Cmd::SetupColoursA + i,
                            QStringLiteral("Setup Colors && Font For View %1...\nColors %1").arg(letter),
                            [this, view] { OnSetupColours(view); },
                            {}});
    }
    // These four commands need rows in the active list; activeModel is null outside the two list
    // modes, so they are then disabled.
    commands.push_back({Cmd::AutoFitColumns, QStringLiteral("Resize && Auto-Fit Columns\nAuto-Fit"),
                        [this] { OnAutoFitColumns(); }, listHasRows});
    // OnSelectAll takes 0 to select all, 1 to clear and any other value to invert.
    commands.push_back(
        {Cmd::SelectAll, QStringLiteral("Select all rows\n&Select All"), [this] { OnSelectAll(0); }, listHasRows});
    commands.push_back({Cmd::UnselectAll, QStringLiteral("Unselect all rows\n&Unselect All"),
                        [this] { OnSelectAll(1); }, listHasRows});
    commands.push_back({Cmd::InvertSelection, QStringLiteral("Invert the selection\n&Invert Selection"),
                        [this] { OnSelectAll(2); }, listHasRows});
    // A search for the name in front (the focused row of the list shown) in the browser.
    auto search = [this](const std::function<QString(const QString &)> &url) {
        // The name is read when the command runs, not when it is built, so each search uses
        // whichever row has the focus at that moment.
        return [this, url] {
            const QString name = focusedDomain().first;
            if (!name.isEmpty())
                OpenUrl(url(name));
        };
    };
    auto hasFocusedName = [this] { return !focusedDomain().first.isEmpty(); };
    commands.push_back({Cmd::SearchInGoogle, QStringLiteral("Search for the name with Google\nSearch in Google"),
                        search([](const QString &term) {
                            // Each search host comes from its own setting. The builders all
                            // receive the focused name and the count 100, and only the Google
                            // search passes a region, "us".
                            return BuildGoogleSearchUrl(ServiceBase(Setting::GoogleSearchHost.get()), term, 100,
                                                        QStringLiteral("us"));
                        }),
                        hasFocusedName});
    commands.push_back({Cmd::SearchInYahoo, QStringLiteral("Search for the name with Yahoo\nSearch in Yahoo"),
                        search([](const QString &term) {
                            return BuildYahooSearchUrl(ServiceBase(Setting::YahooSearchHost.get()), term, 100,
                                                       QString());
                        }),
                        hasFocusedName});
    commands.push_back({Cmd::SearchInBing, QStringLiteral("Search for the name with Bing\nSearch in Bing"),
                        search([](const QString &term) {
                            return BuildBingSearchUrl(ServiceBase(Setting::BingSearchHost.get()), term, 100, QString());
                        }),
                        hasFocusedName});
    // Undo is offered only while the document reports an undo step.
    commands.push_back({Cmd::EditUndo, QStringLiteral("Undo the last delete\nUndo"), [this] { OnUndo(); },
                        [this] { return m_doc->CanUndo(); }, QStringLiteral("&Undo Delete")});
    commands.push_back({Cmd::DeleteSelected, QStringLiteral("Delete the selected domains\n&Delete Selected"),
                        [this] { OnDeleteSelected(); }, domainRowsSelected});
    commands.push_back({Cmd::RegistrarAlias, QStringLiteral("Edit Registrar Alias\nRegistrar Alias"),
                        [this] { OnRegistrarAlias(); },
                        [this] {
                            // The rule matches what OnRegistrarAlias checks itself: exactly one
                            // selected row in the Domain Manager, with a non-empty registrar.
                            const int row = finderActive() ? -1 : singleDomainRow();
                            return row >= 0 && !m_doc->domains().GetText(row, Col::Registrar).isEmpty();
                        },
                        QStringLiteral("Edit Registrar Alias...")});
    commands.push_back({Cmd::OpenInBrowser, QStringLiteral("Open the domain in the web browser\nOpen in Browser"),
                        [this] { OnOpenInBrowser(); }, [this] { return !browserAddress().isEmpty(); }});

    commands.push_back({Cmd::AddDomainsManager,
                        QStringLiteral("Add domain names to the Domain Manager\nAdd Domains"),
                        [this] { OnAddDomainsToManager(); },
                        {},
                        QStringLiteral("&Add Domains...")});
    // The Domain Manager import also accepts .zur files, while the finder import accepts text
    // files only (see ImportFile).
    commands.push_back({Cmd::ImportDomainsManager,
                        QStringLiteral("Import domain names from a file into the Domain Manager\nImport Domains"),
                        [this] { OnImport(false); },
                        {},
                        QStringLiteral("&Import Domains...")});
    commands.push_back({Cmd::ImportDomainsFinder,
                        QStringLiteral("Import domain names from a text file into the Domain Finder\nImport Domains"),
                        [this] { OnImport(true); },
                        {},
                        QStringLiteral("&Import Domains (Finder)")});
    commands.push_back({Cmd::DeleteSelectedFinder, QStringLiteral("Delete the selected names\nDelete Selected"),
                        [this] { OnDeleteSelectedFinder(); }, finderSelected,
                        QStringLiteral("&Delete Selected (Finder)")});
    // Both finder commands are enabled by any finder rows at all, not only available ones; the
    // handlers deal with the case where nothing is available.
    commands.push_back({Cmd::DeleteAvailableFinder,
                        QStringLiteral("Delete the names found available\nDelete Available Domains"),
                        [this] { OnDeleteAvailableFinder(); }, finderHasRows});
    commands.push_back({Cmd::CopyAvailableFinder,
                        QStringLiteral("Copy the available names to the clipboard\nAll Available Domain Names"),
                        [this] { OnCopyAvailable(); }, finderHasRows});
    // Copies and exports of the portfolio's rows, as the list shows them.
    auto domainListRows = [this] { return !finderActive() && m_domainModel->rowCount() > 0; };
    // Each entry of this local table becomes one copy command. selected chooses both the rows
    // copied and the enable rule.
    const struct
    {
        int id;
        const char *prompt;
        const char *menu;
        bool selected;
        QChar separator;
    } copies[] = {
        {Cmd::CopySelectedRowsCsv, "Copy the selected rows, comma separated\nSelected Rows (Comma Separated)",
         "Copy Selected Rows (Comma Separated)", true, QLatin1Char(',')},
        {Cmd::CopyAllRowsCsv, "Copy all rows, comma separated\nAll Rows (Comma Separated)",
         "Copy All Rows (Comma Separated)", false, QLatin1Char(',')},
        {Cmd::CopySelectedRowsTab, "Copy the selected rows, tab separated\nSelected Rows (Tab Separated)",
         "Copy Selected Rows (Tab Separated)", true, QLatin1Char('\t')},
        {Cmd::CopyAllRowsTab, "Copy all rows, tab separated\nAll Rows (Tab Separated)", "Copy All Rows (Tab Separated)",
         false, QLatin1Char('\t')},
    };
    for (const auto &c : copies) {
        // selected and separator are captured by value, so the action does not depend on the local
        // table once this function has returned.
        commands.push_back(
            {c.id, QString::fromLatin1(c.prompt),
             [this, selected = c.selected, separator = c.separator] { OnCopyRows(selected, separator); },
             c.selected ? std::function<bool()>(domainRowsSelected) : std::function<bool()>(domainListRows),
             QString::fromLatin1(c.menu)});
    }
    commands.push_back({Cmd::CopySelectedRowsChosenColumns,
                        QStringLiteral("Copy chosen columns of the selected rows\nSelect Columns && Selected Rows"),
                        [this] { OnCopyChosenColumns(true); }, domainRowsSelected,
                        QStringLiteral("Select Columns && Selected Rows...")});
    commands.push_back(
        {Cmd::CopyAllRowsChosenColumns, QStringLiteral("Copy chosen columns of all rows\nSelect Columns && All Rows"),
         [this] { OnCopyChosenColumns(false); }, domainListRows, QStringLiteral("Select Columns && All Rows...")});
    // The export commands follow the same pattern; the format decides the file type, the column
    // set and the progress title in OnExportRows.
    const struct
    {
        int id;
        const char *prompt;
        const char *menu;
        bool selected;
        ExportFormat format;
    } exports[] = {
        {Cmd::ExportSelectedCsv, "Export the selected rows to a CSV file\nSelected To CSV File",
         "Export Selected Rows to CSV...", true, ExportFormat::Csv},
        {Cmd::ExportAllCsv, "Export all rows to a CSV file\nAll To CSV File", "Export All Rows to CSV...", false,
         ExportFormat::Csv},
        {Cmd::ExportSelectedNames, "Save the selected names to a text file\nSelected Names To Text File",
         "Export Selected Names to Text...", true, ExportFormat::Names},
        {Cmd::ExportAllNames, "Save all names to a text file\nAll Names To Text File", "Export All Names to Text...",
         false, ExportFormat::Names},
        {Cmd::ExportSelectedRawWhois, "Save the raw whois records of the selected rows\nSelected Raw Whois",
         "Export Selected Raw Whois to XML...", true, ExportFormat::RawWhois},
        {Cmd::ExportAllRawWhois, "Save the raw whois records of all rows\nAll Raw Whois",
         "Export All Raw Whois to XML...", false, ExportFormat::RawWhois},
    };
    for (const auto &e : exports) {
        commands.push_back(
            {e.id, QString::fromLatin1(e.prompt),
             [this, selected = e.selected, format = e.format] { OnExportRows(selected, format); },
             e.selected ? std::function<bool()>(domainRowsSelected) : std::function<bool()>(domainListRows),
             QString::fromLatin1(e.menu)});
    }
    commands.push_back({Cmd::CreateFromKeywords,
                        QStringLiteral("Create Domain Names From Keywords\nCreate From Keywords"),
                        [this] {
                            // The generated names go to the finder only when the dialog is
                            // accepted; AddGeneratedToFinder also switches to the finder.
                            CKeywordGenDlg dlg(this);
                            if (dlg.exec() == QDialog::Accepted)
                                AddGeneratedToFinder(dlg.names(), dlg.checkedTlds());
                        },
                        {},
                        QStringLiteral("Create From &Keywords...")});
    commands.push_back({Cmd::CreateFromTemplates,
                        QStringLiteral("Create Domain Names From Word Templates\nCreate From Templates"),
                        [this] {
                            CTemplateGenDlg dlg(this);
                            if (dlg.exec() == QDialog::Accepted)
                                AddGeneratedToFinder(dlg.words(), dlg.checkedTlds());
                        },
                        {},
                        QStringLiteral("Create From &Templates...")});
    commands.push_back({Cmd::Misspell,
                        QStringLiteral("Multiply the keyword list by creating misspellings of each keyword phrase\n"
                                       "Misspell"),
                        [this] { static_cast<CKeywordListsView *>(m_keywordsPage)->runCommand(Cmd::Misspell); },
                        [this] {
                            return m_doc->workingMode() == Keywords &&
                                   static_cast<CKeywordListsView *>(m_keywordsPage)->currentView();
                        },
                        QStringLiteral("&Misspell...")});
    commands.push_back({Cmd::AddSelectedToManager,
                        QStringLiteral("Add the selected names to the Domain Manager\nAdd to Domain Manager"),
                        [this] { OnAddFinderToManager(false); }, finderSelected,
                        QStringLiteral("Add Selected to Domain &Manager")});
    commands.push_back({Cmd::AddAvailableToManager,
                        QStringLiteral("Add every name found available to the Domain Manager\nAdd Available to "
                                       "Domain Manager"),
                        [this] { OnAddFinderToManager(true); }, finderHasRows,
                        QStringLiteral("Add A&vailable to Domain Manager")});
    // This command has no enable rule here; OnAddToDomainPad takes the selection of whichever list
    // is active.
    commands.push_back({Cmd::AddToDomainPad,
                        QStringLiteral("Add the selected names to the domain pad\nAdd To Domain Pad"),
                        [this] { OnAddToDomainPad(); },
                        {}});
    commands.push_back({Cmd::CopySelectedNames,
                        QStringLiteral("Copy the names of the selected rows\nSelected Domain Names"),
                        [this] { OnCopyNames(true); }, [this] { return hasSelection(activeList()); }});
    commands.push_back({Cmd::CopyAllNames, QStringLiteral("Copy the names of all rows\nAll Domain Names"),
                        [this] { OnCopyNames(false); }, listHasRows});
    auto focusedName = [this] { return !focusedDomain().first.isEmpty(); };
    commands.push_back({Cmd::WhoisConfig,
                        QStringLiteral("Whois Configuration Editor\nWhois Config"),
                        [this] { OpenWhoisConfigEditor(this); },
                        {},
                        QStringLiteral("Whois &Configuration...")});
    commands.push_back({Cmd::WhoisSetupTld, QStringLiteral("Basic Whois Setup\nWhois Setup"),
                        [this] { OpenWhoisSetupForDomain(this, focusedDomain().first); }, focusedName,
                        QStringLiteral("&Basic Whois Setup...")});
    commands.push_back({Cmd::WhoisSetupServer, QStringLiteral("Setup Current Whois Server\nWhois Server Setup"),
                        [this] {
                            // Both the focused name and the server that answered its last lookup
                            // go to the server setup dialog.
                            const auto [domain, server] = focusedDomain();
                            OpenWhoisServerSetup(this, domain, server);
                        },
                        focusedName, QStringLiteral("Setup Current Whois &Server...")});
    // Both settings dialogs change what the monitor feeds and how rows are highlighted.
    auto reloadMonitor = [this] {
        // Reloads the engine's automatic lookup settings and the model's settings, then repaints
        // the visible rows so new highlighting shows at once.
        m_engine->LoadAutoLookupSettings();
        m_domainModel->reloadSettings();
        m_domainList->viewport()->update();
    };
    commands.push_back({Cmd::SetupAlerts,
                        QStringLiteral("Setup alerts, e-mail and automatic lookups\nSetup Alerts"),
                        [this, reloadMonitor] {
                            // The alerts dialog reloads the monitor whatever the outcome, while
                            // the autoscan dialog reloads only when OpenSetupAutoscan returns
                            // true.
                            OpenAlertsSetup(this);
                            reloadMonitor();
                        },
                        {},
                        QStringLiteral("Setup &Alerts...")});
    commands.push_back({Cmd::SetupAutoscan,
                        QStringLiteral("Setup the automatic whois interval\nSetup Autoscan"),
                        [this, reloadMonitor] {
                            if (OpenSetupAutoscan(this))
                                reloadMonitor();
                        },
                        {},
                        QStringLiteral("Setup Auto&scan...")});
    commands.push_back({Cmd::SetDataStorePath,
                        QStringLiteral("Set data store path\nSet data store path"),
                        [this] { OnSetDataStorePath(); },
                        {}});
    return commands;
}

QTableView *CMainFrame::activeList() const
{
    // Null outside the two list modes; every caller checks for this before use.
    switch (m_doc->workingMode()) {
    case DomainManager:
        return m_domainList;
    case DomainFinder:
        return m_finderList;
    default:
        return nullptr;
    }
}

CListModelBase *CMainFrame::activeModel() const
{
    // Null outside the two list modes, as in activeList.
    switch (m_doc->workingMode()) {
    case DomainManager:
        return m_domainModel;
    case DomainFinder:
        return m_finderModel;
    default:
        return nullptr;
    }
}

QStringList CMainFrame::selectedDomainNames() const
{
    // Positions come from the view, and each is mapped to a table row; positions that map to no
    // row are skipped.
    const QList<int> positions = selectedRowsOf(m_domainList);
    QStringList names;
    // A long selection is collected under a progress display that can stop it.
    std::unique_ptr<Progress> progress;
    // The progress display appears only above 100 rows. For example, 150 selected rows give a
    // range of 0 to 150, advanced once per row.
    if (positions.size() > 100) {
        progress = beginProgress(QStringLiteral("Getting Domain Names From Selection"));
        progress->setRange(0, static_cast<int>(positions.size()));
    }
    int done = 0;
    for (int position : positions) {
        const int row = m_domainModel->TableRowAt(position);
        if (row >= 0)
            names << m_doc->domains().GetText(row, Col::Domain);
        if (progress) {
            progress->setPosition(++done);
            // A cancel returns an empty list, not the names gathered so far, so callers such as
            // OnDeleteSelected then do nothing.
            if (progress->cancelled())
                return {};
        }
    }
    return names;
}

QStringList CMainFrame::allDomainNames() const
{
    QStringList names;
    // Walks the positions the list shows, so the names come out in display order.
    const int count = m_domainModel->rowCount();
    names.reserve(count);
    for (int position = 0; position < count; ++position) {
        const int row = m_domainModel->TableRowAt(position);
        if (row >= 0)
            names << m_doc->domains().GetText(row, Col::Domain);
    }
    return names;
}

QStringList CMainFrame::selectedFinderNames() const
{
    QStringList names;
    // Finder rows index the finder data directly, with no mapping; positions beyond the data's
    // size are skipped.
    for (int row : selectedRowsOf(m_finderList)) {
        if (row < m_doc->finder().size())
            names << CDomainFinderData::RecordName(m_doc->finder().at(row)).toString();
    }
    return names;
}

std::pair<QString, QString> CMainFrame::focusedDomain() const
{
    // The row with the keyboard focus, and the server that answered its last lookup.
    if (finderActive()) {
        const QModelIndex current = m_finderList->currentIndex();
        // An invalid focus or a row beyond the finder data gives an empty pair, which the search
        // and whois commands treat as no name.
        if (!current.isValid() || current.row() >= m_doc->finder().size())
            return {};
        // "-" marks an answer from the DNS pre-check: no whois server was asked.
        QString server = m_doc->finder().GetFinderCell(current.row(), QStringLiteral("Whois Server"));
        if (server == QStringLiteral("-"))
            server.clear();
        return {CDomainFinderData::RecordName(m_doc->finder().at(current.row())).toString(), server};
    }
    // Modes other than the two lists have no focused domain.
    if (m_doc->workingMode() != DomainManager)
        return {};
    const QModelIndex current = m_domainList->currentIndex();
    // The view position is mapped to a table row, as elsewhere in the Domain Manager.
    const int row = current.isValid() ? m_domainModel->TableRowAt(current.row()) : -1;
    if (row < 0)
        return {};
    return {m_doc->domains().GetText(row, Col::Domain), m_doc->domains().GetText(row, Col::WhoisServer)};
}

QString CMainFrame::browserAddress() const
{
    if (finderActive()) {
        // The finder needs exactly one selected row; a multiple selection gives no address.
        const int row = SingleSelectedRow(m_finderList);
        if (row < 0 || row >= m_doc->finder().size())
            return QString();
        // The finder keeps no table: the name is its address.
        return withScheme(CDomainFinderData::RecordName(m_doc->finder().at(row)).toString());
    }
    if (m_doc->workingMode() != DomainManager)
        return QString();
    const int row = singleDomainRow();
    if (row < 0)
        return QString();
    for (const QString &column : addressColumns()) {
        // Columns the table lacks are skipped, so the order in addressColumns applies only among
        // the headings present.
        if (m_doc->domains().FindHeading(column) < 0)
            continue;
        const QString text = m_doc->domains().GetText(row, column).trimmed();
        // Text shorter than four characters is passed over and the next column is tried.
        if (text.length() >= 4)
            return withScheme(text);
    }
    return QString();
}

QString CMainFrame::DoubleClickUrl(const QString &domain)
{
    QString url = Setting::CustomDoubleClickUrl.get();
    if (url.isEmpty())
        url = QStringLiteral("http://www.{D}");
    // The name is substituted for both {D} and {d}, then spaces become "%20". Other characters are
    // left as they are.
    url.replace(QStringLiteral("{D}"), domain);
    url.replace(QStringLiteral("{d}"), domain);
    url.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return url;
}

void CMainFrame::OnDomainDoubleClicked(const QModelIndex &index)
{
    // A double click on a position with no table row does nothing.
    const int row = m_domainModel->TableRowAt(index.row());
    if (row < 0)
        return;
    if (Setting::EditCategoriesOnDoubleClick.isOn()) {
        // The categories edited are those of the row clicked, whatever was selected before.
        QItemSelectionModel *selection = m_domainList->selectionModel();
        // The selection is replaced only when the clicked row is not already in it, so a multiple
        // selection that includes the clicked row is kept for the category edit.
        if (!selection->isRowSelected(index.row(), index.parent()))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        RunCommand(Cmd::EditCategories);
        return;
    }
    // Otherwise the name goes through the double-click URL template and opens in the browser.
    OpenUrl(DoubleClickUrl(m_doc->domains().GetText(row, Col::Domain)));
}

void CMainFrame::OnSelectView(int id)
{
    // The status bar is updated after the view switch.
    m_domainModel->SelectView(id);
    UpdateStatusBar();
}

void CMainFrame::OnSetupColumns(int viewId)
{
    // viewId 0 means the list now shown, which may be the finder. A non-zero id always means a
    // Domain Manager view.
    const bool finder = finderActive() && viewId == 0;
    CListModelBase *model = finder ? static_cast<CListModelBase *>(m_finderModel) : m_domainModel;
    // A custom view other than the one shown is edited in its settings only.
    const DomainViewDef *other = nullptr;
    // A view id equal to the current view is edited through the model like viewId 0; any other id
    // is edited in its settings only.
    if (viewId != 0 && viewId != m_domainModel->currentViewId())
        other = FindDomainView(viewId);
    QString spec = model->GetColumnSpec(true);
    if (other) {
        // The spec is read from the settings section named after the view, falling back to the
        // view's default spec when none is stored.
        spec = profileString(other->name, ListKey::Columns);
        if (spec.isEmpty())
            spec = other->defaultSpec;
    }
    CListColSetupDlg dialog(finder ? FinderColumnChoices() : DomainColumnChoices(), spec, CListColSetupDlg::ViewColumns,
                            this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // For a view not shown, the accepted spec is only written to settings; the model is untouched.
    if (other) {
        writeProfileString(other->name, ListKey::Columns, dialog.spec());
        return;
    }
    // The model takes the new columns first, then saves its settings.
    model->SetColumns(dialog.spec());
    model->SaveSettings();
}

void CMainFrame::OnSetupColours(int viewId)
{
    const bool finder = finderActive() && viewId == 0;
    CListModelBase *model = finder ? static_cast<CListModelBase *>(m_finderModel) : m_domainModel;
    // By default the dialog edits the shown list's own section and style.
    QString section = model->settingsSection();
    ListViewStyle style = model->style();
    const DomainViewDef *other = nullptr;
    if (viewId != 0 && viewId != m_domainModel->currentViewId())
        other = FindDomainView(viewId);
    // A view not shown is edited with its style loaded from the section named after it.
    if (other) {
        section = other->name;
        style = ListViewStyle::Load(section);
    }
    CListCtrlVisualSetupDlg dialog(section, style, this);
    // Nothing is applied to the model for a view that is not shown, or when the dialog is
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || other)
        return;
    model->SetStyle(dialog.style());
}

void CMainFrame::OnAutoFitColumns()
{
    QTableView *view = activeList();
    CListModelBase *model = activeModel();
    if (!view || !model)
        return;
    // The columns that may be resized share the room the frozen ones leave, in proportion
    // to their present widths.
    QHeaderView *header = view->horizontalHeader();
    const auto &columns = model->columns();
    // Zero-width free columns count as 1 so that each still gets a share. For example, with a
    // viewport of 1000, one frozen column of 100 and free columns of 300 and 150, free is 450 and
    // room is 900.
    int frozen = 0;
    int free = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].frozen)
            frozen += header->sectionSize(i);
        else
            free += std::max(1, header->sectionSize(i));
    }
    const int room = view->viewport()->width() - frozen;
    if (free <= 0 || room <= 0)
        return;
    int given = 0;
    int lastFree = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].frozen)
            continue;
        // Continuing the example: 300 × 900 / 450 = 600 and 150 × 900 / 450 = 300. Each column
        // gets at least 20, so many narrow columns can end up wider than the room in total.
        const int width = std::max(20, std::max(1, header->sectionSize(i)) * room / free);
        header->resizeSection(i, width);
        given += width;
        lastFree = i;
    }
    // Integer division can leave pixels over; these go to the last free column so the free columns
    // fill the room exactly. When the 20-pixel minimum pushes the total above the room, nothing is
    // taken back.
    if (lastFree >= 0 && given < room)
        header->resizeSection(lastFree, header->sectionSize(lastFree) + room - given);
}

void CMainFrame::OnSelectAll(int how)
{
    QTableView *view = activeList();
    if (!view || !view->model() || !view->selectionModel())
        return;
    QAbstractItemModel *model = view->model();
    const int rows = model->rowCount();
    const int lastColumn = std::max(0, model->columnCount() - 1);
    switch (how) {
    case 0:
        view->selectAll();
        break;
    case 1:
        view->clearSelection();
        break;
    default: {
        // The gaps between the selected rows become the new selection, as ranges.
        const QList<int> selected = selectedRowsOf(view);
        QItemSelection inverted;
        int next = 0;
        auto addRange = [&](int from, int to) {
            if (from <= to)
                inverted.select(model->index(from, 0), model->index(to, lastColumn));
        };
        for (int row : selected) {
            addRange(next, row - 1);
            next = row + 1;
        }
        // The final gap runs from just after the last selected row to the end; with nothing
        // selected it covers every row.
        addRange(next, rows - 1);
        view->selectionModel()->select(inverted, QItemSelectionModel::ClearAndSelect);
        break;
    }
    }
}

void CMainFrame::OnDeleteSelected()
{
    // Names are taken before the selection is cleared, because they come from the selection. An
    // empty list, including one from a cancelled collection, ends here.
    const QStringList names = selectedDomainNames();
    if (names.isEmpty())
        return;
    if (!confirmDelete(
            names.size() == 1
                ? QStringLiteral("Delete %1 from the Domain Manager?").arg(names.first())
                : QStringLiteral("Delete the %1 selected domains from the Domain Manager?").arg(names.size())))
        return;
    m_domainList->clearSelection();
    // The undo snapshot is taken before the edit starts, so Undo restores the rows as they were.
    m_doc->KeepForUndo(QStringLiteral("Delete %1 domain(s)").arg(names.size()));
    CVelmarDoc::Edit edit = m_doc->edit();
    // When no row was deleted, the edit is marked unchanged and the snapshot dropped, so Undo does
    // not offer a step that changes nothing.
    if (edit.domains().DeleteDomains(names) == 0) {
        edit.setUnchanged();
        m_doc->DiscardLastUndo();
    }
}

void CMainFrame::OnRegistrarAlias()
{
    // The same checks as the command's enable rule, repeated because the action can run after the
    // selection has changed.
    const int row = singleDomainRow();
    if (row < 0)
        return;
    const QString registrar = m_doc->domains().GetText(row, Col::Registrar);
    if (registrar.isEmpty())
        return;
    // The list is repainted only when the alias dialog reports a change.
    if (EditRegistrarAlias(this, registrar))
        m_domainList->viewport()->update();
}

void CMainFrame::OnOpenInBrowser()
{
    const QString address = browserAddress();
    if (!address.isEmpty())
        OpenUrl(address);
}

void CMainFrame::OnAddDomainsToManager()
{
    // In the finder this delegates to the finder's own add command.
    if (finderActive()) {
        RunCommand(Cmd::AddDomainsFinder);
        return;
    }
    CAddDomainsDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        AddNamesToManager(dialog.text(), dialog.checkedTlds());
}

int CMainFrame::ImportFile(const QString &path, bool toFinder)
{
    // An empty path, as from a cancelled file dialog, imports nothing and returns 0.
    if (path.isEmpty())
        return 0;
    // The test looks for ".zur" anywhere in the path, ignoring case, and only for the Domain
    // Manager.
    if (!toFinder && path.contains(QStringLiteral(".zur"), Qt::CaseInsensitive)) {
        // The old record files bring whole rows; the queue rests meanwhile.
        m_engine->stopTimer();
        const int added = m_doc->ImportLegacy(path);
        m_engine->startTimer();
        UpdateStatusBar();
        const QString file = QFileInfo(path).fileName();
        // The notice picks its wording from the count: one row, several rows, or none.
        showNotice(added == 1  ? QStringLiteral("1 row imported from %1").arg(file)
                   : added > 0 ? QStringLiteral("%1 rows imported from %2").arg(added).arg(file)
                               : QStringLiteral("No row was imported from %1").arg(file));
        return added;
    }
    // Names files go through addNames, which supplies the edit and a hook. The lambda picks the
    // finder or the domain table as the target.
    return addNames([&](CVelmarDoc::Edit &edit, const QueueTimerHook &hook) {
        return toFinder ? ImportNamesFile(path, edit.finder(), hook) : ImportNamesFile(path, edit.domains(), hook);
    });
}

void CMainFrame::OnImport(bool toFinder)
{
    // The finder dialog offers text files only; the Domain Manager dialog also offers .zur files.
    // Both start in the data directory.
    const QString path = toFinder ? QFileDialog::getOpenFileName(this, QStringLiteral("Select The Text File"),
                                                                 GetDataDirectory(), kTextFilter)
                                  : QFileDialog::getOpenFileName(this, QStringLiteral("Select the File"),
                                                                 GetDataDirectory(), kImportFilter);
    ImportFile(path, toFinder);
}

void CMainFrame::OnDeleteSelectedFinder()
{
    // These rows are indexes into the finder data, as in selectedFinderNames.
    const QList<int> rows = selectedRowsOf(m_finderList);
    if (rows.isEmpty())
        return;
    // A single row is named in the question by its record name; several rows are counted.
    if (!confirmDelete(rows.size() == 1
                           ? QStringLiteral("Delete %1 from the Domain Finder?")
                                 .arg(CDomainFinderData::RecordName(m_doc->finder().at(rows.first())).toString())
                           : QStringLiteral("Delete the %1 selected names from the Domain Finder?").arg(rows.size())))
        return;
    m_finderList->clearSelection();
    // As in OnDeleteSelected: the snapshot is taken first and dropped when nothing was deleted.
    m_doc->KeepForUndo(QStringLiteral("Delete %1 name(s)").arg(rows.size()));
    if (DeleteFinderRows(*m_doc, m_engine.get(), rows) == 0)
        m_doc->DiscardLastUndo();
}

void CMainFrame::OnDeleteAvailableFinder()
{
    // No confirmation is asked for this delete. The snapshot is kept only if
    // DeleteAvailableFinderNames removed at least one name, and then the selection is cleared.
    m_doc->KeepForUndo(QStringLiteral("Delete Available Domains"));
    if (DeleteAvailableFinderNames(*m_doc, m_engine.get()) > 0)
        m_finderList->clearSelection();
    else
        m_doc->DiscardLastUndo();
}

bool CMainFrame::confirmDelete(const QString &question)
{
    // With confirmations off, every delete goes ahead without a question.
    if (!Setting::ConfirmDeletes.isOn())
        return true;
    bool optOut = false;
    const QString text =
        question + QStringLiteral("\n\nUndo Delete (Ctrl+Z) brings them back until the project is saved.");
    Prompt *p = prompt();
    // Without a prompt object the answer is No, so the delete is refused.
    const Prompt::Answer answer = p ? p->questionWithOptOut(text, Prompt::YesNo, optOut) : Prompt::No;
    // Opting out turns confirmations off for later deletes, but this answer still decides the
    // present one.
    if (optOut)
        Setting::ConfirmDeletes.set(0);
    return answer == Prompt::Yes;
}

void CMainFrame::OnUndo()
{
    // A failed undo leaves the status bar untouched.
    if (!m_doc->Undo())
        return;
    UpdateStatusBar();
}

void CMainFrame::OnCopyAvailable()
{
    // The clipboard is left unchanged when no name is available.
    const QString text = m_doc->finder().CopyAvailableNames();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
    // The count is the number of '\n' characters, so each line ending counts one name; the notice
    // appears even when nothing was copied.
    showNotice(StatusText::NamesCopied(static_cast<int>(text.count(QLatin1Char('\n')))));
}

void CMainFrame::OnCopyNames(bool selectedOnly)
{
    QStringList names;
    // In the finder the names come from its records, in data order; in the Domain Manager they
    // come in display order.
    if (finderActive()) {
        if (selectedOnly) {
            names = selectedFinderNames();
        } else {
            names.reserve(m_doc->finder().size());
            for (const QString &record : m_doc->finder().records())
                names << CDomainFinderData::RecordName(record).toString();
        }
    } else if (m_doc->workingMode() == DomainManager) {
        names = selectedOnly ? selectedDomainNames() : allDomainNames();
    }
    // Names are joined with CRLF and a CRLF is added after the last one: two names give
    // "a\r\nb\r\n". In Keywords mode the list stays empty and the notice reports 0.
    if (!names.isEmpty())
        QApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    showNotice(StatusText::NamesCopied(static_cast<int>(names.size())));
}

int CMainFrame::AddGeneratedToFinder(const QStringList &names, const QStringList &tlds)
{
    // An empty list returns 0 without switching modes.
    if (names.isEmpty())
        return 0;
    // The switch comes first, so the finder list is shown while its names are added.
    SwitchMode(DomainFinder);
    return addNames([&](CVelmarDoc::Edit &edit, const QueueTimerHook &hook) {
        return AddNamesFromList(names, tlds, edit.finder(), hook);
    });
}

ExportRequest CMainFrame::exportRequest(bool selectedOnly, bool namesOnly, const QString &title) const
{
    const CDomainManagerData &table = m_doc->domains();
    ExportRequest request;
    // Names-only exports use the single "Domain" column; other exports take the column names of
    // the spec the list shows.
    request.columns =
        namesOnly ? QStringList{QStringLiteral("Domain")} : ColumnNamesOfSpec(m_domainModel->GetColumnSpec(false));
    // SelectedDisplayPositions turns the selected view rows into positions of the table;
    // AllDisplayPositions takes every row.
    request.positions =
        selectedOnly ? SelectedDisplayPositions(table, selectedRowsOf(m_domainList)) : AllDisplayPositions(table);
    request.taggedEmails = m_doc->taggedEmails();
    request.progressTitle = title;
    return request;
}

void CMainFrame::OnCopyChosenColumns(bool selectedOnly)
{
    // The dialog starts from the list's present columns; only the columns checked in it are
    // copied.
    CListColSetupDlg dialog(DomainColumnChoices(), m_domainModel->GetColumnSpec(true), CListColSetupDlg::CopyColumns,
                            this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList columns;
    for (const ColumnSpecItem &column : dialog.checkedColumns())
        columns << column.name;
    // An empty choice copies nothing. Chosen columns are always copied comma separated.
    if (!columns.isEmpty())
        OnCopyRows(selectedOnly, QLatin1Char(','), columns);
}

void CMainFrame::OnCopyRows(bool selectedOnly, QChar separator, const QStringList &columns)
{
    ExportRequest request = exportRequest(selectedOnly, false, ExportText::CopyProgress);
    // Columns chosen in the dialog replace the spec's columns; the rows and emails of the request
    // stay.
    if (!columns.isEmpty())
        request.columns = columns;
    const ClipboardPayload payload = BuildClipboardPayload(m_doc->domains(), request, separator);
    // With no rows, neither the clipboard nor the notice is touched.
    if (payload.rows == 0)
        return;
    // Plain text for editors, CSV for spreadsheets that read it from the clipboard.
    auto *mime = new QMimeData;
    mime->setText(payload.plainText);
    mime->setData(kCsvMimeType, payload.csv);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    showNotice(payload.rows == 1 ? QStringLiteral("1 row copied to the clipboard")
                                 : QStringLiteral("%1 rows copied to the clipboard").arg(payload.rows));
}

void CMainFrame::OnExportRows(bool selectedOnly, ExportFormat format)
{
    // The defaults describe a CSV export; the format then changes the filter and suffix, and for
    // raw whois also the title.
    QString title = ExportText::SaveFileTitle;
    QString filter = ExportText::CsvFilter;
    QString suffix = QStringLiteral("csv");
    if (format == ExportFormat::Names) {
        filter = ExportText::TextFilter;
        suffix = QStringLiteral("txt");
    } else if (format == ExportFormat::RawWhois) {
        title = ExportText::SaveRawWhoisTitle;
        filter = ExportText::XmlFilter;
        suffix = ExportText::XmlSuffix;
    }
    // The dialog starts in the data store with the project's name and the suffix: a project named
    // "shop" exporting names starts at "shop.txt".
    const QString start = QDir(dataStorePath()).filePath(m_doc->GetProjectName() + QLatin1Char('.') + suffix);
    // When a path chooser is installed it takes the place of the file dialog.
    QString path = m_exportPathChooser ? m_exportPathChooser(title, start, filter)
                                       : QFileDialog::getSaveFileName(this, title, start, filter);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets the format's suffix, so "list" becomes "list.csv" for a
    // CSV export.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    const ExportResult result = ExportToFile(
        path, format, m_doc->domains(),
        exportRequest(selectedOnly, format == ExportFormat::Names,
                      format == ExportFormat::RawWhois ? ExportText::RawWhoisProgress : ExportText::ExportProgress));
    // On failure the error text is shown and no notice follows.
    if (!result.ok) {
        showMessage(result.error, Prompt::Error);
        return;
    }
    showNotice(QStringLiteral("%1 rows written to %2").arg(result.rows).arg(QDir::toNativeSeparators(path)));
}

void CMainFrame::OnAddFinderToManager(bool availableOnly)
{
    QStringList names;
    if (availableOnly) {
        // Available names come from the finder's copy text, split at CRLF with empty lines
        // dropped.
        names = m_doc->finder().CopyAvailableNames().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    } else {
        names = selectedFinderNames();
    }
    // With nothing to add, a notice says so and the portfolio is untouched.
    if (names.isEmpty()) {
        showNotice(StatusText::NothingToAdd(availableOnly));
        return;
    }
    // The portfolio's own input path: its report says what was added and what it held already.
    AddNamesToManager(names.join(QLatin1Char('\n')), {});
}

void CMainFrame::OnAddToDomainPad()
{
    const QStringList names = finderActive() ? selectedFinderNames() : selectedDomainNames();
    // The domain pad pane's title is updated only when at least one name was added.
    if (m_doc->AddToDomainPad(names) > 0)
        UpdateFrameTitle(PaneId::ScratchPad);
}

void CMainFrame::OnSetDataStorePath()
{
    static const QString heading =
        QStringLiteral("<TextBlock><Bold>Specify a base store path for saving all the projects!</Bold></TextBlock>");
    static const QString body = QStringLiteral(
        "<TextBlock>The software uses multiple files to save projects and will create a new<LineBreak/>directory "
        "within the <Run Foreground='Red'>base store path</Run> for each new project.<LineBreak/><LineBreak/>Use "
        "this option <Bold><Run Foreground='Red'>just once</Run></Bold> and permanently set a directory where "
        "all<LineBreak/>projects get saved to. After that, simply backup this directory and all it's<LineBreak/>"
        "sub-directories whenever you want to archive the projects. Currently it is set to<LineBreak/><LineBreak/>"
        "<Bold>");
    static const QString tail = QStringLiteral("</Bold><LineBreak/><LineBreak/>Do you wish to change the above "
                                               "<Bold>base store path</Bold> now?</TextBlock>");
    // The heading is the question's main text; the body, the path and the tail form its
    // informative text.
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), richFromMarkup(heading),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    // Rich text makes the converted tags and the coloured spans show as formatting.
    box.setTextFormat(Qt::RichText);
    // The path is the user's text: it is shown, never read as markup.
    box.setInformativeText(richFromMarkup(body) + GetDataDirectory().toHtmlEscaped() + richFromMarkup(tail));
    // No and Cancel both leave the store path unchanged.
    if (box.exec() != QMessageBox::Yes)
        return;
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Select Your Directory"), GetDataDirectory());
    // A cancelled folder dialog returns an empty path and changes nothing.
    if (folder.isEmpty())
        return;
    // The notice follows only when SetDataDirectory reports success.
    if (SetDataDirectory(folder))
        showMessage(ProjectText::NewDataStore);
}

} // namespace quintor
