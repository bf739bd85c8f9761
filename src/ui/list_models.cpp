#include "ui/list_models.h"

#include "data/document.h"
#include "lookup/domain_cell_text.h"
#include "lookup/relookup.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "whois/whois_date.h"
#include "whois/whois_settings.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quintor {

namespace {

const QString kAvailable = QStringLiteral("Available");

// The new position of each persistent row after a sort: keyAt(p) is the key now at position
// p, keys the keys the persistent rows had (-1 for none). A key not found gives -1.
template <typename Key, typename KeyAt>
std::vector<int> newPositions(const std::vector<Key> &keys, int count, KeyAt keyAt)
{
    std::vector<Key> wanted(keys);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    QHash<Key, int> found;
    for (int p = 0; p < count && found.size() < static_cast<qsizetype>(wanted.size()); ++p) {
        const Key key = keyAt(p);
        if (std::binary_search(wanted.begin(), wanted.end(), key) && !found.contains(key))
            found.insert(key, p);
    }
    std::vector<int> positions;
    positions.reserve(keys.size());
    for (const Key &key : keys)
        positions.push_back(found.value(key, -1));
    return positions;
}

} // namespace

// ---- CListModelBase

CListModelBase::CListModelBase(QString section, QString defaultSpec, QObject *parent)
    : QAbstractTableModel(parent), m_section(std::move(section)), m_defaultSpec(std::move(defaultSpec))
{
    m_columns = ParseColumnSpec(m_defaultSpec);
}

void CListModelBase::SetColumns(const QString &spec)
{
    beginResetModel();
    m_columns = ParseColumnSpec(spec);
    resetSortState();
    columnsChanged();
    endResetModel();
}

void CListModelBase::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void CListModelBase::SetStyle(const ListViewStyle &style)
{
    m_style = style;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

void CListModelBase::setSection(const QString &section, const QString &defaultSpec)
{
    m_section = section;
    m_defaultSpec = defaultSpec;
}

void CListModelBase::LoadSettings()
{
    m_style = ListViewStyle::Load(m_section);
    SetColumns(LoadColumnsSpec(m_section, m_defaultSpec));
}

void CListModelBase::SaveSettings() const
{
    SettingsTree::Batch batch(profile());
    SaveColumnsSpec(m_section, GetColumnSpec(true));
    m_style.SaveColours(m_section);
}

int CListModelBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CListModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].name;
    return {};
}

int CListModelBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

void CListModelBase::movePersistentRows(const QModelIndexList &persistent, const std::vector<int> &positions)
{
    // Selections and the current item follow their rows to the new places; -1: gone.
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (qsizetype i = 0; i < persistent.size(); ++i) {
        const int p = positions[static_cast<size_t>(i)];
        moved.append(p < 0 ? QModelIndex() : index(p, persistent[i].column()));
    }
    changePersistentIndexList(persistent, moved);
}

Qt::SortOrder CListModelBase::ClickHeader(int column)
{
    const Qt::SortOrder order =
        (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sort(column, order);
    return order;
}

QVariant CListModelBase::colourData(int position, bool special, int role) const
{
    const RowColours colours = m_style.rowColours(position, special);
    if (role == Qt::BackgroundRole)
        return colours.back;
    if (role == Qt::ForegroundRole)
        return colours.text;
    if (role == Qt::FontRole)
        return m_style.font.toQFont();
    return {};
}

// ---- CDomainListModel

CDomainListModel::CDomainListModel(CVelmarDoc &doc, QObject *parent)
    : CListModelBase(ListSection::DomainListView, kDomainListDefaultSpec, parent), m_doc(doc)
{
    columnsChanged();
    reloadSettings();
    connect(&m_doc, &CVelmarDoc::contentChanged, this, &CDomainListModel::OnDocumentUpdated);
    connect(&m_doc, &CVelmarDoc::domainRowUpdated, this, &CDomainListModel::UpdateTableRow);
}

void CDomainListModel::reloadSettings()
{
    m_expiryHighlightDays = Setting::ExpiryHighlightDays.get();
}

void CDomainListModel::columnsChanged()
{
    m_rowCount = static_cast<int>(m_doc.domains().displayList.size());
    m_rules.clear();
    for (const ColumnSpecItem &c : m_columns)
        m_rules.append(DomainCellRuleFor(c.name));
}

bool CDomainListModel::SelectView(int id)
{
    const DomainViewDef *view = FindDomainView(id);
    if (!view)
        return false;
    if (m_viewId != 0)
        SaveSettings();
    setSection(view->name, view->defaultSpec);
    m_viewId = id;
    reloadSettings();
    LoadSettings();
    Setting::DomainViewId.set(id);
    return true;
}

void CDomainListModel::SelectStoredView()
{
    const int id = Setting::DomainViewId.get();
    if (!SelectView(id))
        SelectView(kDefaultDomainViewId);
}

int CDomainListModel::TableRowAt(int position) const
{
    const auto &list = m_doc.domains().displayList;
    if (position < 0 || position >= static_cast<int>(list.size()))
        return -1;
    return m_doc.domains().FindRowBySid(list[static_cast<size_t>(position)]);
}

QString CDomainListModel::GetDisplayText(int position, int column) const
{
    const int row = TableRowAt(position);
    if (row < 0 || column < 0 || column >= m_columns.size())
        return {};
    return DomainCellText(m_doc.domains(), row, position, m_columns[column].name,
                          m_rules.value(column, DomainCellRule::Plain));
}

bool CDomainListModel::IsSpecialRow(int position) const
{
    const int row = TableRowAt(position);
    if (row < 0)
        return false;
    const CDomainManagerData &t = m_doc.domains();
    const OleDateTime expiry = t.GetValue(row, Col::RegistryExpiry).toDate();
    if (IsPlausibleDate(expiry)) {
        const double ahead = expiry.value - OleDateTime::now().value;
        if (ahead <= 0 || std::floor(ahead) < m_expiryHighlightDays)
            return true;
    }
    return equalFoldAZ(t.GetText(row, Col::Availability), kAvailable);
}

RowColours CDomainListModel::GetRowColours(int position) const
{
    return style().rowColours(position, IsSpecialRow(position));
}

void CDomainListModel::SortByHeader(int column, bool ascending)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const auto &list = m_doc.domains().displayList;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<qint64> persistentSids;
    persistentSids.reserve(static_cast<size_t>(persistent.size()));
    for (const QModelIndex &i : persistent)
        persistentSids.push_back(i.row() < static_cast<int>(list.size()) ? qint64(list[static_cast<size_t>(i.row())])
                                                                         : -1);

    const QString &heading = m_columns[column].name;
    if (heading != kNumberColumn)
        m_doc.SortDomainDisplay(heading, ascending);
    else if (Setting::SortTldWise.isOn())
        m_doc.SortDomainDisplayByTld(ascending);
    else
        m_doc.SortDomainDisplay(Col::SID, ascending);

    if (!persistent.isEmpty()) {
        const std::vector<int> positions = newPositions(persistentSids, static_cast<int>(list.size()), [&list](int p) {
            return qint64(list[static_cast<size_t>(p)]);
        });
        movePersistentRows(persistent, positions);
    }
    rememberSort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_positionsValid = false;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CDomainListModel::sort(int column, Qt::SortOrder order)
{
    SortByHeader(column, order == Qt::AscendingOrder);
}

QVariant CDomainListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return GetDisplayText(index.row(), index.column());
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return colourData(index.row(), role == Qt::FontRole ? false : IsSpecialRow(index.row()), role);
    default:
        return {};
    }
}

void CDomainListModel::OnDocumentUpdated()
{
    beginResetModel();
    reloadSettings();
    m_rowCount = static_cast<int>(m_doc.domains().displayList.size());
    m_positionsValid = false;
    endResetModel();
}

void CDomainListModel::UpdateTableRow(int tableRow)
{
    if (tableRow < 0 || tableRow >= m_doc.domains().GetSize() || m_columns.isEmpty())
        return;
    const int position = displayPosition(tableRow);
    if (position < 0 || position >= m_rowCount)
        return;
    emit dataChanged(index(position, 0), index(position, columnCount() - 1));
}

int CDomainListModel::displayPosition(int tableRow) const
{
    const CDomainManagerData &t = m_doc.domains();
    const quint32 sid = t.SidOfRow(tableRow);
    // Finished lookups redraw one row each; a map from serial number to display position,
    // built once per display list, spares a scan of a million entries for every one. A
    // table whose numbers are spread far apart is scanned instead.
    const size_t limit = std::max<size_t>(1024, t.displayList.size() * 4);
    if (t.nextSid > limit)
        return t.GetDisplayPosition(tableRow);
    if (!m_positionsValid) {
        m_positions.assign(t.nextSid + 1, -1);
        for (size_t i = 0; i < t.displayList.size(); ++i) {
            const quint32 shown = t.displayList[i];
            if (shown < m_positions.size())
                m_positions[shown] = static_cast<int>(i);
        }
        m_positionsValid = true;
    }
    return sid < m_positions.size() ? m_positions[sid] : -1;
}

// ---- CFinderListModel

CFinderListModel::CFinderListModel(CVelmarDoc &doc, QObject *parent)
    : CListModelBase(ListSection::FinderView, kFinderDefaultSpec, parent), m_doc(doc)
{
    m_rowCount = m_doc.finder().size();
    connect(&m_doc, &CVelmarDoc::contentChanged, this, &CFinderListModel::OnDocumentUpdated);
    connect(&m_doc, &CVelmarDoc::finderRecordUpdated, this, &CFinderListModel::UpdateRecord);
}

void CFinderListModel::columnsChanged()
{
    m_rowCount = m_doc.finder().size();
}

bool CFinderListModel::IsAvailableRow(int row) const
{
    return row >= 0 && row < m_doc.finder().size() && CDomainFinderData::IsAvailableRecord(m_doc.finder().at(row));
}

RowColours CFinderListModel::GetRowColours(int row) const
{
    return style().rowColours(row, IsAvailableRow(row));
}

bool CFinderListModel::SortByHeader(int column, bool ascending)
{
    if (column < 0 || column >= m_columns.size())
        return false;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> order;
    const bool sorted = m_doc.SortFinder(m_columns[column].name, !ascending, &order);

    if (sorted && !persistent.isEmpty()) {
        // The records moved as the order says: each persistent row follows its record.
        std::vector<int> rows;
        rows.reserve(static_cast<size_t>(persistent.size()));
        for (const QModelIndex &i : persistent)
            rows.push_back(i.row() < static_cast<int>(order.size()) ? i.row() : -1);
        const std::vector<int> positions = newPositions(rows, static_cast<int>(order.size()),
                                                        [&order](int p) { return order[static_cast<size_t>(p)]; });
        movePersistentRows(persistent, positions);
    }
    if (sorted)
        rememberSort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return sorted;
}

void CFinderListModel::sort(int column, Qt::SortOrder order)
{
    SortByHeader(column, order == Qt::AscendingOrder);
}

QVariant CFinderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_doc.finder().GetFinderCell(index.row(), m_columns[index.column()].name);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return colourData(index.row(), role == Qt::FontRole ? false : IsAvailableRow(index.row()), role);
    default:
        return {};
    }
}

void CFinderListModel::OnDocumentUpdated()
{
    beginResetModel();
    m_rowCount = m_doc.finder().size();
    endResetModel();
}

void CFinderListModel::UpdateRecord(int index)
{
    if (index < 0 || index >= m_rowCount || m_columns.isEmpty())
        return;
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
}

} // namespace quintor
