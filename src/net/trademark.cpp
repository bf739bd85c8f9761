/*
 * Builds the request addresses for the trademark search and reads the pages it returns. A login
 * page hands out a session token, which TessStateFromLoginPage extracts. The search address holds
 * kTessStateMarker in the place of that token. ParseTessResults reads a result page into a
 * CTessResultList. Every page check is a fixed-phrase substring test, so it depends on the exact
 * wording the service prints.
 */
#include "net/trademark.h"

#include "net/web_visibility.h"

namespace quintor {

namespace {

// The token is the text from the end of this marker up to the next double quote, so the marker
// must end exactly where the token starts.
const QString kLoginTokenMarker = QStringLiteral("/bin/gate.exe?f=searchss&state=");

} // namespace

QString TessLoginUrl(const QString &base)
{
    return base + QStringLiteral("/bin/gate.exe?f=login&p_lang=english&p_d=trmk");
}

QString TessSearchText(const QString &domain)
{
    // Requiring dot >= 1 keeps a name that starts with a dot whole: ".com" has its dot at 0 and is
    // searched as ".com", while "my-brand.com" gives "my-brand".
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    QString text = dot >= 1 ? domain.left(dot) : domain;
    // Only '?' is escaped; every other character goes into the address as it is.
    text.replace(QLatin1Char('?'), QStringLiteral("%3F"));
    return text;
}

QString TessSearchUrl(const QString &base, const QString &domain)
{
    // p_L is fixed at 100, the record limit the search asks for.
    return base + QStringLiteral("/bin/gate.exe?p_plural=yes&p_L=%1&p_s_ALL=%2&f=toc&a_default=search&state=%3")
                      .arg(QStringLiteral("100"), TessSearchText(domain), kTessStateMarker);
}

QString TessStateFromLoginPage(const QString &page)
{
    const qsizetype at = page.indexOf(kLoginTokenMarker);
    if (at < 0)
        return QString();
    const qsizetype start = at + kLoginTokenMarker.size();
    const qsizetype end = page.indexOf(QLatin1Char('"'), start);
    // Without a closing quote, the token runs to the end of the page.
    return page.mid(start, end < 0 ? -1 : end - start);
}

bool IsTessSessionExpired(const QString &page)
{
    // Both page checks are plain, case-sensitive substring tests.
    return page.contains(QStringLiteral("This search session has expired"));
}

bool IsTessErrorPage(const QString &page)
{
    return page.contains(QStringLiteral("TESS -- Error"));
}

bool ParseTessResults(CTessResultList &list, const QString &domain, const QString &page)
{
    // The list is reset first, so neither a false return nor an early true can leave rows from an
    // earlier page.
    list.rows.clear();
    list.searched = domain;
    list.count = 0;
    // Both no-result phrasings count as a successful read, with count 0 and no rows.
    if (page.contains(QStringLiteral("Sorry, No results were found for your query")) ||
        page.contains(QStringLiteral("No TESS records were found to match the criteria of your query")))
        return true;
    // A single hit shows one record rather than a table, so count is 1 and rows stays empty.
    if (page.contains(QStringLiteral("Record 1 out of 1"))) {
        list.count = 1;
        return true;
    }
    // The total is the text just before this marker, after the last '>'. For example, "1,234 "
    // loses its comma and gives 1234.
    if (const qsizetype at = page.indexOf(QStringLiteral("<B>Records(s) found")); at >= 0) {
        QString before = page.left(at);
        before = before.mid(before.lastIndexOf(QLatin1Char('>')) + 1).trimmed();
        list.count = LeadingInteger(before.remove(QLatin1Char(',')));
    }
    bool numbered = false;
    qsizetype from = 0;
    // Rows are found by their number cells "<TD>1</TD>", "<TD>2</TD>" and so on. Each search
    // starts after the previous row, and the loop stops at the first number that is missing.
    for (int n = 1;; ++n) {
        const QString cell = QStringLiteral("<TD>%1</TD>").arg(n);
        const qsizetype at = page.indexOf(cell, from);
        if (at < 0)
            break;
        numbered = true;
        from = at + cell.size();
        QString cells[5];
        int read = 0;
        // The five cells after the number cell are read with their tags removed. A row cut short
        // before five cells is skipped, but the scan continues with the next number.
        for (; read < 5; ++read) {
            const qsizetype end = page.indexOf(QStringLiteral("</TD>"), from);
            if (end < 0)
                break;
            cells[read] = RemoveTags(page.mid(from, end - from)).trimmed();
            from = end + 5;
        }
        if (read == 5)
            list.rows.append(CTessResult{cells[0], cells[2], cells[1], cells[4], QString()});
    }
    // A page with a record total but no numbered rows still returns false.
    return numbered;
}

} // namespace quintor
