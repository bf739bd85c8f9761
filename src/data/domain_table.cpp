/*
 * Holds the Domain Manager table: rows of named cells, each domain carrying a serial number (SID)
 * handed out from nextSid, plus the category list, the pivot and displayList, the SIDs shown in
 * the order they are shown. FindRowBySid binary-searches the rows, so rows are kept in rising SID
 * order: AddDomain appends rising SIDs, and RebuildIndex and displayInOrder re-sort by SID when
 * they find the order broken. FindDomainRow goes through a lazily built name-to-SID index that the
 * row-change hooks mark stale, and AddDomain checks duplicates against a case-folded name set that
 * lives from BeginAddDomains to EndAddDomains. Load reads what Store writes, in the same order,
 * and repairs missing or repeated serial numbers.
 */
#include "data/domain_table.h"

#include "data/archive.h"
#include "platform/prompt.h"

#include <algorithm>
#include <limits>

namespace quintor {

namespace {
// The filter name RebuildIndex sets, since it then displays every row.
const QString kAllDomainsFilter = QStringLiteral("all domains");
// From this many names on, DeleteDomains scans the table once against a set of folded names
// instead of looking up each name.
constexpr int kSortedDeleteThreshold = 1000;
// Deletes of more than this many names show a progress dialog.
constexpr int kProgressThreshold = 100;

// The text after the last "." of a domain name (the whole name when it has none).
QStringView tldOf(QStringView domain)
{
    // "shop.example.com" gives "com", "localhost" gives itself, and "name." gives an empty view.
    const qsizetype dot = domain.lastIndexOf(u'.');
    return dot < 0 ? domain : domain.mid(dot + 1);
}
} // namespace

const QStringList &DefaultCategories()
{
    // Built once on first call; the constructor, ResetTable and Load fall back to it.
    static const QStringList names{
        QStringLiteral("All Domains"),          QStringLiteral("Parked Domains"),
        QStringLiteral("Personal Domains"),     QStringLiteral("Business Domains"),
        QStringLiteral("Competitor Domains"),   QStringLiteral("Bookmarked Domains"),
        QStringLiteral("Keyword Domains"),      QStringLiteral("High Traffic Domains"),
        QStringLiteral("Low Traffic Domains"),  QStringLiteral("Most Important Domains"),
        QStringLiteral("Unimportant Domains"),  QStringLiteral("Desired Domains")};
    return names;
}

CBINDomainManagerData::CBINDomainManagerData()
{
    categories = DefaultCategories();
}

void CBINDomainManagerData::BeginAddDomains()
{
    // An empty table restarts numbering at 1; a nextSid of 0 is also reset, so 0 is never handed
    // out, which lets SidOfRow use 0 for "no row".
    if (GetSize() == 0 || nextSid < 1)
        nextSid = 1;
    m_batchNames.clear();
    // Every existing name goes into the set A-Z folded, so AddDomain rejects duplicates regardless
    // of case; without a Domain column the set stays empty.
    const int col = FindHeading(Col::Domain);
    if (col >= 0) {
        m_batchNames.reserve(GetSize());
        for (const CGenericDataRow &r : m_rows) {
            if (r.kindAt(col) == CGenericData::VT_BSTR)
                m_batchNames.insert(foldAZ(r.textAt(col)));
            else
                m_batchNames.insert(foldAZ(r.GetCell(col).text()));
        }
    }
    m_batchOpen = true;
}

bool CBINDomainManagerData::AddDomain(const QString &name)
{
    const QString trimmed = name.trimmed();
    // A batch opened here stays open, with its set, until EndAddDomains is called.
    if (!m_batchOpen)
        BeginAddDomains();
    const QString folded = foldAZ(trimmed);
    // With "example.COM" in the table, "Example.com" folds to the same key and is refused; nothing
    // is added.
    if (m_batchNames.contains(folded))
        return false;
    m_batchNames.insert(folded);
    const int row = GetSize();
    const quint32 sid = nextSid;
    // m_adding stops OnValueWritten from marking the exact index stale for these two writes; the
    // index is updated by hand below instead.
    m_adding = true;
    SetString(row, Col::Domain, trimmed);
    SetLong(row, Col::SID, static_cast<qint32>(sid));
    m_adding = false;
    // The new row is shown at the end of the current display, whatever filter is active.
    displayList.push_back(sid);
    ++nextSid;
    // A name already present keeps the SID of its first row, the same rule buildExactIndex uses.
    if (m_exactValid && !m_exactNames.contains(trimmed))
        m_exactNames.insert(trimmed, sid);
    return true;
}

void CBINDomainManagerData::EndAddDomains()
{
    m_batchNames.clear();
    // Releases the set's memory, which can be large after a big import.
    m_batchNames.squeeze();
    m_batchOpen = false;
}

quint32 CBINDomainManagerData::SidOfRow(int row) const
{
    const int col = FindHeading(Col::SID);
    // Returns 0 for a row out of range or a table without a SID column.
    if (row < 0 || row >= GetSize() || col < 0)
        return 0;
    return static_cast<quint32>(m_rows[static_cast<size_t>(row)].GetCell(col).toLong());
}

int CBINDomainManagerData::FindRowBySid(quint32 sid) const
{
    const int col = FindHeading(Col::SID);
    if (col < 0)
        return -1;
    // Binary search, valid only while rows are in rising SID order. With SIDs 1,2,5,9 and sid 5:
    // mid 1 holds 2, so low becomes 2; mid 2 holds 5 and is returned. VT_I4 cells are read from
    // their bits without conversion.
    int low = 0;
    int high = GetSize() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const CGenericDataRow &r = m_rows[static_cast<size_t>(mid)];
        const quint32 v = r.kindAt(col) == CGenericData::VT_I4 ? static_cast<quint32>(r.bitsAt(col))
                                                               : static_cast<quint32>(r.GetCell(col).toLong());
        if (v == sid)
            return mid;
        if (v < sid)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

void CBINDomainManagerData::buildExactIndex() const
{
    // Maps each exact, case-sensitive name to its SID; the first row of a name wins and rows whose
    // name cell is not text are skipped.
    m_exactNames.clear();
    const int dcol = FindHeading(Col::Domain);
    const int scol = FindHeading(Col::SID);
    if (dcol >= 0 && scol >= 0) {
        m_exactNames.reserve(GetSize());
        for (const CGenericDataRow &r : m_rows) {
            if (r.kindAt(dcol) != CGenericData::VT_BSTR)
                continue;
            const QString name = r.textAt(dcol).toString();
            if (!m_exactNames.contains(name))
                m_exactNames.insert(name, static_cast<quint32>(r.GetCell(scol).toLong()));
        }
    }
    m_exactValid = true;
}

int CBINDomainManagerData::FindDomainRow(const QString &name) const
{
    const int dcol = FindHeading(Col::Domain);
    if (dcol < 0 || name.isEmpty())
        return -1;
    // The first pass trusts the index; if the row it leads to no longer holds the name, the index
    // is rebuilt and asked once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_exactValid)
            buildExactIndex();
        const auto it = m_exactNames.constFind(name);
        // A name the index does not hold is reported absent at once.
        if (it == m_exactNames.constEnd())
            return -1;
        const int row = FindRowBySid(*it);
        // Confirms the row still carries exactly this name, since rows can change after the index
        // was built.
        if (row >= 0 && m_rows[static_cast<size_t>(row)].textAt(dcol) == name)
            return row;
        m_exactValid = false; // stale: rows were changed behind the index
    }
    // Serial numbers that repeat (a damaged file) defeat the index: search the plain way.
    return FindRowByText(Col::Domain, name);
}

int CBINDomainManagerData::GetDisplayPosition(int row) const
{
    if (row < 0 || row >= GetSize())
        return -1;
    const quint32 sid = SidOfRow(row);
    // A linear search of displayList; -1 when the row is hidden by the current filter.
    const auto it = std::find(displayList.begin(), displayList.end(), sid);
    return it == displayList.end() ? -1 : static_cast<int>(it - displayList.begin());
}

QString CBINDomainManagerData::GetCategoryColumnName(const QString &category)
{
    QString name = category;
    // "  High   Traffic " collapses to " High Traffic ", trimmed to "[High Traffic]".
    while (name.contains(QStringLiteral("  ")))
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
    return QLatin1Char('[') + name.trimmed() + QLatin1Char(']');
}

bool CBINDomainManagerData::RemoveRow(int index)
{
    if (index < 0 || index >= GetSize())
        return false;
    // Another row may carry the same name: the index is rebuilt rather than edited.
    m_exactValid = false;
    return CPivotedTableData::RemoveRow(index);
}

void CBINDomainManagerData::OnValueWritten(int row, int column)
{
    Q_UNUSED(row);
    // Any write to a name or SID cell outside AddDomain makes the index stale.
    if (!m_adding && (column == FindHeading(Col::Domain) || column == FindHeading(Col::SID)))
        m_exactValid = false;
}

void CBINDomainManagerData::OnRowsRemoved()
{
    m_exactValid = false;
}

void CBINDomainManagerData::OnTableChanged(int hint)
{
    Q_UNUSED(hint);
    // The index is also emptied, not only marked, to free its memory.
    m_exactNames.clear();
    m_exactValid = false;
}

int CBINDomainManagerData::removeMarkedRows(const std::vector<bool> &marked)
{
    // SIDs of the marked rows are gathered so displayList can drop them too; the pivot is cleared
    // when its domain (A-Z folded) is among those deleted.
    QSet<quint32> gone;
    const int scol = FindHeading(Col::SID);
    const int dcol = FindHeading(Col::Domain);
    for (size_t i = 0; i < marked.size(); ++i) {
        if (!marked[i])
            continue;
        const CGenericDataRow &r = m_rows[i];
        gone.insert(static_cast<quint32>(r.GetCell(scol).toLong()));
        if (dcol >= 0 && equalFoldAZ(r.textAt(dcol), m_pivot))
            m_pivot.clear();
    }
    // The predicate reads marked by the row index it receives.
    const int removed = RemoveRowsWhere([&marked](int i) { return marked[static_cast<size_t>(i)]; });
    displayList.erase(std::remove_if(displayList.begin(), displayList.end(),
                                     [&gone](quint32 sid) { return gone.contains(sid); }),
                      displayList.end());
    return removed;
}

int CBINDomainManagerData::DeleteDomains(const QStringList &names)
{
    if (names.isEmpty())
        return 0;
    std::unique_ptr<Progress> progress;
    if (names.size() > kProgressThreshold)
        progress = beginProgress(QStringLiteral("Deleting Domains"));

    // Rows are marked first and removed in one pass: the same rows go as when they are
    // removed one by one, without moving the whole table once per name.
    std::vector<bool> marked(static_cast<size_t>(GetSize()), false);
    const int dcol = FindHeading(Col::Domain);
    // The two paths differ: under the threshold a name matches only rows of identical text and
    // each occurrence of a name removes one row; at or above it, matching is A-Z case-folded and
    // every row with a wanted name goes.
    if (names.size() < kSortedDeleteThreshold) {
        if (progress)
            progress->setRange(0, static_cast<int>(names.size()));
        // A name given twice takes the next row of that text, as removing rows one by one would.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (progress) {
                progress->setPosition(static_cast<int>(i));
                // A cancel stops the marking; rows marked so far are still removed.
                if (progress->cancelled())
                    break;
            }
            const QString name = names.at(i).trimmed();
            int row = FindDomainRow(name);
            // For names ["a.com","a.com"] with rows 3 and 7 both "a.com": the first marks 3; the
            // second gets 3 again, finds it marked and scans to row 7.
            if (row >= 0 && marked[static_cast<size_t>(row)]) {
                row = -1;
                for (int r = 0; r < GetSize(); ++r) {
                    if (!marked[static_cast<size_t>(r)] && m_rows[static_cast<size_t>(r)].textAt(dcol) == name) {
                        row = r;
                        break;
                    }
                }
            }
            if (row >= 0)
                marked[static_cast<size_t>(row)] = true;
        }
    } else {
        QSet<QString> wanted;
        wanted.reserve(names.size());
        for (const QString &n : names)
            wanted.insert(foldAZ(n.trimmed()));
        if (progress)
            progress->setRange(0, GetSize());
        // Progress is updated every 256 rows; its position counts rows scanned from the end.
        for (int r = GetSize() - 1; r >= 0; --r) {
            if (progress && (r % 256) == 0) {
                progress->setPosition(GetSize() - 1 - r);
                if (progress->cancelled())
                    break;
            }
            if (dcol >= 0 && wanted.contains(foldAZ(m_rows[static_cast<size_t>(r)].textAt(dcol))))
                marked[static_cast<size_t>(r)] = true;
        }
    }
    // Deleting every domain starts the table afresh (the categories too). Only a list that
    // really names every row does: as many names as rows is not enough.
    if (names.size() == GetSize() && std::all_of(marked.begin(), marked.end(), [](bool m) { return m; })) {
        // The count is taken before ResetTable(false), which drops the rows and categories and
        // returns to an empty display.
        const int n = GetSize();
        ResetTable(false);
        m_pivot.clear();
        return n;
    }
    return removeMarkedRows(marked);
}

void CBINDomainManagerData::ResetTable(bool headingsToo)
{
    // headingsToo decides whether the columns go as well; shrink_to_fit frees a display list that
    // may have held many SIDs.
    RemoveAllRows(headingsToo);
    categories = DefaultCategories();
    m_pivot.clear();
    displayList.clear();
    displayList.shrink_to_fit();
}

std::vector<quint32> CBINDomainManagerData::sidsOfRows(bool &inOrder) const
{
    const int scol = FindHeading(Col::SID);
    // Rows without a SID cell keep 0 here.
    std::vector<quint32> sids(m_rows.size(), 0);
    // A table without the column has nothing to be sorted by.
    inOrder = true;
    if (scol < 0)
        return sids;
    // Starting below any value makes the first row always in order; a row with an empty SID cell
    // also marks the rows out of order.
    qint64 previous = std::numeric_limits<qint64>::min();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (i + 8 < m_rows.size())
            m_rows[i + 8].prefetch(); // the rows' cells lie far apart
        const CGenericDataRow &r = m_rows[i];
        const quint16 kind = r.kindAt(scol);
        if (kind == CGenericData::VT_EMPTY) {
            inOrder = false;
            continue;
        }
        const qint32 v = kind == CGenericData::VT_I4 ? static_cast<qint32>(r.bitsAt(scol)) : r.GetCell(scol).toLong();
        sids[i] = static_cast<quint32>(v);
        if (v < previous)
            inOrder = false;
        previous = v;
    }
    return sids;
}

void CBINDomainManagerData::RebuildIndex()
{
    bool inOrder = true;
    std::vector<quint32> sids = sidsOfRows(inOrder);
    // Sorting rows that are in order already would leave them as they are.
    if (!inOrder) {
        // Rows are re-sorted by SID so FindRowBySid can search them, and the SIDs are read again
        // in the new order.
        SortByColumn(Col::SID, false);
        sids = sidsOfRows(inOrder);
    }
    // Every row is displayed in row order, which is why the filter becomes "all domains"; rows may
    // have moved, so the name index is marked stale.
    displayList = std::move(sids);
    currentFilter = kAllDomainsFilter;
    m_exactValid = false;
}

void CBINDomainManagerData::displayInOrder(const std::vector<int> &order)
{
    bool inOrder = true;
    const std::vector<quint32> sids = sidsOfRows(inOrder);

    // Which SIDs are displayed: one bit per SID while they are not spread too thin (as the
    // serial numbers of a table are), else a sorted copy to search.
    quint32 maxSid = 0;
    for (const quint32 sid : displayList)
        maxSid = std::max(maxSid, sid);
    // With 500 displayed SIDs and 2000 rows the limit is 4*2500+1024 = 11024: a largest SID of
    // 9000 gets a 9001-bit vector, one of 50000 a sorted copy searched by binary_search.
    const bool useBits = maxSid <= 4 * (displayList.size() + sids.size()) + 1024;
    std::vector<bool> bits;
    std::vector<quint32> sorted;
    if (useBits) {
        bits.assign(static_cast<size_t>(maxSid) + 1, false);
        for (const quint32 sid : displayList)
            bits[sid] = true;
    } else {
        sorted = displayList;
        std::sort(sorted.begin(), sorted.end());
    }
    const auto shown = [&](quint32 sid) {
        // The sid <= maxSid test keeps row SIDs above every displayed one out of the bit vector.
        return useBits ? sid <= maxSid && bits[sid] : std::binary_search(sorted.begin(), sorted.end(), sid);
    };

    std::vector<quint32> list;
    list.reserve(displayList.size());
    // Rows are walked in the new order and only SIDs already displayed are kept, so the filter
    // stays and only the order changes: with display {4,9} and rows ordered to SIDs 9,1,4 the list
    // becomes 9,4.
    for (const int r : order) {
        const quint32 sid = sids[static_cast<size_t>(r)];
        if (shown(sid))
            list.push_back(sid);
    }
    displayList = std::move(list);
    // displayList holds SIDs, not row indices, so re-sorting the rows here leaves the new display
    // order intact.
    if (!inOrder)
        SortByColumn(Col::SID, false);
}

void CBINDomainManagerData::SortDisplayByColumn(QStringView heading, bool ascending)
{
    displayInOrder(SortedRowOrder(heading, ascending));
}

void CBINDomainManagerData::SortDisplayByTld(bool ascending)
{
    const int dcol = FindHeading(Col::Domain);
    const size_t n = m_rows.size();
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    if (dcol >= 0) {
        // The views point into the rows' text; the scan stops at the first row whose name is not
        // text.
        std::vector<QStringView> tlds(n);
        bool allText = true;
        for (size_t i = 0; i < n && allText; ++i) {
            allText = m_rows[i].kindAt(dcol) == CGenericData::VT_BSTR;
            tlds[i] = tldOf(m_rows[i].textAt(dcol));
        }
        if (allText) {
            SortByFoldedText(order, tlds, !ascending);
        } else {
            // Rows without a text name compare equal to every other: no order of keys can say
            // that, the rows are compared pair by pair.
            const int sign = ascending ? 1 : -1;
            order = SortedRowOrder([dcol, sign](const CGenericDataRow &a, const CGenericDataRow &b) {
                if (a.kindAt(dcol) != CGenericData::VT_BSTR || b.kindAt(dcol) != CGenericData::VT_BSTR)
                    return 0;
                const int c = compareFoldAZ(tldOf(a.textAt(dcol)), tldOf(b.textAt(dcol)));
                // The comparison is reduced to -1, 0 or 1 before the sign flips it for a
                // descending sort.
                return sign * (c > 0 ? 1 : (c < 0 ? -1 : 0));
            });
        }
    }
    displayInOrder(order);
}

int CBINDomainManagerData::ExchangeFields(int row, const QStringList &fields, QStringList &texts,
                                          QList<OleDateTime> &dates, QList<quint8> &bools, QList<qint32> &numbers,
                                          bool load)
{
    // fields is read as triples of column, type and a third entry this code skips; types match
    // case-insensitively. Each type has its own counter, so the nth TEXT field always pairs with
    // texts[n] even when a store list is short. Only TEXT, DATE, BOOL and NUMBER fields are
    // counted in the result.
    int handled = 0;
    int ti = 0, di = 0, bi = 0, ni = 0;
    if (load) {
        // On load texts and bools are rebuilt from empty, while dates and numbers are overwritten
        // in place and keep any entries past those filled.
        texts.clear();
        bools.clear();
    }
    for (qsizetype f = 0; f + 1 < fields.size(); f += 3) {
        const QString &column = fields.at(f);
        const QString type = fields.at(f + 1).toUpper();
        if (type == QStringLiteral("CATEGORY"))
            continue;
        if (type == QStringLiteral("TEXT")) {
            if (load)
                texts << (row < 0 ? QString() : GetText(row, column));
            else if (ti < texts.size())
                SetString(row, column, texts.at(ti));
            ++ti;
        } else if (type == QStringLiteral("DATE")) {
            if (load) {
                const OleDateTime d = row < 0 ? OleDateTime::null() : GetValue(row, column).toDate();
                if (di < dates.size())
                    dates[di] = d;
                else
                    dates << d;
            } else if (di < dates.size()) {
                // An invalid date is written as a raw VT_DATE cell of 0.
                if (dates.at(di).isValid())
                    SetDate(row, column, dates.at(di).value);
                else
                    SetValue(row, column, CGenericData::fromRaw(CGenericData::VT_DATE, 0));
            }
            ++di;
        } else if (type == QStringLiteral("BOOL")) {
            if (load)
                bools << (row < 0 ? quint8(0) : GetValue(row, column).toByte());
            else if (bi < bools.size())
                SetByte(row, column, bools.at(bi));
            ++bi;
        } else if (type == QStringLiteral("NUMBER")) {
            if (load) {
                const qint32 v = row < 0 ? -1 : GetValue(row, column).toLong();
                if (ni < numbers.size())
                    numbers[ni] = v;
                else
                    numbers << v;
            } else if (ni < numbers.size()) {
                SetLong(row, column, numbers.at(ni));
            }
            ++ni;
        } else {
            continue;
        }
        ++handled;
    }
    return handled;
}

bool CBINDomainManagerData::Load(ArchiveReader &ar, QStringList &errors)
{
    // Headings go too, since the pivoted data brings its own.
    ResetTable(true);
    bool ok = true;
    // Categories, the pivoted rows and nextSid are read in the order Store writes them; after the
    // first failure the later parts are not read.
    if (!ar.readStringList(categories)) {
        errors << QStringLiteral("Reading the categories failed: %1").arg(ar.errorString());
        ar.clearError();
        ok = false;
    }
    if (ok && !LoadPivoted(ar, errors))
        ok = false;
    if (!ok) {
        // A row cut off before its name is of no use to anyone; one cut after its name keeps
        // what it has, and gets a serial number below if it lost its own.
        const int dcol = FindHeading(Col::Domain);
        // A last row without a name is dropped; one with a name stays even if cut short.
        if (GetSize() > 0 && (dcol < 0 || m_rows.back().textAt(dcol).isEmpty()))
            m_rows.pop_back();
    }
    quint32 maxSid = 0;
    const int scol = FindHeading(Col::SID);
    for (int i = 0; scol >= 0 && i < GetSize(); ++i)
        maxSid = std::max(maxSid, static_cast<quint32>(m_rows[static_cast<size_t>(i)].GetCell(scol).toLong()));
    int sidColumn = scol;
    // Named rows that lost their SID are numbered past the largest one: with a largest SID of 40,
    // two such rows get 41 and 42.
    for (int i = 0; i < GetSize(); ++i) {
        if (m_rows[static_cast<size_t>(i)].kindAt(sidColumn) == CGenericData::VT_EMPTY &&
            !GetText(i, Col::Domain).isEmpty()) {
            SetLong(i, Col::SID, static_cast<qint32>(++maxSid));
            sidColumn = FindHeading(Col::SID); // the first one may have created the column
        }
    }
    quint32 stored = 0;
    if (ok && ar.readDword(stored)) {
        nextSid = stored;
    } else {
        if (ok) {
            errors << QStringLiteral("Reading the next serial number failed: %1").arg(ar.errorString());
            ar.clearError();
        }
        // Without a stored value the row count is used and then raised past the largest SID: 5
        // rows with largest SID 12 give nextSid 5, raised to 13.
        nextSid = static_cast<quint32>(GetSize());
        ok = false;
    }
    // A serial number must never be handed out twice: a damaged or cut file could otherwise
    // give the next domain the SID of one already in the table.
    if (GetSize() > 0 && nextSid <= maxSid)
        nextSid = maxSid + 1;
    // Puts the rows in SID order, shows all domains and marks the name index stale.
    RebuildIndex();
    // A file with an empty category list gets the defaults.
    if (categories.isEmpty())
        categories = DefaultCategories();
    return ok;
}

void CBINDomainManagerData::Store(ArchiveWriter &ar) const
{
    // The same order Load reads back.
    ar.writeStringList(categories);
    StorePivoted(ar);
    ar.writeDword(nextSid);
}

const QList<DomainColumnDef> &DomainColumnCatalog()
{
    // The known Domain Manager columns with their default widths, built once on first call.
    static const QList<DomainColumnDef> columns{
        {u"Registry Expiry", 110},
        {u"Registrar Expiry", 110},
        {u"Created On", 90},
        {u"Last Update", 90},
        {u"LookedUp", 130},
        {u"Registrar", 110},
        {u"Status", 90},
        {u"Availability", 90},
        {u"ID", 50},
        {u"IP", 90},
        {u"NS1", 90},
        {u"NS2", 90},
        {u"NS3", 90},
        {u"NS4", 90},
        {u"NS5", 90},
        {u"NS6", 90},
        {u"NS7", 90},
        {u"NS8", 90},
        {u"Default Subdomain", 90},
        {u"MX1", 90},
        {u"MX2", 90},
        {u"MX3", 90},
        {u"MXIP1", 90},
        {u"MXIP2", 90},
        {u"MXIP3", 90},
        {u"US Tm Records", 100},
        {u"Ping Time", 100},
        {u"Home Page Status", 110},
        {u"Home Page Size", 110},
        {u"Home Page Title", 130},
        {u"Home Page Header", 130},
        {u"Home Page Modified", 130},
        {u"Home Page Token", 130},
        {u"Page Token Found", 90},
        {u"Redirect URL", 110},
        {u"Alexa Rank", 90},
        {u"Alexa Links", 90},
        {u"Google Links", 90},
        {u"Google PR", 90},
        {u"Yahoo Links", 90},
        {u"Bing Links", 90},
        {u"SE Link #", 90},
        {u"Admin Email", 90},
        {u"Tech Email", 110},
        {u"Billing Email", 110},
        {u"Owner", 110},
        {u"Notes-A", 110},
        {u"Notes-B", 110},
        {u"Notes-C", 110},
        {u"Notes-D", 110},
        {u"SID", 90},
        {u"Write Protect", 90},
        {u"Whois Server", 110},
        {u"IP Checked At", 130},
        {u"Write Protect", 50},
        {u"Edited", 50},
        {u"Disable Alerts", 50},
        {u"Ping Checked At", 130},
        {u"Home Page Checked At", 130},
        {u"MX Checked At", 130},
        {u"Google PR Checked At", 130},
        {u"Alexa Checked At", 130},
        {u"Google Sitepop Checked At", 130},
        {u"Yahoo Sitepop Checked At", 130},
        {u"Bing Sitepop Checked At", 130},
        {u"US Tm Checked At", 130},
        {u"Manual Edited At", 130},
    };
    return columns;
}

bool IsKnownDomainColumn(const CGenericHeadings &headings, QStringView name)
{
    if (headings.FindHeading(name) >= 0)
        return true;
    // Catalog names match case-insensitively.
    for (const DomainColumnDef &c : DomainColumnCatalog()) {
        if (name.compare(c.name, Qt::CaseInsensitive) == 0)
            return true;
    }
    // MXIP is tried before MX because "MXIP3" also starts with "MX"; only the first matching
    // prefix is tried. "mx7" is known, "MX0" and "MXIP11" are not, as the number must be 1 to 10.
    for (const QStringView prefix : {QStringView(u"MXIP"), QStringView(u"MX")}) {
        if (name.startsWith(prefix, Qt::CaseInsensitive)) {
            bool ok = false;
            const int n = name.mid(prefix.size()).toInt(&ok);
            return ok && n >= 1 && n <= 10;
        }
    }
    return false;
}

} // namespace quintor
