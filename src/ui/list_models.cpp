/*
 * Table models behind the domain list and the finder list, on a shared base that holds the parsed
 * columns, the row colour style and the remembered sort. The base loads and saves columns and
 * colours under a settings section. It also keeps one key per row (a domain serial number, or a
 * hash of a finder record's name), so selections can follow rows across sorts and resets. Each
 * subclass reads its rows from the document, resets on contentChanged and repaints single rows on
 * its per-row signal. Sorting runs through the document, then moves persistent indexes by key and
 * remembers the column by its name.
 */
#include "ui/list_models.h"

#include "data/document.h"
#include "lookup/domain_cell_text.h"
#include "lookup/relookup.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "whois/whois_date.h"
#include "whois/whois_settings.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quintor {

namespace {

const QString kAvailable = QStringLiteral("Available");

QString expiryReason(double daysAhead)
{
    if (daysAhead <= 0) {
        const auto ago = static_cast<qint64>(std::floor(-daysAhead));
        if (ago == 0)
            return QStringLiteral("Expired today");
        return ago == 1 ? QStringLiteral("Expired 1 day ago") : QStringLiteral("Expired %1 days ago").arg(ago);
    }
    const auto days = static_cast<qint64>(std::floor(daysAhead));
    if (days == 0)
        return QStringLiteral("Expires in less than a day");
    return days == 1 ? QStringLiteral("Expires in 1 day") : QStringLiteral("Expires in %1 days").arg(days);
}

// The "#" text of a protected row without its brackets: the padlock says it instead.
QString withoutProtectMarks(QString text)
{
    // Only a leading bracket is removed, together with the first closing bracket after it. "[12]"
    // becomes "12", while "12]" is left as it is.
    if (text.startsWith(u'[')) {
        text.remove(0, 1);
        const qsizetype close = text.indexOf(u']');
        if (close >= 0)
            text.remove(close, 1);
    }
    return text;
}

// Paints on a 16-unit grid scaled by size/16, in the palette's window-text colour, so the icon
// holds one pixmap for each of the three sizes.
QIcon drawnPadlock()
{
    QIcon icon;
    for (const int size : {16, 22, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = QApplication::palette().color(QPalette::WindowText);
        const qreal unit = size / 16.0;
        QPen pen(ink, 1.6 * unit);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The shackle, then the body.
        QPainterPath shackle;
        shackle.moveTo(5 * unit, 8 * unit);
        shackle.lineTo(5 * unit, 5 * unit);
        // A half circle over the top, centred at (8, 5) with radius 3, joins the two legs of the
        // shackle.
        shackle.arcTo(QRectF(5 * unit, 2 * unit, 6 * unit, 6 * unit), 180, -180);
        shackle.lineTo(11 * unit, 8 * unit);
        p.drawPath(shackle);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(3 * unit, 7.5 * unit, 10 * unit, 7.5 * unit), 1.2 * unit, 1.2 * unit);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon WriteProtectIcon()
{
    // The desktop theme's locked icon is used when the theme has one; otherwise the drawn padlock
    // is used.
    const QIcon themed = QIcon::fromTheme(QStringLiteral("object-locked"));
    return themed.isNull() ? drawnPadlock() : themed;
}

namespace {

// The new position of each persistent row after a sort: keyAt(p) is the key now at position
// p, keys the keys the persistent rows had (-1 for none). A key not found gives -1.
template <typename Key, typename KeyAt>
std::vector<int> newPositions(const std::vector<Key> &keys, int count, KeyAt keyAt)
{
    // Sorting and removing duplicates lets each position's key be tested with a binary search. The
    // scan stops once every wanted key is found, and only the first position of a repeated key
    // counts. Example: keys {7, 3, 7} with keyAt giving 3, 9, 7 find 3 at 0 and 7 at 2, so the
    // result is {2, 0, 2}.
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
    // Columns start from the default spec until settings are loaded.
    m_columns = ParseColumnSpec(m_defaultSpec);
}

void CListModelBase::SetColumns(const QString &spec)
{
    // Inside the reset, columnsChanged lets the subclass recount rows and rebuild per-column
    // state. takeRowKeys(false) then takes fresh keys without testing the sort order.
    beginResetModel();
    m_columns = ParseColumnSpec(spec);
    columnsChanged();
    takeRowKeys(false);
    endResetModel();
}

void CListModelBase::SetColumnWidth(int column, int width)
{
    // An out-of-range column is ignored. No signal is sent, since the width is only kept for
    // saving.
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void CListModelBase::SetStyle(const ListViewStyle &style)
{
    m_style = style;
    // An empty model has no valid index range, so the colour roles are refreshed only when at
    // least one cell exists. styleChanged is sent in every case so the legend follows.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
    emit styleChanged();
}

void CListModelBase::setSection(const QString &section, const QString &defaultSpec)
{
    m_section = section;
    m_defaultSpec = defaultSpec;
}

void CListModelBase::LoadSettings()
{
    // SetColumns does not send styleChanged, so it is sent here after both the style and the
    // columns are in place.
    m_style = ListViewStyle::Load(m_section);
    SetColumns(LoadColumnsSpec(m_section, m_defaultSpec));
    emit styleChanged();
}

void CListModelBase::SaveSettings() const
{
    // Both the column spec and the colours are saved while the batch from profile() is alive.
    SettingsTree::Batch batch(profile());
    SaveColumnsSpec(m_section, GetColumnSpec(true));
    m_style.SaveColours(m_section);
}

int CListModelBase::columnCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CListModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range fall back to the base class. Roles other than
    // display give nothing for the model's own headings.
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
    // positions must hold one entry per persistent index, in the same order.
    for (qsizetype i = 0; i < persistent.size(); ++i) {
        const int p = positions[static_cast<size_t>(i)];
        moved.append(p < 0 ? QModelIndex() : index(p, persistent[i].column()));
    }
    changePersistentIndexList(persistent, moved);
}

Qt::SortOrder CListModelBase::ClickHeader(int column)
{
    // Clicking the current sort column while it is ascending sorts descending. Any other click
    // sorts ascending, including a click after the sorted column has gone from view.
    const Qt::SortOrder order =
        (column == sortColumn() && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    sort(column, order);
    return order;
}

int CListModelBase::sortColumn() const
{
    // The sort is found by column name, so it survives columns being reordered. It gives -1 when
    // the sorted column is no longer shown.
    if (m_sortName.isEmpty())
        return -1;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name == m_sortName)
            return i;
    }
    return -1;
}

void CListModelBase::rememberSort(int column, Qt::SortOrder order)
{
    // An invalid column clears the remembered sort. Fresh keys are taken so that a later reset
    // compares against the sorted order.
    m_sortName = column >= 0 && column < m_columns.size() ? m_columns[column].name : QString();
    m_sortOrder = order;
    takeRowKeys(false);
}

void CListModelBase::takeRowKeys(bool reload)
{
    // The previous keys move to m_keysBefore, which RowsAfterReset uses to map old rows to new
    // ones.
    m_keysBefore.swap(m_keys);
    m_keys.resize(static_cast<size_t>(m_rowCount));
    for (int row = 0; row < m_rowCount; ++row)
        m_keys[static_cast<size_t>(row)] = rowKey(row);
    if (!reload || m_sortName.isEmpty())
        return;
    // Rows removed or added at the end leave the others in sorted order; rows that changed
    // places (another filter, an undo) do not.
    QHash<quint64, int> before;
    // Example: old keys A, B, C, D at 0 to 3 and new keys A, C, D give old positions 0, 2, 3,
    // which still rise, so the sort is kept. New keys C, A give 2 then 0, and the remembered sort
    // is cleared. Keys that did not exist before are skipped.
    before.reserve(static_cast<qsizetype>(m_keysBefore.size()));
    for (size_t i = 0; i < m_keysBefore.size(); ++i)
        before.insert(m_keysBefore[i], static_cast<int>(i));
    int last = -1;
    for (const quint64 key : m_keys) {
        const auto it = before.constFind(key);
        if (it == before.constEnd())
            continue;
        if (*it < last) {
            m_sortName.clear();
            return;
        }
        last = *it;
    }
}

std::vector<int> CListModelBase::RowsAfterReset(const std::vector<int> &rowsBefore) const
{
    // Old rows out of range get the all-ones key, and their result is forced to -1 afterwards,
    // even if a current key happens to equal it. A row whose key is gone also gives -1.
    std::vector<quint64> keys;
    keys.reserve(rowsBefore.size());
    for (const int row : rowsBefore) {
        keys.push_back(row >= 0 && static_cast<size_t>(row) < m_keysBefore.size()
                           ? m_keysBefore[static_cast<size_t>(row)]
                           : ~quint64(0));
    }
    std::vector<int> rows =
        newPositions(keys, static_cast<int>(m_keys.size()), [this](int p) { return m_keys[static_cast<size_t>(p)]; });
    for (size_t i = 0; i < rows.size(); ++i) {
        if (keys[i] == ~quint64(0))
            rows[i] = -1;
    }
    return rows;
}

QVariant CListModelBase::rowColourData(int position, RowHighlight highlight, int role) const
{
    // The font does not depend on the row or its highlight; only the colours do.
    const RowColours colours = m_style.rowColours(position, highlight);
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
    // The base constructor only parses the columns. The row count and cell rules are filled here
    // before the first keys are taken.
    columnsChanged();
    takeRowKeys(false);
    // Reads the highlight days and sends styleChanged if they differ from the starting value.
    reloadSettings();
    connect(&m_doc, &CVelmarDoc::contentChanged, this, &CDomainListModel::OnDocumentUpdated);
    connect(&m_doc, &CVelmarDoc::domainRowUpdated, this, &CDomainListModel::UpdateTableRow);
}

void CDomainListModel::reloadSettings()
{
    const int days = Setting::ExpiryHighlightDays.get();
    // An unchanged day count sends nothing, so a document update does not rebuild the legend.
    if (days == m_expiryHighlightDays)
        return;
    m_expiryHighlightDays = days;
    emit styleChanged();
}

quint64 CDomainListModel::rowKey(int row) const
{
    // The key is the serial number shown at that position. There is no range check, so callers
    // keep row below m_rowCount.
    return m_doc.domains().displayList[static_cast<size_t>(row)];
}

void CDomainListModel::columnsChanged()
{
    m_rowCount = static_cast<int>(m_doc.domains().displayList.size());
    // Rules are kept parallel to m_columns, one per column.
    m_rules.clear();
    for (const ColumnSpecItem &c : m_columns)
        m_rules.append(DomainCellRuleFor(c.name));
}

bool CDomainListModel::SelectView(int id)
{
    // Unknown ids change nothing and return false. Before switching, the current view's settings
    // are saved under its section, unless no view has been chosen yet (id 0).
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
    // If the stored id names no view, the default view is tried instead.
    if (!SelectView(id))
        SelectView(kDefaultDomainViewId);
}

int CDomainListModel::TableRowAt(int position) const
{
    const auto &list = m_doc.domains().displayList;
    // Maps a display position through its serial number to a table row. Positions outside the
    // display list give -1.
    if (position < 0 || position >= static_cast<int>(list.size()))
        return -1;
    return m_doc.domains().FindRowBySid(list[static_cast<size_t>(position)]);
}

QString CDomainListModel::GetDisplayText(int position, int column) const
{
    const int row = TableRowAt(position);
    if (row < 0 || column < 0 || column >= m_columns.size())
        return {};
    // A column without a rule falls back to plain text.
    return DomainCellText(m_doc.domains(), row, position, m_columns[column].name,
                          m_rules.value(column, DomainCellRule::Plain));
}

bool CDomainListModel::IsSpecialRow(int position) const
{
    return HighlightOf(position) != RowHighlight::None;
}

RowHighlight CDomainListModel::HighlightOf(int position) const
{
    const int row = TableRowAt(position);
    if (row < 0)
        return RowHighlight::None;
    const CDomainManagerData &t = m_doc.domains();
    // A free name matters more than the date its last registration ran out.
    if (equalFoldAZ(t.GetText(row, Col::Availability), kAvailable))
        return RowHighlight::Available;
    const OleDateTime expiry = t.GetValue(row, Col::RegistryExpiry).toDate();
    if (IsPlausibleDate(expiry)) {
        // The difference is in days. With 30 highlight days, 29.5 rounds down to 29 and is
        // highlighted, while 30.2 rounds down to 30 and is not. Any date already past is
        // highlighted.
        const double ahead = expiry.value - OleDateTime::now().value;
        if (ahead <= 0 || std::floor(ahead) < m_expiryHighlightDays)
            return RowHighlight::Expiring;
    }
    return RowHighlight::None;
}

QString CDomainListModel::HighlightReason(int position) const
{
    const int row = TableRowAt(position);
    if (row < 0)
        return {};
    const CDomainManagerData &t = m_doc.domains();
    QStringList reasons;
    // Unlike HighlightOf, both reasons can appear, one per line. The same day test keeps the
    // tooltip in step with the colour.
    if (equalFoldAZ(t.GetText(row, Col::Availability), kAvailable))
        reasons << kAvailable;
    const OleDateTime expiry = t.GetValue(row, Col::RegistryExpiry).toDate();
    if (IsPlausibleDate(expiry)) {
        const double ahead = expiry.value - OleDateTime::now().value;
        if (ahead <= 0 || std::floor(ahead) < m_expiryHighlightDays)
            reasons << expiryReason(ahead);
    }
    return reasons.join(u'\n');
}

QString CDomainListModel::LookupFailureAt(int position) const
{
    const int row = TableRowAt(position);
    // Failures are looked up by the row's domain text.
    return row >= 0 ? m_doc.lookupFailure(m_doc.domains().GetText(row, Col::Domain)) : QString();
}

bool CDomainListModel::IsWriteProtectedAt(int position) const
{
    const int row = TableRowAt(position);
    // A row is write protected when its number cell text starts with a bracket. These are the same
    // brackets that withoutProtectMarks strips for display.
    return row >= 0 &&
           DomainCellText(m_doc.domains(), row, position, kNumberColumn, DomainCellRule::Number).startsWith(u'[');
}

RowColours CDomainListModel::GetRowColours(int position) const
{
    return style().rowColours(position, HighlightOf(position));
}

void CDomainListModel::SortByHeader(int column, bool ascending)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const auto &list = m_doc.domains().displayList;

    // Persistent indexes are recorded as serial numbers before the display list is reordered, then
    // moved to wherever those numbers land. Rows past the list's end are given -1 and drop out.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<qint64> persistentSids;
    persistentSids.reserve(static_cast<size_t>(persistent.size()));
    for (const QModelIndex &i : persistent)
        persistentSids.push_back(i.row() < static_cast<int>(list.size()) ? qint64(list[static_cast<size_t>(i.row())])
                                                                         : -1);

    const QString &heading = m_columns[column].name;
    // The number column sorts by top-level domain when that setting is on, and by serial number
    // otherwise. Every other heading sorts by its own name.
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
    // The position map describes the old order and is rebuilt on the next lookup.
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
    const DomainCellRule rule = m_rules.value(index.column(), DomainCellRule::Plain);
    // The padlock can appear in the number column and in the write-protect column.
    const bool protectColumn =
        rule == DomainCellRule::Number || equalFoldAZ(m_columns[index.column()].name, Col::WriteProtect);
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = GetDisplayText(index.row(), index.column());
        // The number column is shown without its protection brackets, since the padlock shows them
        // instead.
        return rule == DomainCellRule::Number ? withoutProtectMarks(text) : text;
    }
    case Qt::DecorationRole:
        // A failed last lookup is marked beside the name; write protection in its columns.
        if (equalFoldAZ(m_columns[index.column()].name, Col::Domain) && !LookupFailureAt(index.row()).isEmpty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (!protectColumn || !IsWriteProtectedAt(index.row()))
            return {};
        // The icon is made on first use and then kept for later calls.
        if (m_lockIcon.isNull())
            m_lockIcon = WriteProtectIcon();
        return m_lockIcon;
    case Qt::ToolTipRole: {
        QString tip = HighlightReason(index.row());
        // Each tooltip part starts on its own line, and a row with no parts gets no tooltip.
        if (protectColumn && IsWriteProtectedAt(index.row()))
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Write protected");
        if (const QString failure = LookupFailureAt(index.row()); !failure.isEmpty())
            tip +=
                (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Last lookup failed: ") + failure;
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        // Fonts do not depend on the highlight, so the highlight is not worked out for the font
        // role.
        return rowColourData(index.row(), role == Qt::FontRole ? RowHighlight::None : HighlightOf(index.row()), role);
    default:
        return {};
    }
}

void CDomainListModel::OnDocumentUpdated()
{
    // Any content change resets the whole model. The highlight days are reread, rows recounted and
    // the position map marked stale. Keys are taken with reload, so a sort that no longer holds is
    // forgotten.
    beginResetModel();
    reloadSettings();
    m_rowCount = static_cast<int>(m_doc.domains().displayList.size());
    m_positionsValid = false;
    takeRowKeys(true);
    endResetModel();
}

void CDomainListModel::UpdateTableRow(int tableRow)
{
    if (tableRow < 0 || tableRow >= m_doc.domains().GetSize() || m_columns.isEmpty())
        return;
    // Table rows that are not in the current display list are ignored.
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
    // Example: 1,000 shown rows give a limit of 4,000. A nextSid of 5,000 falls back to
    // GetDisplayPosition, while a nextSid of 3,000 builds a map of 3,001 entries.
    if (t.nextSid > limit)
        return t.GetDisplayPosition(tableRow);
    if (!m_positionsValid) {
        // Every slot starts at -1, so serial numbers that are not shown map to -1. The map is
        // rebuilt only after a sort or a document update marks it stale.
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
    // There is no columnsChanged call here because the finder's row count is set directly.
    m_rowCount = m_doc.finder().size();
    takeRowKeys(false);
    connect(&m_doc, &CVelmarDoc::contentChanged, this, &CFinderListModel::OnDocumentUpdated);
    connect(&m_doc, &CVelmarDoc::finderRecordUpdated, this, &CFinderListModel::UpdateRecord);
}

void CFinderListModel::columnsChanged()
{
    // Columns do not change the finder's rows; only the count is refreshed.
    m_rowCount = m_doc.finder().size();
}

bool CFinderListModel::IsAvailableRow(int row) const
{
    // Rows outside the finder give false rather than reaching at().
    return row >= 0 && row < m_doc.finder().size() && CDomainFinderData::IsAvailableRecord(m_doc.finder().at(row));
}

RowColours CFinderListModel::GetRowColours(int row) const
{
    return style().rowColours(row, IsAvailableRow(row) ? RowHighlight::Available : RowHighlight::None);
}

quint64 CFinderListModel::rowKey(int row) const
{
    // A record keeps its name; its place in the list changes with inserts, deletes and sorts.
    return qHash(CDomainFinderData::RecordName(m_doc.finder().at(row)), size_t(0));
}

bool CFinderListModel::SortByHeader(int column, bool ascending)
{
    if (column < 0 || column >= m_columns.size())
        return false;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> order;
    // The document is given a descending flag and fills order. The code below reads order[p] as
    // the old row now at position p.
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
    // Only a sort that happened is remembered. layoutChanged is sent in every case to pair with
    // layoutAboutToBeChanged.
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
    case Qt::ToolTipRole:
        // Available records are the only finder rows with a tooltip.
        return IsAvailableRow(index.row()) ? QVariant(kAvailable) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        // The font role skips the availability test, since fonts do not depend on it.
        return rowColourData(
            index.row(),
            role != Qt::FontRole && IsAvailableRow(index.row()) ? RowHighlight::Available : RowHighlight::None, role);
    default:
        return {};
    }
}

void CFinderListModel::OnDocumentUpdated()
{
    beginResetModel();
    m_rowCount = m_doc.finder().size();
    takeRowKeys(true);
    endResetModel();
}

void CFinderListModel::UpdateRecord(int index)
{
    if (index < 0 || index >= m_rowCount || m_columns.isEmpty())
        return;
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
}

} // namespace quintor
