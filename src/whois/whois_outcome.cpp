#include "whois/whois_outcome.h"

#include <QStringList>
#include <QStringView>

namespace quintor {

namespace {

// Refusals that no registered or free answer words this way: they count wherever they stand.
const QStringList &strongThrottlePhrases()
{
    static const QStringList list{
        QStringLiteral("440 request denied"),            // .nz
        QStringLiteral("access control limit reached"),  // DENIC 55000000002
        QStringLiteral("queried interval is too short"), // .pl, .ru and their kin
        QStringLiteral("connection limit exceeded"),
        QStringLiteral("whois limit exceeded"),
        QStringLiteral("rate limit exceeded"),
        QStringLiteral("query limit exceeded"),
        QStringLiteral("too many requests"),
        QStringLiteral("too many queries"),
        QStringLiteral("quota exceeded"),
        QStringLiteral("exceeded your query quota"),
        QStringLiteral("exceeded the maximum allowable number of whois queries"),
    };
    return list;
}

// Words a long answer may use in its terms of use ("if you ... try again later"): they count
// only in a short answer that is not a "not found", which is all a refusal ever is.
const QStringList &weakThrottlePhrases()
{
    static const QStringList list{QStringLiteral("limit exceeded"), QStringLiteral("try again later")};
    return list;
}
constexpr int kShortAnswerLines = 6;

const QStringList &reservedPhrases()
{
    static const QStringList list{
        QStringLiteral("reserved by the registry"), QStringLiteral("reserved by registry"),
        QStringLiteral("domain is reserved"),       QStringLiteral("name is reserved"),
        QStringLiteral("reserved domain name"),     QStringLiteral("registry reserved"),
        QStringLiteral("domain is blocked"),        QStringLiteral("name is blocked"),
        QStringLiteral("blocked by dpml"),          QStringLiteral("dpml block"),
        QStringLiteral("is a premium domain"),      QStringLiteral("is a premium name"),
    };
    return list;
}

QList<QStringView> nonEmptyLines(const QString &answer)
{
    QList<QStringView> lines;
    for (QStringView line : QStringView(answer).split(u'\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// A refusal or a reservation is a sentence of its own; a paragraph of terms of use can name
// the same words.
constexpr qsizetype kLongestStatementLine = 200;

QString lineWithAny(const QList<QStringView> &lines, const QStringList &phrases)
{
    for (const QStringView line : lines) {
        if (line.size() > kLongestStatementLine)
            continue;
        for (const QString &p : phrases) {
            if (line.contains(p, Qt::CaseInsensitive))
                return line.toString();
        }
    }
    return {};
}

// A status line ("Domain Status: pendingDelete https://icann.org/epp#pendingDelete") that
// names the EPP status code; the code must follow the line's "status:" label.
QString statusLineWith(const QList<QStringView> &lines, QStringView code)
{
    for (const QStringView line : lines) {
        const qsizetype label = line.indexOf(u"status:", 0, Qt::CaseInsensitive);
        if (label >= 0 && line.indexOf(code, label, Qt::CaseInsensitive) > label)
            return line.toString();
    }
    return {};
}

} // namespace

WhoisAnswerClass ClassifyWhoisAnswer(const QString &answer, bool notFound, bool hasRecordData)
{
    WhoisAnswerClass c;
    const QList<QStringView> lines = nonEmptyLines(answer);
    if (lines.isEmpty()) {
        c.kind = WhoisAnswerKind::NoAnswer;
        return c;
    }
    if (!notFound && !hasRecordData) {
        c.evidence = lineWithAny(lines, strongThrottlePhrases());
        if (c.evidence.isEmpty() && lines.size() <= kShortAnswerLines)
            c.evidence = lineWithAny(lines, weakThrottlePhrases());
        if (!c.evidence.isEmpty()) {
            c.kind = WhoisAnswerKind::Throttled;
            return c;
        }
    }
    c.evidence = lineWithAny(lines, reservedPhrases());
    if (!c.evidence.isEmpty()) {
        c.kind = WhoisAnswerKind::Reserved;
        return c;
    }
    // During redemption registries list pendingDelete beside redemptionPeriod: the latter decides.
    c.evidence = statusLineWith(lines, u"redemptionPeriod");
    if (!c.evidence.isEmpty()) {
        c.kind = WhoisAnswerKind::Redemption;
        return c;
    }
    c.evidence = statusLineWith(lines, u"pendingDelete");
    if (!c.evidence.isEmpty())
        c.kind = WhoisAnswerKind::PendingDelete;
    return c;
}

QString LineOfSearchToken(const QString &answer, const QString &searchToken)
{
    for (QStringView alternative : QStringView(searchToken).split(u'|')) {
        alternative = alternative.trimmed();
        if (alternative.isEmpty() || alternative.startsWith(u'~'))
            continue;
        const qsizetype at = answer.indexOf(alternative);
        if (at < 0)
            continue;
        qsizetype begin = answer.lastIndexOf(u'\n', at);
        begin = begin < 0 ? 0 : begin + 1;
        qsizetype end = answer.indexOf(u'\n', at);
        if (end < 0)
            end = answer.size();
        return QStringView(answer).sliced(begin, end - begin).trimmed().toString();
    }
    return {};
}

OleDateTime ExpectedReleaseDate(WhoisAnswerKind kind, const OleDateTime &statusSince)
{
    // The registries' usual cycle: a deleted name spends 30 days in redemption, then 5 days
    // pending delete, and is released at the end of those. The day the status began is not
    // in the answer; its last update is the closest the answer gives, so the estimate counts
    // from there and is never earlier than the truth.
    int days = 0;
    if (kind == WhoisAnswerKind::Redemption)
        days = 30 + 5;
    else if (kind == WhoisAnswerKind::PendingDelete)
        days = 5;
    if (days == 0 || !statusSince.isValid())
        return {};
    return OleDateTime::fromVariantDays(statusSince.value + days);
}

QString ReadAsLine(const QString &status, const QString &evidence, const OleDateTime &releaseDate)
{
    QString line = QStringLiteral("Read as: ") + status;
    if (!evidence.isEmpty())
        line += QStringLiteral(" — '") + evidence + QLatin1Char('\'');
    if (releaseDate.isValid())
        line += QStringLiteral("; expected release about ") + releaseDate.date().toString(Qt::ISODate) +
                QStringLiteral(" (last update + the rest of the deletion cycle)");
    return line;
}

} // namespace quintor
