#include "ui/list_models.h"

#include "data/document.h"
#include "lookup/relookup.h"
#include "platform/settings_tree.h"
#include "whois/whois_date.h"
#include "whois/whois_settings.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace quintor {

namespace {

const QString kNumberColumn = QStringLiteral("#");
const QString kTldHeading = QStringLiteral("TLD");
const QString kEdited = QStringLiteral("Edited");
const QString kPingTime = QStringLiteral("Ping Time");
const QString kTmRecords = QStringLiteral("US Tm Records");
const QString kAvailable = QStringLiteral("Available");

// A flag cell is set when its number is non-zero; a text cell when it reads true, 1 or yes.
bool flagSet(const CDomainManagerData &t, int row, const QString &column)
{
    const CGenericData v = t.GetValue(row, column);
    if (v.kind() == CGenericData::VT_BSTR)
        return column == Col::WriteProtect ? IsWriteProtected(t, row) : v.toLong() != 0;
    return v.toLong() != 0;
}

QStringView tldOf(QStringView domain)
{
    const qsizetype dot = domain.lastIndexOf(u'.');
    return dot < 0 ? domain : domain.mid(dot + 1);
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
    connect(&m_doc, &CVelmarDoc::updated, this, &CDomainListModel::OnDocumentUpdated);
}

void CDomainListModel::reloadSettings()
{
    m_expiryHighlightDays =
        profileInt(ViewSetting::AlertSettings, ViewSetting::ExpiryHighlightDays, ViewSetting::kExpiryHighlightDefault);
}

void CDomainListModel::columnsChanged()
{
    m_rowCount = static_cast<int>(m_doc.domains.displayList.size());
    m_rules.clear();
    for (const ColumnSpecItem &c : m_columns) {
        const QString &n = c.name;
        CellRule rule = CellRule::Plain;
        if (n == kNumberColumn)
            rule = CellRule::Number;
        else if (equalFoldAZ(n, Col::Registrar))
            rule = CellRule::Registrar;
        else if (foldAZ(n).contains(QStringLiteral("alexa")))
            rule = CellRule::Alexa;
        else if (equalFoldAZ(n, kPingTime))
            rule = CellRule::PingTime;
        else if (equalFoldAZ(n, kTmRecords))
            rule = CellRule::TmRecords;
        else if (n.size() == 3 && n.startsWith(QStringLiteral("NS"), Qt::CaseInsensitive))
            rule = CellRule::NameServer;
        m_rules.append(rule);
    }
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
    writeProfileInt(ViewSetting::Settings, ViewSetting::DomainViewId, id);
    return true;
}

void CDomainListModel::SelectStoredView()
{
    const int id = profileInt(ViewSetting::Settings, ViewSetting::DomainViewId, kDefaultDomainViewId);
    if (!SelectView(id))
        SelectView(kDefaultDomainViewId);
}

int CDomainListModel::TableRowAt(int position) const
{
    const auto &list = m_doc.domains.displayList;
    if (position < 0 || position >= static_cast<int>(list.size()))
        return -1;
    return m_doc.domains.FindRowBySid(list[static_cast<size_t>(position)]);
}

QString CDomainListModel::GetDisplayText(int position, int column) const
{
    const int row = TableRowAt(position);
    if (row < 0 || column < 0 || column >= m_columns.size())
        return {};
    const CDomainManagerData &t = m_doc.domains;
    const QString &name = m_columns[column].name;
    const CellRule rule = m_rules.value(column, CellRule::Plain);

    if (rule == CellRule::Number) {
        QString text = QString::number(position + 1);
        if (flagSet(t, row, Col::WriteProtect))
            text = u'[' + text + u']';
        if (flagSet(t, row, kEdited))
            text += QStringLiteral(" ~");
        return text;
    }
    if (rule == CellRule::Registrar)
        return GetRegistrarAlias(t.GetText(row, Col::Registrar));

    const CGenericData cell = t.GetValue(row, name);
    if (cell.kind() == CGenericData::VT_DATE)
        return IsPlausibleDate(cell.toDate()) ? t.GetText(row, name) : QStringLiteral("-");
    if (cell.isEmpty()) {
        // A missing date shows as "-" like an invalid one.
        const int heading = t.FindHeading(name);
        if (heading >= 0 && t.headings().kinds().value(heading) == CGenericData::VT_DATE)
            return QStringLiteral("-");
        return {};
    }
    const QString text = t.GetText(row, name);
    const bool minusOne = text == QStringLiteral("-1");
    switch (rule) {
    case CellRule::Alexa:
        return (minusOne || text == QStringLiteral("0")) ? QString() : text;
    case CellRule::PingTime:
        return minusOne ? QStringLiteral("Fail") : text;
    case CellRule::TmRecords:
        return minusOne ? QStringLiteral("E") : text;
    case CellRule::NameServer:
        return text.toLower();
    default:
        return text;
    }
}

bool CDomainListModel::IsSpecialRow(int position) const
{
    const int row = TableRowAt(position);
    if (row < 0)
        return false;
    const CDomainManagerData &t = m_doc.domains;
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
    CDomainManagerData &t = m_doc.domains;
    auto &list = t.displayList;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<quint32> persistentSids;
    persistentSids.reserve(static_cast<size_t>(persistent.size()));
    for (const QModelIndex &i : persistent)
        persistentSids.push_back(i.row() < static_cast<int>(list.size()) ? list[static_cast<size_t>(i.row())] : 0);

    QString heading = m_columns[column].name;
    if (heading == kNumberColumn)
        heading = profileInt(ViewSetting::Settings, ViewSetting::SortTldWise, 1) != 0 ? kTldHeading : Col::SID;

    if (heading == kTldHeading) {
        const int domainCol = t.FindHeading(Col::Domain);
        const int sign = ascending ? 1 : -1;
        if (domainCol >= 0) {
            t.Sort([domainCol, sign](const CGenericDataRow &a, const CGenericDataRow &b) {
                if (a.kindAt(domainCol) != CGenericData::VT_BSTR || b.kindAt(domainCol) != CGenericData::VT_BSTR)
                    return 0;
                const int c = compareFoldAZ(tldOf(a.textAt(domainCol)), tldOf(b.textAt(domainCol)));
                return sign * (c > 0 ? 1 : (c < 0 ? -1 : 0));
            });
        }
    } else {
        t.SortByColumn(heading, ascending);
    }

    // The same rows stay displayed, now in the table's new order.
    const QSet<quint32> shown(list.begin(), list.end());
    std::vector<quint32> reordered;
    reordered.reserve(list.size());
    for (int r = 0; r < t.GetSize(); ++r) {
        const quint32 sid = t.SidOfRow(r);
        if (shown.contains(sid))
            reordered.push_back(sid);
    }
    list = std::move(reordered);
    t.SortByColumn(Col::SID, false);

    if (!persistent.isEmpty()) {
        QHash<quint32, int> positionOf;
        positionOf.reserve(static_cast<qsizetype>(list.size()));
        for (size_t p = 0; p < list.size(); ++p)
            positionOf.insert(list[p], static_cast<int>(p));
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            const int p = positionOf.value(persistentSids[static_cast<size_t>(i)], -1);
            moved.append(p < 0 ? QModelIndex() : index(p, persistent[i].column()));
        }
        changePersistentIndexList(persistent, moved);
    }
    rememberSort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CDomainListModel::sort(int column, Qt::SortOrder order)
{
    SortByHeader(column, order == Qt::AscendingOrder);
}

int CDomainListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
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

void CDomainListModel::OnDocumentUpdated(int hint)
{
    if (hint != CVelmarDoc::HintAll)
        return;
    beginResetModel();
    reloadSettings();
    m_rowCount = static_cast<int>(m_doc.domains.displayList.size());
    endResetModel();
}

void CDomainListModel::UpdateTableRow(int tableRow)
{
    if (tableRow < 0 || tableRow >= m_doc.domains.GetSize() || m_columns.isEmpty())
        return;
    const int position = m_doc.domains.GetDisplayPosition(tableRow);
    if (position < 0 || position >= m_rowCount)
        return;
    emit dataChanged(index(position, 0), index(position, columnCount() - 1));
}

// ---- CFinderListModel

CFinderListModel::CFinderListModel(CVelmarDoc &doc, QObject *parent)
    : CListModelBase(ListSection::FinderView, kFinderDefaultSpec, parent), m_doc(doc)
{
    m_rowCount = m_doc.finder.size();
    connect(&m_doc, &CVelmarDoc::updated, this, &CFinderListModel::OnDocumentUpdated);
    connect(&m_doc, &CVelmarDoc::finderRecordUpdated, this, &CFinderListModel::UpdateRecord);
}

void CFinderListModel::columnsChanged()
{
    m_rowCount = m_doc.finder.size();
}

bool CFinderListModel::IsAvailableRow(int row) const
{
    return row >= 0 && row < m_doc.finder.size() && CDomainFinderData::IsAvailableRecord(m_doc.finder.at(row));
}

RowColours CFinderListModel::GetRowColours(int row) const
{
    return style().rowColours(row, IsAvailableRow(row));
}

bool CFinderListModel::SortByHeader(int column, bool ascending)
{
    if (column < 0 || column >= m_columns.size())
        return false;
    CDomainFinderData &finder = m_doc.finder;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    QStringList persistentNames;
    persistentNames.reserve(persistent.size());
    for (const QModelIndex &i : persistent)
        persistentNames.append(i.row() < finder.size() ? CDomainFinderData::RecordName(finder.at(i.row())).toString()
                                                       : QString());

    const bool sorted = finder.SortFinder(m_columns[column].name, !ascending);

    if (sorted && !persistent.isEmpty()) {
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            const int p = persistentNames[i].isEmpty() ? -1 : finder.FindRecord(persistentNames[i]);
            moved.append(p < 0 ? QModelIndex() : index(p, persistent[i].column()));
        }
        changePersistentIndexList(persistent, moved);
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

int CFinderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

QVariant CFinderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_doc.finder.GetFinderCell(index.row(), m_columns[index.column()].name);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return colourData(index.row(), role == Qt::FontRole ? false : IsAvailableRow(index.row()), role);
    default:
        return {};
    }
}

void CFinderListModel::OnDocumentUpdated(int hint)
{
    if (hint != CVelmarDoc::HintAll)
        return;
    beginResetModel();
    m_rowCount = m_doc.finder.size();
    endResetModel();
}

void CFinderListModel::UpdateRecord(int index)
{
    if (index < 0 || index >= m_rowCount || m_columns.isEmpty())
        return;
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
}

} // namespace quintor
