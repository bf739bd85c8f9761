#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace quintor {

class CDomainManagerData;

// The number column of the lists: the display position, counted from 1.
inline const QString kNumberColumn = QStringLiteral("#");

// How a column of the domain list turns its cell into the text shown.
enum class DomainCellRule { Plain, Number, Registrar, Alexa, PingTime, TmRecords, NameServer };
DomainCellRule DomainCellRuleFor(const QString &column);

// The text the domain list shows for a table row at a display position (counted from 0) in a
// column: "#" the position + 1, "[n]" for a write-protected row and " ~" after it for an
// edited one; "Registrar" through the registrar aliases; invalid or missing dates "-"; "-1"
// or "0" empty in the "alexa" columns, "-1" as "Fail" in "Ping Time" and "E" in "US Tm
// Records"; the "NSn" columns in lower case; other cells their text.
QString DomainCellText(const CDomainManagerData &table, int row, int position, const QString &column,
                       DomainCellRule rule);

// The same for many rows of a few columns: the headings are found once, and date and
// registrar texts that repeat are formatted once. For exports and copies; the table must not
// change while it is used.
class DomainCellFormatter
{
public:
    DomainCellFormatter(const CDomainManagerData &table, const QStringList &columns);
    qsizetype columnCount() const { return m_columns.size(); }
    QString text(int row, int position, int column) const;
    // The same without copying where it can: a view of the table's own text, of a cached
    // text, or of scratch. It stays valid until the table, the formatter or scratch change.
    QStringView view(int row, int position, int column, QString &scratch) const;

private:
    struct Column
    {
        QString name;
        int heading;
        DomainCellRule rule;
        bool dateHeading;
    };
    const CDomainManagerData &m_table;
    QList<Column> m_columns;
    int m_writeProtect;
    int m_edited;
    mutable QHash<quint64, QString> m_dates;
    mutable QHash<QString, QString> m_aliases;
};

} // namespace quintor
