/*
 * Reads the free-form dates of whois answers into OleDateTime values. ParseWhoisDate splits the
 * text at separators into pieces and sorts the number pieces into a year (1970..2049), a first and
 * a second small number, and a third leftover. It also takes a month word if one appears. Day and
 * month are then decided by number ranges, the format hint, or a leading year, and "ddmm" or
 * "mmdd" is written back to format when a number above 12 proved the order. ParseWhoisDateGeneric
 * retries dotted day-first dates, and ExtractWhoisDateByList tries the labels of a token list
 * until one yields a parsable value.
 */
#include "whois/whois_date.h"

#include "whois/whois_parser.h"
#include <QRegularExpression>

#include <QLocale>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>

namespace quintor {

namespace {

// kOuterTrim is stripped from both ends first. kSeparators both trims and splits, so
// "2018-03-10T12:31:19" gives the pieces 2018, 03, 10 and 12:31:19.
constexpr char16_t kOuterTrim[] = u" :\t";
constexpr char16_t kSeparators[] = u"/- T,.";

const char16_t *const kMonthAbbreviations[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                               u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
const char16_t *const kMonthNames[] = {u"january", u"february", u"march",     u"april",   u"may",      u"june",
                                       u"july",    u"august",   u"september", u"october", u"november", u"december"};

bool isSeparator(QChar c, const char16_t *set)
{
    for (; *set; ++set) {
        if (c.unicode() == *set)
            return true;
    }
    return false;
}

QStringView trimBy(QStringView s, const char16_t *set)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isSeparator(s[b], set))
        ++b;
    while (e > b && isSeparator(s[e - 1], set))
        --e;
    return s.sliced(b, e - b);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView s)
{
    for (QChar c : s) {
        if (!isAsciiDigit(c))
            return false;
    }
    return !s.isEmpty();
}

int digitsValue(QStringView s)
{
    int v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// The month a word starts with: its first three letters against the abbreviations. "OC" is
// what is left of "OCT" once the capital T has split the word.
int monthFromPrefix(QStringView piece)
{
    // Only the first three letters are compared, so "March" and "mars" both give 3, while a
    // one-letter piece matches nothing.
    const QStringView head = piece.first(std::min<qsizetype>(3, piece.size()));
    for (int m = 0; m < 12; ++m) {
        if (head.compare(QStringView(kMonthAbbreviations[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    if (head.compare(QLatin1String("oc"), Qt::CaseInsensitive) == 0)
        return 10;
    return 0;
}

// A year written with two digits (or already in full): 70..1899 are the 1900s, 1..25 the 2000s.
int expandYear(int v)
{
    // For example, 98 gives 1998, 5 gives 2005 and 2018 stays as it is. 0 and 26..69 give 0, which
    // leaves the year unread.
    if (v >= 70 && v <= 1899)
        return v + 1900;
    if (v >= 1 && v <= 25)
        return v + 2000;
    if (v >= 1900 && v <= 2999)
        return v;
    return 0;
}

bool isTwoDigitYear(int v)
{
    return v >= 70 || (v >= 1 && v <= 25);
}

bool isFormat(const QString &format, QLatin1String name)
{
    return format.size() == 4 && format.compare(name, Qt::CaseInsensitive) == 0;
}

// "4.7.2018", "10.03.2018 12:31:19": numbers joined by dots with the year last, which the
// registries that write them (the European and Russian ones) write day first.
bool isDottedDayMonthYear(QStringView text)
{
    text = trimBy(text, kOuterTrim);
    int fields = 0;
    qsizetype i = 0;
    for (; fields < 3; ++fields) {
        const qsizetype b = i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
        const qsizetype digits = i - b;
        // The first two fields need one or two digits followed by a dot, and the third needs
        // exactly four digits. "4.7.2018" passes and "4.7.18" fails at the third field. A time may
        // follow after a space or tab.
        if (fields < 2 ? (digits < 1 || digits > 2 || i >= text.size() || text[i] != u'.') : digits != 4)
            return false;
        if (fields < 2)
            ++i;
    }
    return i == text.size() || text[i] == u' ' || text[i] == u'\t';
}

} // namespace

bool ParseWhoisDate(const QString &text, OleDateTime &date, QString &format)
{
    date = OleDateTime::null();
    // The second trim drops leading and trailing separators, so ".2018." becomes "2018".
    const QStringView trimmed = trimBy(trimBy(text, kOuterTrim), kSeparators);
    if (trimmed.isEmpty())
        return false;

    QVarLengthArray<QStringView, 16> pieces;
    for (qsizetype i = 0; i < trimmed.size();) {
        while (i < trimmed.size() && isSeparator(trimmed[i], kSeparators))
            ++i;
        const qsizetype b = i;
        while (i < trimmed.size() && !isSeparator(trimmed[i], kSeparators))
            ++i;
        if (i > b)
            pieces.append(trimmed.sliced(b, i - b));
    }

    int year = 0;
    int month = 0;
    int first = 0;
    int second = 0;
    int third = 0;
    // The year came before both day and month numbers (2010-05-12, 20100512): such dates
    // are written year, month, day.
    bool yearLeads = false;

    for (qsizetype pos = 0; pos < pieces.size(); ++pos) {
        QStringView piece = pieces[pos];
        // Ordinal suffixes are removed, so "12th" becomes "12". The digit test at the third-last
        // character keeps words such as "June" from being cut.
        if ((piece.size() == 3 || piece.size() == 4) && isAsciiDigit(piece[piece.size() - 3])) {
            const QStringView suffix = piece.last(2);
            if (suffix == u"th" || suffix == u"rd" || suffix == u"st" || suffix == u"nd")
                piece.chop(2);
        }
        if (allDigits(piece) && piece.size() <= 4) {
            const int v = digitsValue(piece);
            bool kept = true;
            // Only the first value in range becomes the year. yearLeads is true for 2010-05-12 and
            // false for 12.05.2010.
            if (v >= 1970 && v <= 2049 && year == 0) {
                year = v;
                yearLeads = first == 0 && second == 0;
            } else if (v >= 1 && v <= 31) {
                if (first == 0)
                    first = v;
                else if (second == 0)
                    second = v;
            } else if (piece == u"00") {
                year = 2000;
            } else {
                // Typically a two-digit year above 31.
                kept = false;
                // A larger number becomes second only after a day and a month word, as in "12 Oct
                // 98". Otherwise it may become third, the candidate two-digit year.
                if (second == 0 && first != 0 && month != 0 && year == 0 && isTwoDigitYear(v)) {
                    second = v;
                    kept = true;
                } else if (third == 0 && first != 0 && second != 0) {
                    if ((year == 0 && isTwoDigitYear(v)) || pos > 1)
                        third = v;
                }
            }
            // A kept number that arrives, from the third piece on, once first and second are set
            // is recorded as third. For "12 Oct 98" this makes third 98, which later becomes the
            // year 1998, with day 12 and month 10.
            if (kept && third == 0 && first != 0 && second != 0 && pos > 1)
                third = v;
        } else if (month == 0) {
            month = monthFromPrefix(piece);
        }
    }

    int day = 0;
    // With a month word, first is the day and second plays no part as a day.
    if (month != 0) {
        day = first >= 1 && first <= 31 ? first : 0;
    } else {
        // Only when no number was sorted above is an eight-digit piece read as year, month, day.
        // "20100512" gives year 2010, first 5 and second 12, with yearLeads set, and so the date
        // 12 May 2010.
        if (year == 0 && first == 0 && second == 0) {
            // Eight digits in a row: year, month, day.
            for (QStringView piece : pieces) {
                if (piece.size() != 8 || !allDigits(piece))
                    continue;
                const int y = digitsValue(piece.first(4));
                if (y >= 1970 && y <= 2049 && year == 0) {
                    year = y;
                    yearLeads = true;
                }
                first = digitsValue(piece.sliced(4, 2));
                second = digitsValue(piece.sliced(6, 2));
            }
        }
        // A number above 12 fixes the order and writes it to format, so the caller can pass it
        // back as the hint for ambiguous dates. "25/03/2018" gives ddmm, day 25, month 3.
        if (first > 12 && second >= 1 && second <= 12) {
            format = QStringLiteral("ddmm");
            day = first;
            month = second;
        } else if (second > 12 && first >= 1 && first <= 12) {
            format = QStringLiteral("mmdd");
            day = second;
            month = first;
        } else if (first >= 1 && second >= 1) {
            // The order is ambiguous here. The format hint decides first, then a leading year.
            // With neither, day and month stay unset and no date results.
            if (isFormat(format, QLatin1String("ddmm"))) {
                day = first;
                month = second;
            } else if (isFormat(format, QLatin1String("mmdd"))) {
                day = second;
                month = first;
            } else if (yearLeads && first <= 12 && second <= 12) {
                // Registries write year-month-day; without this every such date with a day
                // of 1 to 12 would go unread under the automatic order.
                day = second;
                month = first;
            }
        }
    }

    // The fallback year comes from the third number: 98 gives 1998, and none gives 0.
    if (year == 0)
        year = expandYear(third);

    // When no year came out, a second number that reads as a two-digit year is used as the year,
    // with first as the day.
    if (month >= 1 && month <= 12) {
        if (day >= 1 && day <= 31 && year >= 1970)
            date = OleDateTime::fromYmdHms(year, month, day);
        else if (first >= 1 && first <= 31 && second >= 1 && isTwoDigitYear(second) && year == 0)
            date = OleDateTime::fromYmdHms(expandYear(second), month, first);
    }
    return date.isValid();
}

bool IsPlausibleDate(const OleDateTime &date)
{
    if (!date.isValid())
        return false;
    const int y = date.year();
    return y >= 1971 && y <= 2049;
}

QString FormatDateTime(const OleDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("-");
    const QDateTime dt = date.toDateTime();
    if (!dt.isValid() || dt.date().year() < 1971)
        return QStringLiteral("-");
    const QLocale locale = QLocale::system();
    return locale.toString(dt.date(), QLocale::ShortFormat) + u' ' + locale.toString(dt.time(), QLocale::ShortFormat);
}

int MonthFromName(const QString &text)
{
    // Both loops need whole-word matches, unlike monthFromPrefix, so "Sept" matches neither and
    // gives -1.
    for (int m = 0; m < 12; ++m) {
        if (text.compare(QStringView(kMonthAbbreviations[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    for (int m = 0; m < 12; ++m) {
        if (text.compare(QStringView(kMonthNames[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return -1;
}

bool ParseWhoisDateGeneric(const QString &text, OleDateTime &date, QString &format)
{
    // "4.7.2018" is ambiguous and fails here without a hint. The retry reads it with a local
    // "ddmm" hint as 4 July 2018, and the caller's format is left as it is.
    if (ParseWhoisDate(text, date, format))
        return true;
    if (!isDottedDayMonthYear(text))
        return false;
    QString dayFirst = QStringLiteral("ddmm");
    return ParseWhoisDate(text, date, dayFirst);
}

bool ExtractWhoisDate(const QString &answer, const QString &server, const QString &tokenName, BuiltInList builtInList,
                      OleDateTime &date, QString &format)
{
    return ExtractWhoisDateByList(answer, GetExtractionTokens(server, tokenName, builtInList), date, format,
                                  ReadsGenerically(server));
}

bool ExtractWhoisDateByList(const QString &answer, const QString &tokenList, OleDateTime &date, QString &format,
                            bool generic)
{
    // The two parsers share one signature, so a single pointer selects the generic reader for
    // servers that ReadsGenerically flags.
    const auto parse = generic ? ParseWhoisDateGeneric : ParseWhoisDate;
    const QString first = ExtractFieldByList(answer, tokenList);
    if (parse(first, date, format))
        return true;
    // No label at all (or one without a value): the other labels have nothing either.
    if (first.isEmpty())
        return false;
    // Each label, one per line, is searched on its own. ExtractByTokens gets a fresh copy of the
    // answer each time, since it takes the text by non-const reference.
    const QStringList tokens = tokenList.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        QString text = answer;
        const QString value = ExtractByTokens(text, token, true);
        if (!value.isEmpty() && parse(value, date, format))
            return true;
    }
    // A failed search always returns the null date.
    date = OleDateTime::null();
    return false;
}

} // namespace quintor
