#include "whois/whois_generic.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace quintor {

namespace {

// Each phrase begins with two characters of its own or with "*", and ends with a character.
// clang-format off
const char16_t *const kNotFound[] = {
    // The gTLD back-ends: Identity Digital (Donuts, Afilias), Google, Nominet's gTLD service.
    u"not found",
    u"domain not found",
    u"this domain name has not been registered",
    // GoDaddy Registry (Neustar) and the registries that use its system.
    u"no data found",
    // CentralNic and the EPP-based systems that answer with the object's check result
    // (ZDNS, KNET, Tucows' registry).
    u"the queried object does not exist*",
    // Verisign's gTLDs, many ccTLDs and the thin registries of old.
    u"no match",
    u"no match for *",
    u"no matching record",
    u"no found",
    // RIPE-style databases (CZ.NIC's FRED, the European ccTLDs), AFNIC and its overseas TLDs.
    u"no entries found*",
    u"error:*no entries found*",
    u"nothing found",
    u"no such domain",
    // CoCCA and the ccTLDs on its system.
    u"domain status: no object found",
    u"status: no object found",
    u"no object found",
    u"no objects found",
    u"status: not registered",
    // Status lines of the registries that list a free name as a record of its own.
    u"status: free",
    u"status: available",
    u"domain status: available",
    u"domain status: free",
    u"query_status: 220 available",
    u"available",
    u"available: yes",
    u"not registered",
    // One sentence about the name asked for.
    u"domain * not registered",
    u"domain * not found",
    u"domain * is not registered",
    u"the domain * is not registered",
    u"the domain * was not found",
    u"the domain has not been registered",
    u"domain name * does not exist in database",
    u"domain * is available for registration",
    u"domain * is available for purchase",
    u"data not found. this domain is available for registration",
    u"no information available about domain name * in the registry nask database",
    u"there is no information available on the domain consulted",
    u"sorry, but domain: *, not found in database",
    u"the requested domain was not found*",
    u"object_not_found",
    u"not found: *",
    u"this query returned 0 objects",
    u"el dominio no se encuentra registrado*",
    u"* no existe",
    u"nincs talalat*",
};
// clang-format on

// A not-found statement is a short line of its own; the long lines of the terms of use may
// name the same words in other sentences.
constexpr qsizetype kLongestStatement = 160;

struct Pattern
{
    std::vector<QString> parts; // the phrase split at "*"
};

// The phrases, and for each pair of characters that a phrase can begin with, the phrases that
// do: a line is compared only with those, and one that no phrase can begin or end like is never
// folded at all (most lines of a registered answer).
struct PatternIndex
{
    std::vector<Pattern> patterns;
    QHash<quint32, std::vector<int>> byFirst; // by the first two characters
    std::vector<int> starFirst;               // phrases that begin with "*"
    QSet<char16_t> lastOfStarFirst;           // the last characters those end with
};

// The first two characters of a phrase's head.
quint32 headKey(QStringView head)
{
    return quint32(head[0].unicode()) << 16 | head[1].unicode();
}

const PatternIndex &patternIndex()
{
    static const PatternIndex index = [] {
        PatternIndex x;
        for (const char16_t *phrase : kNotFound) {
            Pattern p;
            for (const QStringView part : QStringView(phrase).split(u'*'))
                p.parts.push_back(part.toString());
            const int id = static_cast<int>(x.patterns.size());
            if (p.parts.front().isEmpty()) {
                x.starFirst.push_back(id);
                if (!p.parts.back().isEmpty())
                    x.lastOfStarFirst.insert(p.parts.back().back().unicode());
            } else {
                x.byFirst[headKey(p.parts.front())].push_back(id);
            }
            x.patterns.push_back(std::move(p));
        }
        return x;
    }();
    return index;
}

bool matches(QStringView line, const Pattern &p)
{
    const std::vector<QString> &parts = p.parts;
    if (parts.size() == 1)
        return line == parts.front();
    const QString &head = parts.front();
    const QString &tail = parts.back();
    if (line.size() < head.size() + tail.size() || !line.startsWith(head) || !line.endsWith(tail))
        return false;
    const QStringView middle = line.first(line.size() - tail.size());
    qsizetype from = head.size();
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        const qsizetype at = middle.indexOf(parts[i], from);
        if (at < 0)
            return false;
        from = at + parts[i].size();
    }
    return true;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isLeadingMark(QChar c)
{
    return isBlank(c) || c == u'%' || c == u'#' || c == u'>' || c == u'*' || c == u';';
}

bool isClosingMark(QChar c)
{
    return isBlank(c) || c == u'<' || c == u'.' || c == u'!';
}

char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
    return c.toLower().unicode();
}

// The line as the phrases are written, into out (room for kLongestStatement characters): the
// part between the comment marks and the closing punctuation (and the arrows around a notice),
// blanks folded, lower case. Returns its length.
qsizetype foldLine(QStringView part, char16_t *out)
{
    qsizetype n = 0;
    bool blank = false;
    for (const QChar c : part) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank)
            out[n++] = u' ';
        blank = false;
        out[n++] = folded(c);
    }
    return n;
}

// Labels of the shared back-ends and common ccTLD systems that the built-in lists lack, read
// after the built-in ones. The one "first" label must win over a built-in label that the same
// answers also carry: NASK's "renewal date:" over the "option expiration date:" of a name's
// reservation option.
// clang-format off
const char16_t *const kExpiryFirst[] = {
    u"{lf}renewal date:",
};
const char16_t *const kExpiryLast[] = {
    u"{lf}expires.",
    u"{lf}expire-date:",
    u"{lf}Expiration:",
    u"{lf}Expiry :",
    u"Exp date:",
    u"Valid Until:",
    u"{lf}validity:",
    u"Fecha de vencimiento:",
    u"Fecha de Vencimiento:",
};
const char16_t *const kCreatedLast[] = {
    // The domain's own line in the RIPE-style databases; after "created:", which AFNIC gives
    // the domain and the others give its contacts.
    u"{lf}registered:",
    u"Created Date:",
    u"Created date:",
    u"created date:",
    u"{lf}created.",
    u"{lf}record created:",
    u"Registered On:",
    u"Domain created:",
    u"Domain registered:",
    u"Registration date:",
    u"{lf}   Registered:",
    u"{lf}REGISTERED:",
    u"Fecha de registro:",
    u"Fecha de Creación:",
};
const char16_t *const kUpdatedLast[] = {
    u"Updated date:",
    u"updated date:",
    u"Update Date:",
    u"{lf}Updated:",
    u"{lf}modified.",
    u"{lf}Modified:",
    u"Modified Date:",
    u"Modification date:",
    u"last modified:",
    u"Last modified",
    u"{lf}last-updated:",
};
const char16_t *const kRegistrarLast[] = {
    u"{lf}REGISTRAR:",
    u"{lf}Registrar.",
    u"{lf}registrar.",
    u"{lf}Registrar name:",
    u"{lf}registrar-name:",
    u"{lf}Registrar Handle.",
    // Sic: the .kz registry spells it so.
    u"Current Registar:",
    // A header in brackets with the name a few lines below it (.lv).
    u"[Registrar]@@Name:",
};
// Without "{lf}": the name-server reading takes one server after another and starts each
// search at the next line's first character, after its line end.
const char16_t *const kNameServersLast[] = {
    u"Nameserver:",
    u"nameserver:",
    u"nameservers:",
    u"nserver.",
    u"DNS:",
    u"DNS servers",
    u"NAME SERVER INFORMATION:",
    u"Server Hostname",
    u"Primary server.",
    u"Secondary server.",
};
// clang-format on

template <std::size_t N> void appendLabels(QString &text, const char16_t *const (&labels)[N])
{
    for (const char16_t *label : labels) {
        if (!text.isEmpty())
            text += QLatin1String("\r\n");
        text += QString::fromUtf16(label);
    }
}

template <std::size_t F, std::size_t L>
QString withLabels(const char16_t *const (&first)[F], BuiltInList list, const char16_t *const (&last)[L])
{
    QString text;
    appendLabels(text, first);
    text += QLatin1String("\r\n") + BuiltInListText(list);
    appendLabels(text, last);
    return text;
}

template <std::size_t L> QString withLabels(BuiltInList list, const char16_t *const (&last)[L])
{
    QString text = BuiltInListText(list);
    appendLabels(text, last);
    return text;
}

} // namespace

const QStringList &GenericNotFoundPhrases()
{
    static const QStringList list = [] {
        QStringList out;
        for (const char16_t *phrase : kNotFound)
            out << QString::fromUtf16(phrase);
        return out;
    }();
    return list;
}

QString GenericNotFoundLine(QStringView answer)
{
    const PatternIndex &index = patternIndex();
    char16_t buffer[kLongestStatement];
    qsizetype start = 0;
    while (start < answer.size()) {
        qsizetype end = start;
        while (end < answer.size() && answer[end] != u'\n' && answer[end] != u'\r')
            ++end;
        const QStringView raw = answer.sliced(start, end - start).trimmed();
        start = end + 1;
        if (raw.isEmpty() || raw.size() > kLongestStatement)
            continue;
        qsizetype b = 0;
        qsizetype e = raw.size();
        while (b < e && isLeadingMark(raw[b]))
            ++b;
        while (e > b && isClosingMark(raw[e - 1]))
            --e;
        if (b == e)
            continue;
        // The line's first two characters as the phrases would read them.
        const char16_t second = b + 1 < e ? (isBlank(raw[b + 1]) ? u' ' : folded(raw[b + 1])) : u'\0';
        const auto candidates = index.byFirst.constFind(quint32(folded(raw[b])) << 16 | second);
        const bool starCandidates = index.lastOfStarFirst.contains(folded(raw[e - 1]));
        if (candidates == index.byFirst.cend() && !starCandidates)
            continue;
        const QStringView line(buffer, foldLine(raw.sliced(b, e - b), buffer));
        if (candidates != index.byFirst.cend()) {
            for (const int id : *candidates) {
                if (matches(line, index.patterns[id]))
                    return raw.toString();
            }
        }
        if (starCandidates) {
            for (const int id : index.starFirst) {
                if (matches(line, index.patterns[id]))
                    return raw.toString();
            }
        }
    }
    return {};
}

const QString &GenericListText(BuiltInList list)
{
    static const QString expiry = withLabels(kExpiryFirst, BuiltInList::Expiry, kExpiryLast);
    static const QString created = withLabels(BuiltInList::Created, kCreatedLast);
    static const QString updated = withLabels(BuiltInList::Updated, kUpdatedLast);
    static const QString registrar = withLabels(BuiltInList::Registrar, kRegistrarLast);
    static const QString nameServers = withLabels(BuiltInList::NameServers, kNameServersLast);
    switch (list) {
    case BuiltInList::Expiry:
        return expiry;
    case BuiltInList::Created:
        return created;
    case BuiltInList::Updated:
        return updated;
    case BuiltInList::Registrar:
        return registrar;
    case BuiltInList::NameServers:
        return nameServers;
    default:
        return BuiltInListText(list);
    }
}

} // namespace quintor
