#include "data/domain_table.h"

#include "data/archive.h"
#include "platform/prompt.h"

#include <algorithm>

namespace quintor {

namespace {
const QString kAllDomainsFilter = QStringLiteral("all domains");
constexpr int kSortedDeleteThreshold = 1000;
constexpr int kProgressThreshold = 100;
} // namespace

const QStringList &DefaultCategories()
{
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
    if (GetSize() == 0 || nextSid < 1)
        nextSid = 1;
    m_batchNames.clear();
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
    if (!m_batchOpen)
        BeginAddDomains();
    const QString folded = foldAZ(trimmed);
    if (m_batchNames.contains(folded))
        return false;
    m_batchNames.insert(folded);
    const int row = GetSize();
    const quint32 sid = nextSid;
    m_adding = true;
    SetString(row, Col::Domain, trimmed);
    SetLong(row, Col::SID, static_cast<qint32>(sid));
    m_adding = false;
    displayList.push_back(sid);
    ++nextSid;
    if (m_exactValid && !m_exactNames.contains(trimmed))
        m_exactNames.insert(trimmed, sid);
    return true;
}

void CBINDomainManagerData::EndAddDomains()
{
    m_batchNames.clear();
    m_batchNames.squeeze();
    m_batchOpen = false;
}

quint32 CBINDomainManagerData::SidOfRow(int row) const
{
    const int col = FindHeading(Col::SID);
    if (row < 0 || row >= GetSize() || col < 0)
        return 0;
    return static_cast<quint32>(m_rows[static_cast<size_t>(row)].GetCell(col).toLong());
}

int CBINDomainManagerData::FindRowBySid(quint32 sid) const
{
    const int col = FindHeading(Col::SID);
    if (col < 0)
        return -1;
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
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_exactValid)
            buildExactIndex();
        const auto it = m_exactNames.constFind(name);
        if (it == m_exactNames.constEnd())
            return -1;
        const int row = FindRowBySid(*it);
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
    const auto it = std::find(displayList.begin(), displayList.end(), sid);
    return it == displayList.end() ? -1 : static_cast<int>(it - displayList.begin());
}

QString CBINDomainManagerData::GetCategoryColumnName(const QString &category)
{
    QString name = category;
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
    m_exactNames.clear();
    m_exactValid = false;
}

int CBINDomainManagerData::removeMarkedRows(const std::vector<bool> &marked)
{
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
    if (names.size() < kSortedDeleteThreshold) {
        if (progress)
            progress->setRange(0, static_cast<int>(names.size()));
        // A name given twice takes the next row of that text, as removing rows one by one would.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (progress) {
                progress->setPosition(static_cast<int>(i));
                if (progress->cancelled())
                    break;
            }
            const QString name = names.at(i).trimmed();
            int row = FindDomainRow(name);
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
        const int n = GetSize();
        ResetTable(false);
        m_pivot.clear();
        return n;
    }
    return removeMarkedRows(marked);
}

void CBINDomainManagerData::ResetTable(bool headingsToo)
{
    RemoveAllRows(headingsToo);
    categories = DefaultCategories();
    m_pivot.clear();
    displayList.clear();
    displayList.shrink_to_fit();
}

void CBINDomainManagerData::RebuildIndex()
{
    const int scol = FindHeading(Col::SID);
    if (scol >= 0) {
        // The program's sort leaves rows that are already in order where they are; checking
        // first saves the sort's many passes over a large table.
        bool sorted = true;
        qint64 previous = std::numeric_limits<qint64>::min();
        for (const CGenericDataRow &r : m_rows) {
            const CGenericData c = r.GetCell(scol);
            const qint64 v = c.isEmpty() ? std::numeric_limits<qint64>::min() : c.toLong();
            if (v < previous || c.isEmpty()) {
                sorted = false;
                break;
            }
            previous = v;
        }
        if (!sorted)
            SortByColumn(Col::SID, false);
    }
    displayList.clear();
    displayList.reserve(static_cast<size_t>(GetSize()));
    for (int i = 0; i < GetSize(); ++i)
        displayList.push_back(SidOfRow(i));
    currentFilter = kAllDomainsFilter;
    m_exactValid = false;
}

int CBINDomainManagerData::ExchangeFields(int row, const QStringList &fields, QStringList &texts,
                                          QList<OleDateTime> &dates, QList<quint8> &bools, QList<qint32> &numbers,
                                          bool load)
{
    int handled = 0;
    int ti = 0, di = 0, bi = 0, ni = 0;
    if (load) {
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
    ResetTable(true);
    bool ok = true;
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
        if (GetSize() > 0 && (dcol < 0 || m_rows.back().textAt(dcol).isEmpty()))
            m_rows.pop_back();
    }
    quint32 maxSid = 0;
    const int scol = FindHeading(Col::SID);
    for (int i = 0; scol >= 0 && i < GetSize(); ++i)
        maxSid = std::max(maxSid, static_cast<quint32>(m_rows[static_cast<size_t>(i)].GetCell(scol).toLong()));
    for (int i = 0; i < GetSize(); ++i) {
        if (m_rows[static_cast<size_t>(i)].kindAt(FindHeading(Col::SID)) == CGenericData::VT_EMPTY && GetSize() > 0 &&
            !GetText(i, Col::Domain).isEmpty())
            SetLong(i, Col::SID, static_cast<qint32>(++maxSid));
    }
    quint32 stored = 0;
    if (ok && ar.readDword(stored)) {
        nextSid = stored;
    } else {
        if (ok) {
            errors << QStringLiteral("Reading the next serial number failed: %1").arg(ar.errorString());
            ar.clearError();
        }
        nextSid = static_cast<quint32>(GetSize());
        ok = false;
    }
    // A serial number must never be handed out twice: a damaged or cut file could otherwise
    // give the next domain the SID of one already in the table.
    if (GetSize() > 0 && nextSid <= maxSid)
        nextSid = maxSid + 1;
    RebuildIndex();
    if (categories.isEmpty())
        categories = DefaultCategories();
    return ok;
}

void CBINDomainManagerData::Store(ArchiveWriter &ar) const
{
    ar.writeStringList(categories);
    StorePivoted(ar);
    ar.writeDword(nextSid);
}

} // namespace quintor
