/*
 * Formats the text a domain-list cell shows. DomainCellRuleFor picks a rule from the column name.
 * DomainCellText applies that rule to one cell and looks the heading up on each call.
 * DomainCellFormatter resolves headings and rules once for each column. It then returns each cell
 * as a view of the table's text, a cached date or registrar text, or the caller's scratch string,
 * so exports need not build a string for every cell.
 */
#include "lookup/domain_cell_text.h"

#include "data/domain_table.h"
#include "lookup/relookup.h"
#include "whois/whois_date.h"
#include "whois/whois_settings.h"

namespace quintor {

namespace {

const QString kEdited = QStringLiteral("Edited");
const QString kPingTime = QStringLiteral("Ping Time");
const QString kTmRecords = QStringLiteral("US Tm Records");
// Caches of formatted texts stay below this many entries.
constexpr qsizetype kCacheLimit = 65536;

// A flag cell is set when its number is non-zero; the write-protect text also when it reads
// true, 1 or yes.
bool flagAt(const CDomainManagerData &t, int row, int heading, bool writeProtect)
{
    // A missing column (heading -1) counts as unset.
    if (heading < 0)
        return false;
    const CGenericData v = t.row(row).GetCell(heading);
    // Write-protect text is judged by IsWriteProtected on the row; other values by their number.
    if (v.kind() == CGenericData::VT_BSTR && writeProtect)
        return IsWriteProtected(t, row);
    return v.toLong() != 0;
}

QString numberText(int position, bool writeProtected, bool edited)
{
    // Example: position 4, write-protected and edited, gives "[5] ~".
    QString text = QString::number(position + 1);
    if (writeProtected)
        text = u'[' + text + u']';
    if (edited)
        text += QStringLiteral(" ~");
    return text;
}

// Writes the decimal digits of v into text, reusing its memory.
void setNumber(QString &text, qint64 v)
{
    char16_t digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Negated as unsigned so the smallest qint64 still has a magnitude: 0 - 2^63 in quint64 is
    // 2^63.
    quint64 u = negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    // Digits are collected least significant first and written back reversed; the do loop gives
    // "0" for zero. Example: -42 collects '2' then '4', resizes to 3 and writes "-42".
    do {
        digits[n++] = static_cast<char16_t>(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    text.resize(n + (negative ? 1 : 0));
    QChar *out = text.data();
    if (negative)
        *out++ = u'-';
    while (n > 0)
        *out++ = QChar(digits[--n]);
}

QString dateText(const CDomainManagerData &t, int row, int heading)
{
    const CGenericData cell = t.row(row).GetCell(heading);
    // Dates that IsPlausibleDate rejects show as "-".
    return IsPlausibleDate(cell.toDate()) ? cell.text() : QStringLiteral("-");
}

// The rules that work on the cell's text.
QString ruledText(const QString &text, DomainCellRule rule)
{
    // Example in an alexa column: "-1" and "0" become empty, while "12" stays.
    const bool minusOne = text == QStringLiteral("-1");
    switch (rule) {
    case DomainCellRule::Alexa:
        return (minusOne || text == QStringLiteral("0")) ? QString() : text;
    case DomainCellRule::PingTime:
        return minusOne ? QStringLiteral("Fail") : text;
    case DomainCellRule::TmRecords:
        return minusOne ? QStringLiteral("E") : text;
    case DomainCellRule::NameServer:
        return text.toLower();
    default:
        return text;
    }
}

bool isDateHeading(const CDomainManagerData &t, int heading)
{
    return heading >= 0 && t.headings().kinds().value(heading) == CGenericData::VT_DATE;
}

} // namespace

DomainCellRule DomainCellRuleFor(const QString &n)
{
    // The tests run in order, so "#" and "Registrar" are settled before the "alexa" substring
    // test. Any three-character name starting with "NS", in either case, is a name-server column.
    if (n == kNumberColumn)
        return DomainCellRule::Number;
    if (equalFoldAZ(n, Col::Registrar))
        return DomainCellRule::Registrar;
    if (foldAZ(n).contains(QStringLiteral("alexa")))
        return DomainCellRule::Alexa;
    if (equalFoldAZ(n, kPingTime))
        return DomainCellRule::PingTime;
    if (equalFoldAZ(n, kTmRecords))
        return DomainCellRule::TmRecords;
    if (n.size() == 3 && n.startsWith(QStringLiteral("NS"), Qt::CaseInsensitive))
        return DomainCellRule::NameServer;
    return DomainCellRule::Plain;
}

QString DomainCellText(const CDomainManagerData &t, int row, int position, const QString &column, DomainCellRule rule)
{
    // Rows outside the table give empty text.
    if (row < 0 || row >= t.GetSize())
        return {};
    // Number and Registrar columns do not read the named column: they read the write-protect and
    // edited columns, or the registrar column.
    if (rule == DomainCellRule::Number)
        return numberText(position, flagAt(t, row, t.FindHeading(Col::WriteProtect), true),
                          flagAt(t, row, t.FindHeading(kEdited), false));
    if (rule == DomainCellRule::Registrar)
        return GetRegistrarAlias(t.GetText(row, Col::Registrar));
    const int heading = t.FindHeading(column);
    if (heading < 0)
        return {};
    const quint16 kind = t.row(row).kindAt(heading);
    if (kind == CGenericData::VT_DATE)
        return dateText(t, row, heading);
    // An empty cell in a date column shows "-", like an invalid date; elsewhere it is empty.
    if (kind == CGenericData::VT_EMPTY)
        return isDateHeading(t, heading) ? QStringLiteral("-") : QString();
    return ruledText(t.GetText(row, column), rule);
}

DomainCellFormatter::DomainCellFormatter(const CDomainManagerData &table, const QStringList &columns)
    : m_table(table), m_writeProtect(table.FindHeading(Col::WriteProtect)), m_edited(table.FindHeading(kEdited))
{
    for (const QString &c : columns) {
        const int heading = table.FindHeading(c);
        // A column the table lacks keeps heading -1. It gives empty text, except in the Number and
        // Registrar rules, which are still formatted.
        m_columns.append({c, heading, DomainCellRuleFor(c), isDateHeading(table, heading)});
    }
}

QString DomainCellFormatter::text(int row, int position, int column) const
{
    QString scratch;
    const QStringView v = view(row, position, column, scratch);
    // A view of the scratch text hands that text over without a copy.
    return v.data() == scratch.constData() && v.size() == scratch.size() ? scratch : v.toString();
}

QStringView DomainCellFormatter::view(int row, int position, int column, QString &scratch) const
{
    static const QString dash = QStringLiteral("-");
    static const QString fail = QStringLiteral("Fail");
    static const QString error = QStringLiteral("E");
    // A row or column outside the range gives an empty view.
    if (row < 0 || row >= m_table.GetSize() || column < 0 || column >= m_columns.size())
        return {};
    const Column &c = m_columns.at(column);
    if (c.rule == DomainCellRule::Number) {
        const bool writeProtected = flagAt(m_table, row, m_writeProtect, true);
        // The position text is built in scratch, reusing its memory across calls that pass the
        // same scratch.
        setNumber(scratch, position + 1);
        if (writeProtected) {
            scratch.prepend(u'[');
            scratch.append(u']');
        }
        if (flagAt(m_table, row, m_edited, false))
            scratch.append(QStringLiteral(" ~"));
        return scratch;
    }
    // Registrar goes on without a heading and looks up the alias of an empty name.
    if (c.heading < 0 && c.rule != DomainCellRule::Registrar)
        return {};
    const CGenericDataRow &r = m_table.row(row);
    if (c.rule == DomainCellRule::Registrar) {
        QString name;
        if (c.heading >= 0 && r.kindAt(c.heading) == CGenericData::VT_BSTR) {
            // Looked up without a copy of the name; only a new name is copied in.
            const QStringView v = r.textAt(c.heading);
            // fromRawData wraps the table's characters without copying. The key is used only to
            // find the entry, and a new entry stores a real copy (owned), so the cache never
            // points into the table.
            name = QString::fromRawData(v.data(), v.size());
        } else if (c.heading >= 0) {
            name = r.GetCell(c.heading).text();
        }
        auto it = m_aliases.constFind(name);
        if (it == m_aliases.constEnd()) {
            // On reaching kCacheLimit the cache is emptied whole, not trimmed one entry at a time.
            if (m_aliases.size() >= kCacheLimit)
                m_aliases.clear();
            const QString owned(name.constData(), name.size());
            it = m_aliases.insert(owned, GetRegistrarAlias(owned));
        }
        return *it;
    }
    const quint16 kind = r.kindAt(c.heading);
    QStringView text;
    if (kind == CGenericData::VT_BSTR) {
        text = r.textAt(c.heading);
    } else if (kind == CGenericData::VT_DATE) {
        // Dates are cached by the cell's raw bits, so the same date in any row shares one
        // formatted text.
        const quint64 bits = r.bitsAt(c.heading);
        auto it = m_dates.constFind(bits);
        if (it == m_dates.constEnd()) {
            if (m_dates.size() >= kCacheLimit)
                m_dates.clear();
            it = m_dates.insert(bits, dateText(m_table, row, c.heading));
        }
        return *it;
    } else if (kind == CGenericData::VT_EMPTY) {
        // An empty cell in a date column shows "-", matching DomainCellText.
        return c.dateHeading ? QStringView(dash) : QStringView();
    } else if (kind == CGenericData::VT_I4) {
        // Integer kinds are written straight into scratch instead of going through a cell text.
        setNumber(scratch, static_cast<qint32>(r.bitsAt(c.heading)));
        text = scratch;
    } else if (kind == CGenericData::VT_UI1) {
        setNumber(scratch, static_cast<quint8>(r.bitsAt(c.heading)));
        text = scratch;
    } else {
        scratch = r.GetCell(c.heading).text();
        text = scratch;
    }
    // These rules match ruledText; the static texts let "Fail" and "E" be returned as views that
    // outlive the call.
    const bool minusOne = text == u"-1";
    switch (c.rule) {
    case DomainCellRule::Alexa:
        return (minusOne || text == u"0") ? QStringView() : text;
    case DomainCellRule::PingTime:
        return minusOne ? QStringView(fail) : text;
    case DomainCellRule::TmRecords:
        return minusOne ? QStringView(error) : text;
    case DomainCellRule::NameServer:
        // Lower-casing needs a new string, so the result goes into scratch and is returned as a
        // view of it.
        scratch = text.toString().toLower();
        return scratch;
    default:
        return text;
    }
}

} // namespace quintor
