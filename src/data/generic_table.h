#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "data/generic_data.h"

namespace quintor {

class ArchiveReader;
class ArchiveWriter;

// The cells of one row, in heading order. Kept compact for tables of a million rows: one
// allocation holds the cell slots and the UTF-16 text of the row's text cells.
class CGenericDataRow
{
public:
    CGenericDataRow() = default;
    explicit CGenericDataRow(int emptyCells);
    CGenericDataRow(const CGenericDataRow &other);
    CGenericDataRow &operator=(const CGenericDataRow &other);
    CGenericDataRow(CGenericDataRow &&) noexcept = default;
    CGenericDataRow &operator=(CGenericDataRow &&) noexcept = default;

    int GetSize() const { return static_cast<int>(m_count); }
    // Appends empty cells up to column, clears a cell of another kind, copies the value in.
    bool SetCell(int column, const CGenericData &value);
    CGenericData GetCell(int column) const; // empty when out of range
    quint16 kindAt(int column) const;       // VT_EMPTY when out of range
    // The text of a text cell without copying it (empty for other kinds).
    QStringView textAt(int column) const;
    quint64 bitsAt(int column) const;
    void RemoveAll();

    // Builds a row from cells read in order (loading).
    class Builder
    {
    public:
        void clear();
        void add(const CGenericData &value);
        void addRaw(quint16 kind, quint64 bits);
        void addText(QStringView text);
        CGenericDataRow take();
        int size() const { return static_cast<int>(m_slots.size()); }

    private:
        friend class CGenericDataRow;
        struct Slot
        {
            quint16 kind;
            quint32 length;
            quint64 value; // bits, or the text offset in units
        };
        std::vector<Slot> m_slots;
        std::vector<char16_t> m_text;
    };

    // Asks for the row's cells ahead of reading them: a pass over many rows calls it for a
    // row some places further on.
    void prefetch() const { __builtin_prefetch(m_block.get()); }

    // Memory held by the row's block, for measurements.
    qint64 memoryBytes() const;

private:
    struct Slot
    {
        quint16 kind = 0;
        quint16 reserved = 0;
        quint32 length = 0; // text length in units
        quint64 value = 0;  // the value bits, or the text offset in units
    };
    static_assert(sizeof(Slot) == 16);

    Slot *slotArray() const { return reinterpret_cast<Slot *>(m_block.get()); }
    const char16_t *text() const { return reinterpret_cast<const char16_t *>(m_block.get() + m_count * sizeof(Slot)); }
    void rebuild(int count, const std::function<void(Builder &)> &fill);

    std::unique_ptr<std::byte[]> m_block;
    quint32 m_count = 0;
    quint32 m_textUnits = 0;
};

// Heading names in column order, with the kind of the value that created each heading
// (not stored in files). Names are unique under the A-Z folding comparison.
class CGenericHeadings
{
public:
    int FindHeading(QStringView name) const;
    QString GetHeadingName(int index) const;
    bool AddHeading(const QString &name, quint16 kind);
    bool RenameHeading(QStringView current, const QString &replacement);
    void RemoveAll();
    int size() const { return static_cast<int>(m_names.size()); }
    const QStringList &names() const { return m_names; }
    const QList<quint16> &kinds() const { return m_kinds; }

    bool Load(ArchiveReader &ar);
    void Store(ArchiveWriter &ar) const;

private:
    void reindex();

    QStringList m_names;
    QList<quint16> m_kinds;
    QHash<QString, int> m_index; // folded name -> first column of that name
};

// Rows of typed cells under named headings. Rows are positions: indices shift when rows
// are removed or sorted.
class CGenericTableData
{
public:
    CGenericTableData() = default;
    virtual ~CGenericTableData() = default;
    CGenericTableData(const CGenericTableData &) = default;
    CGenericTableData &operator=(const CGenericTableData &) = default;
    CGenericTableData(CGenericTableData &&) noexcept = default;
    CGenericTableData &operator=(CGenericTableData &&) noexcept = default;

    // Headings.
    int FindHeading(QStringView name) const { return m_headings.FindHeading(name); }
    QString GetHeadingName(int index) const { return m_headings.GetHeadingName(index); }
    bool AddHeading(const QString &name, quint16 kind) { return m_headings.AddHeading(name, kind); }
    bool RenameHeading(QStringView current, const QString &replacement)
    {
        return m_headings.RenameHeading(current, replacement);
    }
    const CGenericHeadings &headings() const { return m_headings; }

    // Rows and cells.
    int GetSize() const { return static_cast<int>(m_rows.size()); }
    CGenericDataRow &AddRow();
    const CGenericDataRow &row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    CGenericDataRow &row(int index) { return m_rows[static_cast<size_t>(index)]; }
    bool SetValue(int row, const QString &heading, const CGenericData &value);
    CGenericData GetValue(int row, QStringView heading) const;
    bool SetByte(int row, const QString &heading, quint8 v) { return SetValue(row, heading, CGenericData::fromByte(v)); }
    bool SetLong(int row, const QString &heading, qint32 v) { return SetValue(row, heading, CGenericData::fromLong(v)); }
    bool SetString(int row, const QString &heading, const QString &v)
    {
        return SetValue(row, heading, CGenericData::fromString(v));
    }
    bool SetDate(int row, const QString &heading, double oleDays)
    {
        return SetValue(row, heading, CGenericData::fromDate(oleDays));
    }
    QString GetText(int row, QStringView heading) const;
    int FindRow(QStringView heading, const CGenericData &value) const;
    int FindRowByText(QStringView heading, const QString &text) const
    {
        return FindRow(heading, CGenericData::fromString(text));
    }
    virtual bool RemoveRow(int index);
    int RemoveRows(QList<int> indices);
    // Removes every row for which remove(index) is true in one pass; the count removed.
    int RemoveRowsWhere(const std::function<bool(int)> &remove);
    void RemoveAllRows(bool headingsToo);
    // Sorts the rows by one column: with ascending set, texts A to Z (A-Z folded), numbers
    // and dates largest first, empty cells after the others and rows without the cell last;
    // cleared, each of these reversed. Rows that compare equal keep their order.
    void SortByColumn(QStringView heading, bool ascending);
    // The order SortByColumn would give, the rows left in place: element k is the index of
    // the row that would come at position k. An unknown heading gives the current order.
    std::vector<int> SortedRowOrder(QStringView heading, bool ascending) const;
    using RowCompare = std::function<int(const CGenericDataRow &, const CGenericDataRow &)>;
    // Sorts with a caller's comparison (element j + h against element j), the program's
    // Shell sort: not stable.
    void Sort(const RowCompare &compare);
    // The order Sort would give, the rows left in place.
    std::vector<int> SortedRowOrder(const RowCompare &compare) const;
    // Puts the rows in the order given: a permutation of the row indices, element k being
    // the index of the row that goes to position k.
    void ReorderRows(const std::vector<int> &order);

    // Tab-separated text of the named columns ("#" is the 1-based row number) with CR LF
    // after each row; the number of items written. Putting it on the clipboard is the
    // caller's business.
    int CopyRowsAsText(const QString &columns, QString &text) const;
    int CopySelectedRowsAsText(const QList<int> &rows, const QString &columns, QString &text) const;

    // The archive body: headings, row count, rows. Loading keeps what was read before a
    // failure and reports the failures in errors (one line each).
    bool LoadTable(ArchiveReader &ar, QStringList &errors);
    void StoreTable(ArchiveWriter &ar) const;

    qint64 memoryBytes() const;

protected:
    // Called with 1 after the table has been cleared.
    virtual void OnTableChanged(int hint) { Q_UNUSED(hint); }
    // Called after SetValue wrote a cell, and after rows were removed in a batch, so that
    // derived tables can keep their indexes true.
    virtual void OnValueWritten(int row, int column)
    {
        Q_UNUSED(row);
        Q_UNUSED(column);
    }
    virtual void OnRowsRemoved() {}

    CGenericHeadings m_headings;
    std::vector<CGenericDataRow> m_rows;
};

class CSimplePivotedTableData : public CGenericTableData
{
public:
    QString GetPivotText() const { return m_pivot; }
    void SetPivotText(const QString &text) { m_pivot = text; }

protected:
    QString m_pivot;
};

// Stores the pivot text ahead of the table.
class CPivotedTableData : public CSimplePivotedTableData
{
public:
    bool LoadPivoted(ArchiveReader &ar, QStringList &errors);
    void StorePivoted(ArchiveWriter &ar) const;
};

// Splits a text list at CR, LF, TAB, ";" and "," dropping empty pieces.
QStringList SplitTextList(const QString &text);

} // namespace quintor
