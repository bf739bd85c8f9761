/*
 * Keeps a table of typed cells under named headings and reads and writes it to an archive. Each
 * CGenericDataRow packs its cell slots and the UTF-16 text of its text cells into one block, which
 * a Builder fills by collecting slots and text and handing them over in take(). A change that
 * touches a text cell rebuilds the whole block. CGenericHeadings maps folded names to column
 * positions, and CGenericTableData pairs those headings with a vector of rows, so a cell is
 * reached by heading name to column and by row index to row. Sorting computes index orders that
 * ReorderRows then applies, and LoadTable reads the same fields StoreTable writes, in the same
 * order: headings, row count, then each row's tag, cell count and tagged cells.
 */
#include "data/generic_table.h"

#include "data/archive.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quintor {

namespace {
// Object tag names written before each row and each cell; LoadTable and StoreTable must use the
// same two names or files will not read back.
constexpr char kRowClass[] = "CGenericDataRow";
constexpr char kCellClass[] = "CGenericData";
} // namespace

// ---- CGenericDataRow ----

void CGenericDataRow::Builder::clear()
{
    m_slots.clear();
    m_text.clear();
}

void CGenericDataRow::Builder::addRaw(quint16 kind, quint64 bits)
{
    // A non-text slot has length 0 and keeps its value bits in value.
    m_slots.push_back({kind, 0, bits});
}

void CGenericDataRow::Builder::addText(QStringView text)
{
    // The offset is the builder's text size before the append, in UTF-16 units from the start of
    // the text area. For example, adding "ab" and then "xyz" gives offsets 0 and 2.
    m_slots.push_back({CGenericData::VT_BSTR, static_cast<quint32>(text.size()), m_text.size()});
    m_text.insert(m_text.end(), reinterpret_cast<const char16_t *>(text.utf16()),
                  reinterpret_cast<const char16_t *>(text.utf16()) + text.size());
}

void CGenericDataRow::Builder::add(const CGenericData &value)
{
    // Text values go through addText so their characters are copied into the builder's own buffer
    // rather than referenced.
    if (value.kind() == CGenericData::VT_BSTR)
        addText(value.string());
    else
        addRaw(value.kind(), value.bits());
}

CGenericDataRow CGenericDataRow::Builder::take()
{
    CGenericDataRow row;
    row.m_count = static_cast<quint32>(m_slots.size());
    row.m_textUnits = static_cast<quint32>(m_text.size());
    // Block layout is m_count 16-byte slots followed by the text units. For example, two cells
    // with one of them the text "abc" take 2*16 + 3*2 = 38 bytes. A row with no cells allocates
    // nothing.
    const size_t bytes = m_slots.size() * sizeof(CGenericDataRow::Slot) + m_text.size() * sizeof(char16_t);
    if (bytes > 0) {
        row.m_block.reset(new std::byte[bytes]);
        CGenericDataRow::Slot *out = row.slotArray();
        for (size_t i = 0; i < m_slots.size(); ++i) {
            out[i].kind = m_slots[i].kind;
            out[i].reserved = 0;
            out[i].length = m_slots[i].length;
            out[i].value = m_slots[i].value;
        }
        if (!m_text.empty())
            std::memcpy(const_cast<char16_t *>(row.text()), m_text.data(), m_text.size() * sizeof(char16_t));
    }
    // Clearing leaves the builder empty and ready for the next row, which LoadTable relies on when
    // it reuses one builder for every row.
    clear();
    return row;
}

CGenericDataRow::CGenericDataRow(int emptyCells)
{
    Builder b;
    // A negative count runs no iterations and gives a row with zero cells.
    for (int i = 0; i < emptyCells; ++i)
        b.addRaw(CGenericData::VT_EMPTY, 0);
    *this = b.take();
}

CGenericDataRow::CGenericDataRow(const CGenericDataRow &other) : m_count(other.m_count), m_textUnits(other.m_textUnits)
{
    // Text offsets are relative to the block, not absolute pointers, so a byte-for-byte copy of
    // the block stays valid in the new row.
    const size_t bytes = m_count * sizeof(Slot) + m_textUnits * sizeof(char16_t);
    if (bytes > 0) {
        m_block.reset(new std::byte[bytes]);
        std::memcpy(m_block.get(), other.m_block.get(), bytes);
    }
}

CGenericDataRow &CGenericDataRow::operator=(const CGenericDataRow &other)
{
    if (this != &other) {
        // Copying into a local first leaves this row unchanged if the allocation throws, and the
        // move then only swaps in the finished block.
        CGenericDataRow copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CGenericDataRow::rebuild(int count, const std::function<void(Builder &)> &fill)
{
    Builder b;
    b.m_slots.reserve(static_cast<size_t>(count));
    // fill reads from this row's old block while the builder collects the new cells; the old block
    // is replaced only afterwards, in the assignment from take().
    fill(b);
    *this = b.take();
}

bool CGenericDataRow::SetCell(int column, const CGenericData &value)
{
    if (column < 0)
        return false;
    const bool newIsText = value.kind() == CGenericData::VT_BSTR;
    // Fast path: when neither the old nor the new cell is text, the slot is overwritten in place,
    // because the block layout does not change.
    if (static_cast<quint32>(column) < m_count && !newIsText && slotArray()[column].kind != CGenericData::VT_BSTR) {
        Slot &s = slotArray()[column];
        s.kind = value.kind();
        s.length = 0;
        s.value = value.bits();
        return true;
    }
    // Any other case rebuilds the row. For example, SetCell(5, text) on a 3-cell row gives count
    // 6: the old cells 0 to 2 are copied, cells 3 and 4 become VT_EMPTY and cell 5 takes the text.
    const int count = std::max<int>(static_cast<int>(m_count), column + 1);
    rebuild(count, [&](Builder &b) {
        for (int i = 0; i < count; ++i) {
            if (i == column)
                b.add(value);
            else if (static_cast<quint32>(i) < m_count && slotArray()[i].kind == CGenericData::VT_BSTR)
                b.addText(textAt(i));
            else if (static_cast<quint32>(i) < m_count)
                b.addRaw(slotArray()[i].kind, slotArray()[i].value);
            else
                b.addRaw(CGenericData::VT_EMPTY, 0);
        }
    });
    return true;
}

CGenericData CGenericDataRow::GetCell(int column) const
{
    if (column < 0 || static_cast<quint32>(column) >= m_count)
        return {};
    const Slot &s = slotArray()[column];
    if (s.kind == CGenericData::VT_BSTR)
        return CGenericData::fromString(textAt(column).toString());
    return CGenericData::fromRaw(s.kind, s.value);
}

quint16 CGenericDataRow::kindAt(int column) const
{
    if (column < 0 || static_cast<quint32>(column) >= m_count)
        return CGenericData::VT_EMPTY;
    return slotArray()[column].kind;
}

QStringView CGenericDataRow::textAt(int column) const
{
    if (column < 0 || static_cast<quint32>(column) >= m_count)
        return {};
    const Slot &s = slotArray()[column];
    if (s.kind != CGenericData::VT_BSTR)
        return {};
    // s.value holds the offset of the first unit, so the view points into this row's block and is
    // valid only until the row is changed or destroyed.
    return QStringView(text() + s.value, static_cast<qsizetype>(s.length));
}

quint64 CGenericDataRow::bitsAt(int column) const
{
    if (column < 0 || static_cast<quint32>(column) >= m_count)
        return 0;
    // For a text cell this returns the text offset, not a value, so callers check the kind first.
    return slotArray()[column].value;
}

void CGenericDataRow::RemoveAll()
{
    m_block.reset();
    m_count = 0;
    m_textUnits = 0;
}

qint64 CGenericDataRow::memoryBytes() const
{
    // For the 38-byte block above this gives (38 + 8 + 15) / 16 * 16 = 48 bytes, plus the size of
    // the row object itself.
    const qint64 block = m_count * sizeof(Slot) + m_textUnits * sizeof(char16_t);
    // The allocator rounds up to 16 bytes and keeps a small header.
    return sizeof(*this) + (block > 0 ? ((block + 8 + 15) / 16) * 16 : 0);
}

// ---- CGenericHeadings ----

int CGenericHeadings::FindHeading(QStringView name) const
{
    if (name.isEmpty())
        return -1;
    // The lookup uses the folded name, so names that fold alike find the same column.
    return m_index.value(foldAZ(name), -1);
}

QString CGenericHeadings::GetHeadingName(int index) const
{
    return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
}

bool CGenericHeadings::AddHeading(const QString &name, quint16 kind)
{
    // An empty name could never be found again; refusing it keeps writers from adding one
    // nameless column after another.
    if (name.isEmpty() || FindHeading(name) >= 0)
        return false;
    // The new column's index is the list size before the append, which keeps m_index, m_names and
    // m_kinds in step.
    m_index.insert(foldAZ(name), static_cast<int>(m_names.size()));
    m_names << name;
    m_kinds << kind;
    return true;
}

bool CGenericHeadings::RenameHeading(QStringView current, const QString &replacement)
{
    const int i = FindHeading(current);
    if (i < 0)
        return false;
    // The replacement is stored as given; reindex rebuilds the whole map, since both the old and
    // the new folded key may change.
    m_names[i] = replacement;
    reindex();
    return true;
}

void CGenericHeadings::RemoveAll()
{
    m_names.clear();
    m_kinds.clear();
    m_index.clear();
}

void CGenericHeadings::reindex()
{
    m_index.clear();
    // Walking backwards lets an earlier column overwrite a later one under the same folded key.
    // Empty names get no entry, so they can never be found.
    for (int i = static_cast<int>(m_names.size()) - 1; i >= 0; --i) {
        if (!m_names.at(i).isEmpty())
            m_index.insert(foldAZ(m_names.at(i)), i); // the first of equal names wins
    }
}

bool CGenericHeadings::Load(ArchiveReader &ar)
{
    RemoveAll();
    quint32 n = 0;
    if (!ar.readCount(n))
        return false;
    bool ok = true;
    for (quint32 i = 0; i < n; ++i) {
        QString name;
        if (!ar.readString(name)) {
            ok = false;
            break;
        }
        // Only names are read; names read before a failure are kept and indexed.
        m_names << name;
    }
    reindex();
    return ok;
}

void CGenericHeadings::Store(ArchiveWriter &ar) const
{
    // Only names are written, so heading kinds are not carried through files.
    ar.writeCount(static_cast<quint32>(m_names.size()));
    for (const QString &n : m_names)
        ar.writeString(n);
}

// ---- CGenericTableData ----

CGenericDataRow &CGenericTableData::AddRow()
{
    // The new row gets one VT_EMPTY cell per heading. The returned reference is to an element of
    // the vector, so a later AddRow that reallocates makes it dangle.
    m_rows.emplace_back(m_headings.size());
    return m_rows.back();
}

bool CGenericTableData::SetValue(int row, const QString &heading, const CGenericData &value)
{
    // An unknown heading is created with the kind of the value being written.
    int col = FindHeading(heading);
    if (col < 0) {
        AddHeading(heading, value.kind());
        col = FindHeading(heading);
    }
    // Writing to the index one past the end appends a row first, so SetValue can fill a table row
    // by row.
    if (row == GetSize())
        AddRow();
    if (row < 0 || row >= GetSize() || col < 0)
        return false;
    if (!m_rows[static_cast<size_t>(row)].SetCell(col, value))
        return false;
    // OnValueWritten is called only after a successful write, so derived tables see only cells
    // that changed.
    OnValueWritten(row, col);
    return true;
}

CGenericData CGenericTableData::GetValue(int row, QStringView heading) const
{
    if (row < 0 || row >= GetSize())
        return {};
    const int col = FindHeading(heading);
    if (col < 0)
        return {};
    return m_rows[static_cast<size_t>(row)].GetCell(col);
}

QString CGenericTableData::GetText(int row, QStringView heading) const
{
    if (row < 0 || row >= GetSize())
        return {};
    const int col = FindHeading(heading);
    if (col < 0)
        return {};
    const CGenericDataRow &r = m_rows[static_cast<size_t>(row)];
    // Text cells are read through the view, avoiding the CGenericData copy that GetCell would
    // build.
    if (r.kindAt(col) == CGenericData::VT_BSTR)
        return r.textAt(col).toString();
    return r.GetCell(col).text();
}

int CGenericTableData::FindRow(QStringView heading, const CGenericData &value) const
{
    const int col = FindHeading(heading);
    // An empty value never matches; a missing heading gives -1.
    if (col < 0 || value.isEmpty())
        return -1;
    const quint16 kind = value.kind();
    const int n = GetSize();
    if (kind == CGenericData::VT_BSTR) {
        const QStringView wanted(value.string());
        for (int i = 0; i < n; ++i) {
            const CGenericDataRow &r = m_rows[static_cast<size_t>(i)];
            // Both the kind and the text must match, and the text comparison is exact: it is not
            // folded the way headings are.
            if (r.kindAt(col) == kind && r.textAt(col) == wanted)
                return i;
        }
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        const CGenericDataRow &r = m_rows[static_cast<size_t>(i)];
        // Raw bits are compared together with the kind, so the same number stored as VT_I2 and as
        // VT_I4 does not match.
        if (r.kindAt(col) == kind && r.bitsAt(col) == value.bits())
            return i;
    }
    return -1;
}

bool CGenericTableData::RemoveRow(int index)
{
    if (index < 0 || index >= GetSize())
        return false;
    // The erase shifts every later row down by one index.
    m_rows.erase(m_rows.begin() + index);
    return true;
}

int CGenericTableData::RemoveRows(QList<int> indices)
{
    // Each index counts once: removing the same index twice would take a second, wrong row.
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    // After sorting in descending order, duplicates sit next to each other and unique drops them.
    // Removing the highest indices first keeps the lower indices pointing at their rows.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Small batches go through the virtual RemoveRow one index at a time; larger ones mark rows
    // and compact them in a single pass.
    if (indices.size() <= 32) {
        int removed = 0;
        for (int i : std::as_const(indices))
            removed += RemoveRow(i) ? 1 : 0;
        return removed;
    }
    std::vector<bool> gone(m_rows.size(), false);
    for (int i : std::as_const(indices)) {
        // Indices out of range are skipped, so they are never counted as removed.
        if (i >= 0 && i < GetSize())
            gone[static_cast<size_t>(i)] = true;
    }
    return RemoveRowsWhere([&gone](int i) { return gone[static_cast<size_t>(i)]; });
}

int CGenericTableData::RemoveRowsWhere(const std::function<bool(int)> &remove)
{
    size_t out = 0;
    const size_t n = m_rows.size();
    // remove receives each row's original index. Rows are kept in order: with 5 rows, removing 1
    // and 3 moves rows 0, 2 and 4 to positions 0, 1 and 2, and 2 is returned.
    for (size_t i = 0; i < n; ++i) {
        if (remove(static_cast<int>(i)))
            continue;
        if (out != i)
            m_rows[out] = std::move(m_rows[i]);
        ++out;
    }
    const int removed = static_cast<int>(n - out);
    // The moved-from tail is cut off after the kept rows have been compacted in front of it.
    m_rows.resize(out);
    if (removed > 0)
        OnRowsRemoved();
    return removed;
}

void CGenericTableData::RemoveAllRows(bool headingsToo)
{
    while (!m_rows.empty())
        m_rows.pop_back();
    // shrink_to_fit also gives back the vector's capacity, which clear alone would keep.
    m_rows.shrink_to_fit();
    if (headingsToo)
        m_headings.RemoveAll();
    OnTableChanged(1);
}

namespace {

// The program's Shell sort over a vector: compare(later, earlier) below 0 moves the later
// element ahead.
template <typename T, typename Compare> void shellSort(std::vector<T> &a, Compare compare)
{
    // The gaps are 1, 4, 13, 40 and so on. For n = 10, h grows to 13, and the passes then run with
    // gaps 4 and 1.
    const qint64 n = static_cast<qint64>(a.size());
    if (n <= 0)
        return;
    qint64 h = 1;
    while (h <= n)
        h = 3 * h + 1;
    while (h > 2) {
        h /= 3;
        // A gap as large as n has no pair to compare, so that pass is skipped.
        if (h >= n)
            continue;
        for (qint64 i = h; i < n; ++i) {
            // An insertion pass over elements h apart swaps while the later element compares below
            // the earlier one. Equal elements can pass each other across gaps, so the sort is not
            // stable.
            for (qint64 j = i - h; j >= 0 && compare(a[static_cast<size_t>(j + h)], a[static_cast<size_t>(j)]) < 0;
                 j -= h)
                std::swap(a[static_cast<size_t>(j + h)], a[static_cast<size_t>(j)]);
        }
    }
}

// How many rows ahead a pass over the rows asks for their cells.
constexpr int kRowPrefetchAhead = 8;

std::vector<int> identityOrder(int n)
{
    // A negative n gives an empty order.
    std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    return order;
}

// How the cells of a column compare: texts, numbers (integers, reals and dates read as
// their values), kinds that compare equal to everything, or a mixture of these.
enum class CellClass { None, Text, Number, Other, Mixed };

CellClass classOf(quint16 kind)
{
    switch (kind) {
    case CGenericData::VT_BSTR:
        return CellClass::Text;
    case CGenericData::VT_I1:
    case CGenericData::VT_UI1:
    case CGenericData::VT_I2:
    case CGenericData::VT_I4:
    case CGenericData::VT_R4:
    case CGenericData::VT_R8:
    case CGenericData::VT_DATE:
        return CellClass::Number;
    default:
        // VT_EMPTY never reaches this point in SortedRowOrder, because empty cells are set aside
        // before the call.
        return CellClass::Other;
    }
}

} // namespace

void CGenericTableData::Sort(const RowCompare &compare)
{
    // Whole rows are swapped; each row's swap moves only a block pointer and two counts.
    shellSort(m_rows, compare);
}

std::vector<int> CGenericTableData::SortedRowOrder(const RowCompare &compare) const
{
    std::vector<int> order = identityOrder(GetSize());
    shellSort(order, [&](int later, int earlier) {
        // Only the index vector is sorted; the rows stay where they are.
        return compare(m_rows[static_cast<size_t>(later)], m_rows[static_cast<size_t>(earlier)]);
    });
    return order;
}

void CGenericTableData::ReorderRows(const std::vector<int> &order)
{
    // A vector of the wrong size is ignored and the rows keep their order.
    if (order.size() != m_rows.size())
        return;
    std::vector<CGenericDataRow> sorted;
    sorted.reserve(m_rows.size());
    for (const int i : order)
        sorted.push_back(std::move(m_rows[static_cast<size_t>(i)]));
    m_rows.swap(sorted);
}

void CGenericTableData::SortByColumn(QStringView heading, bool ascending)
{
    if (FindHeading(heading) >= 0)
        ReorderRows(SortedRowOrder(heading, ascending));
}

std::vector<int> CGenericTableData::SortedRowOrder(QStringView heading, bool ascending) const
{
    const int col = FindHeading(heading);
    const int n = GetSize();
    if (col < 0)
        return identityOrder(n);

    // Each cell is read once into a key. With the ascending flag the rows run: cells with a
    // value, empty cells, rows without the cell; cleared, the other way round.
    std::vector<int> filled, empty, absent;
    filled.reserve(static_cast<size_t>(n));
    std::vector<QStringView> texts;
    std::vector<double> values;
    CellClass cls = CellClass::None;
    for (int r = 0; r < n; ++r) {
        if (r + kRowPrefetchAhead < n)
            m_rows[static_cast<size_t>(r + kRowPrefetchAhead)].prefetch();
        const CGenericDataRow &row = m_rows[static_cast<size_t>(r)];
        // A row shorter than the column has no such cell, which is different from holding an empty
        // one.
        if (col >= row.GetSize()) {
            absent.push_back(r);
            continue;
        }
        const quint16 kind = row.kindAt(col);
        if (kind == CGenericData::VT_EMPTY) {
            empty.push_back(r);
            continue;
        }
        filled.push_back(r);
        const CellClass c = classOf(kind);
        // The class stays with the first kind seen and becomes Mixed as soon as one other class
        // turns up.
        cls = cls == CellClass::None || cls == c ? c : CellClass::Mixed;
        if (c == CellClass::Text) {
            if (texts.empty())
                texts.resize(static_cast<size_t>(n));
            // These views point into row blocks; they stay valid because this const method changes
            // no row.
            texts[static_cast<size_t>(r)] = row.textAt(col);
        } else if (c == CellClass::Number) {
            if (values.empty())
                values.resize(static_cast<size_t>(n));
            // A value that is no number orders after all numbers.
            const double v = row.GetCell(col).toDouble();
            // NaN becomes minus infinity, so with the largest first it ends up after every real
            // number.
            values[static_cast<size_t>(r)] = std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
        }
    }

    if (cls == CellClass::Mixed) {
        // Cells of different kinds have no order of their own: each pair is compared as the
        // first cell's kind reads the other, one pair at a time.
        const int sign = ascending ? 1 : -1;
        return SortedRowOrder([col, sign](const CGenericDataRow &a, const CGenericDataRow &b) {
            const bool hasA = col < a.GetSize();
            const bool hasB = col < b.GetSize();
            // When only one row has the cell, that row gives -1 and moves ahead with the ascending
            // flag (sign 1); a negative sign reverses this. This path runs through the Shell sort,
            // so equal rows need not keep their order.
            const int r = hasA && hasB ? b.GetCell(col).Compare(a.GetCell(col), false) : (hasA ? -1 : (hasB ? 1 : 0));
            return sign * r;
        });
    }
    if (cls == CellClass::Text)
        SortByFoldedText(filled, texts, !ascending);
    else if (cls == CellClass::Number)
        SortByKey(filled, values, ascending); // largest first with the ascending flag
    // Cells of the other kinds all compare equal and keep their order.

    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    // The three groups are joined in opposite orders for the two directions.
    if (ascending) {
        order.insert(order.end(), filled.begin(), filled.end());
        order.insert(order.end(), empty.begin(), empty.end());
        order.insert(order.end(), absent.begin(), absent.end());
    } else {
        order.insert(order.end(), absent.begin(), absent.end());
        order.insert(order.end(), empty.begin(), empty.end());
        order.insert(order.end(), filled.begin(), filled.end());
    }
    return order;
}

QStringList SplitTextList(const QString &text)
{
    // Built once and shared by every call; each character in the class is a separator of its own.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n\\t;,]"));
    // Spaces are kept, so "Name, #" gives "Name" and " #", and " #" is then looked up as a heading
    // rather than read as the row number.
    return text.split(separators, Qt::SkipEmptyParts);
}

namespace {

int copyRows(const CGenericTableData &t, const QList<int> *selection, const QString &columns, QString &text)
{
    text.clear();
    const QStringList names = SplitTextList(columns);
    if (names.isEmpty())
        return 0;
    QList<int> cols;
    for (const QString &name : names)
        cols << (name == QStringLiteral("#") ? -2 : t.FindHeading(name));
    int items = 0;
    const int count = selection ? static_cast<int>(selection->size()) : t.GetSize();
    for (int k = 0; k < count; ++k) {
        const int row = selection ? selection->at(k) : k;
        for (qsizetype c = 0; c < cols.size(); ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            if (cols.at(c) == -2)
                text += QString::number(row + 1);
            else if (row >= 0 && row < t.GetSize() && cols.at(c) >= 0)
                text += t.row(row).kindAt(cols.at(c)) == CGenericData::VT_BSTR ? t.row(row).textAt(cols.at(c)).toString()
                                                                                 : t.row(row).GetCell(cols.at(c)).text();
            // items counts fields, not rows: 3 rows under "#,Name" give 6.
            ++items;
        }
        text += QStringLiteral("\r\n");
    }
    return items;
}

} // namespace

int CGenericTableData::CopyRowsAsText(const QString &columns, QString &text) const
{
    return copyRows(*this, nullptr, columns, text);
}

int CGenericTableData::CopySelectedRowsAsText(const QList<int> &rows, const QString &columns, QString &text) const
{
    return copyRows(*this, &rows, columns, text);
}

namespace {

// Reads one cell's tagged value into the builder; false when the value is cut or unknown.
bool readTaggedValue(ArchiveReader &ar, CGenericDataRow::Builder &b, QString &scratch)
{
    quint16 kind = 0;
    if (!ar.readWord(kind))
        return false;
    const int size = CGenericData::payloadSize(kind);
    // -2 means the kind is unknown, -1 means text with a byte count, and any other value is the
    // fixed payload size in bytes.
    if (size == -2) {
        ar.fail(QStringLiteral("a cell has the unknown kind %1").arg(kind));
        return false;
    }
    if (size == -1) {
        quint32 bytes = 0;
        if (!ar.readDword(bytes))
            return false;
        // The count is checked against the bytes left before the buffer is sized, so a damaged
        // count cannot force a huge allocation.
        if (bytes > static_cast<quint64>(ar.remaining())) {
            ar.fail(QStringLiteral("a text cell runs past the end of the file"));
            return false;
        }
        scratch.resize(bytes / 2);
        if (!ar.readBytes(reinterpret_cast<char *>(scratch.data()), (bytes / 2) * 2))
            return false;
        // An odd byte count reads its last byte and discards it. For example, 5 bytes give 2
        // units, and then 1 byte is skipped.
        if (bytes % 2) {
            char odd;
            if (!ar.readBytes(&odd, 1))
                return false;
        }
        b.addText(scratch);
        return true;
    }
    quint64 bits = 0;
    // Only size bytes are read into a zeroed quint64, so the remaining bytes stay zero.
    if (size > 0 && !ar.readBytes(reinterpret_cast<char *>(&bits), size))
        return false;
    b.addRaw(kind, bits);
    return true;
}

} // namespace

bool CGenericTableData::LoadTable(ArchiveReader &ar, QStringList &errors)
{
    auto report = [&](const QString &what) {
        // Each failure becomes one line, and the reader's error is cleared after it is recorded.
        errors << QStringLiteral("%1: %2").arg(what, ar.errorString());
        ar.clearError();
    };
    if (!m_headings.Load(ar)) {
        report(QStringLiteral("Reading the column headings failed"));
        // On a heading failure the rows are cleared as well, so no rows are left without headings.
        RemoveAllRows(false);
        return false;
    }
    // This also calls OnTableChanged(1) before the rows are read.
    RemoveAllRows(false);
    quint32 rowCount = 0;
    if (!ar.readDword(rowCount)) {
        report(QStringLiteral("Reading the row count failed"));
        return false;
    }
    // Every row takes at least two bytes: room is made for no more rows than the file can
    // hold, and a larger count ends at the first row that is not there.
    m_rows.reserve(static_cast<size_t>(std::min<quint64>(rowCount, static_cast<quint64>(ar.remaining()) / 2)));
    CGenericDataRow::Builder builder;
    QString scratch;
    for (quint32 r = 0; r < rowCount; ++r) {
        const ArchiveReader::Tag tag = ar.readObjectTag(kRowClass);
        // A null row tag discards every row read so far and ends the load as a success.
        if (tag == ArchiveReader::Tag::Null) {
            m_rows.clear();
            break;
        }
        if (tag == ArchiveReader::Tag::Failed) {
            report(QStringLiteral("Reading row %1 failed").arg(r + 1));
            return false;
        }
        builder.clear();
        quint32 cellCount = 0;
        if (!ar.readDword(cellCount)) {
            report(QStringLiteral("Reading the cells of row %1 failed").arg(r + 1));
            return false;
        }
        // A null cell tag turns the row into one with no cells. The cells after it are not read,
        // and loading goes on with the next row.
        bool emptied = false;
        for (quint32 c = 0; c < cellCount; ++c) {
            const ArchiveReader::Tag cellTag = ar.readObjectTag(kCellClass);
            if (cellTag == ArchiveReader::Tag::Null) {
                builder.clear();
                emptied = true;
                break;
            }
            if (cellTag == ArchiveReader::Tag::Failed || !readTaggedValue(ar, builder, scratch)) {
                // Rows read earlier also stay, and the false return ends the load at this row.
                m_rows.push_back(builder.take()); // the row keeps the cells read before the failure
                report(QStringLiteral("Reading a cell of row %1 failed").arg(r + 1));
                return false;
            }
        }
        m_rows.push_back(emptied ? CGenericDataRow() : builder.take());
    }
    return true;
}

void CGenericTableData::StoreTable(ArchiveWriter &ar) const
{
    m_headings.Store(ar);
    ar.writeDword(static_cast<quint32>(m_rows.size()));
    for (const CGenericDataRow &row : m_rows) {
        ar.writeObjectTag(kRowClass);
        const int n = row.GetSize();
        // Each row writes its own cell count, which can differ from the number of headings.
        ar.writeDword(static_cast<quint32>(n));
        for (int c = 0; c < n; ++c) {
            ar.writeObjectTag(kCellClass);
            const quint16 kind = row.kindAt(c);
            ar.writeWord(kind);
            const int size = CGenericData::payloadSize(kind);
            if (size == -1) {
                const QStringView t = row.textAt(c);
                // The byte count is always even, so a load of a stored file never has an odd byte
                // to skip.
                ar.writeDword(static_cast<quint32>(t.size() * 2));
                ar.writeBytes(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
            } else if (size > 0) {
                const quint64 bits = row.bitsAt(c);
                ar.writeBytes(reinterpret_cast<const char *>(&bits), size);
            }
        }
    }
}

qint64 CGenericTableData::memoryBytes() const
{
    // Capacity counts the inline part of every slot, including unused ones. Each row's own figure
    // is then reduced by that inline part so it is not counted twice.
    qint64 total = static_cast<qint64>(m_rows.capacity() * sizeof(CGenericDataRow));
    for (const CGenericDataRow &r : m_rows)
        total += r.memoryBytes() - static_cast<qint64>(sizeof(CGenericDataRow));
    return total;
}

bool CPivotedTableData::LoadPivoted(ArchiveReader &ar, QStringList &errors)
{
    // A pivot that cannot be read is reported and left empty, and the table is still read from
    // where the reader stopped.
    if (!ar.readString(m_pivot)) {
        errors << QStringLiteral("Reading the selected domain failed: %1").arg(ar.errorString());
        ar.clearError();
        m_pivot.clear();
    }
    return LoadTable(ar, errors);
}

void CPivotedTableData::StorePivoted(ArchiveWriter &ar) const
{
    // The pivot text comes first, the order LoadPivoted reads it in.
    ar.writeString(m_pivot);
    StoreTable(ar);
}

} // namespace quintor
