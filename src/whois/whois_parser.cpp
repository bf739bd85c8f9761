#include "whois/whois_parser.h"

#include "whois/whois_generic.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace quintor {

namespace {

// Character sets the reading rules trim by.
constexpr char16_t kValueTrim[] = u"- :.";         // a value line
constexpr char16_t kRestTrim[] = u"-:. \r\n";      // what follows a value line
constexpr char16_t kServerCopyTrim[] = u"-: \r\n"; // the name-server working copy
constexpr char16_t kCrLfTab[] = u"\r\n\t";
constexpr char16_t kBracketSpace[] = u"] ";
constexpr char16_t kHostTrim[] = u"\r\n \t";

bool inSet(QChar c, const char16_t *set)
{
    for (; *set; ++set) {
        if (c.unicode() == *set)
            return true;
    }
    return false;
}

QStringView trimLeft(QStringView s, const char16_t *set)
{
    qsizetype b = 0;
    while (b < s.size() && inSet(s[b], set))
        ++b;
    return s.sliced(b);
}

QStringView trimRight(QStringView s, const char16_t *set)
{
    qsizetype e = s.size();
    while (e > 0 && inSet(s[e - 1], set))
        --e;
    return s.first(e);
}

QStringView trimBoth(QStringView s, const char16_t *set)
{
    return trimRight(trimLeft(s, set), set);
}

qsizetype indexOfLineEnd(QStringView s, qsizetype from = 0)
{
    const QChar *d = s.data();
    for (qsizetype i = from; i < s.size(); ++i) {
        const char16_t c = d[i].unicode();
        if (c == u'\r' || c == u'\n')
            return i;
    }
    return -1;
}

QString expandLineEscapes(QString token)
{
    token.replace(QLatin1String("{lf}"), QLatin1String("\n"));
    token.replace(QLatin1String("{rf}"), QLatin1String("\r"));
    return token;
}

// A label searched many times: Horspool's skip table is built once per label, and the
// labels live in cached lists, so a parse pays only for the scans.
class Needle
{
public:
    Needle() = default;
    explicit Needle(QString pattern) : m_pattern(std::move(pattern))
    {
        // Shifts are capped at 255 to keep the table small; a shorter shift is always safe.
        const qsizetype m = m_pattern.size();
        m_skip.fill(static_cast<quint8>(std::min<qsizetype>(m, 255)));
        for (qsizetype j = 0; j + 1 < m; ++j)
            m_skip[m_pattern[j].unicode() & 0xff] = static_cast<quint8>(std::min<qsizetype>(m - 1 - j, 255));
    }

    qsizetype size() const { return m_pattern.size(); }
    const QString &pattern() const { return m_pattern; }

    // The first occurrence in hay at or after from, or -1.
    qsizetype indexIn(QStringView hay, qsizetype from) const
    {
        const qsizetype m = m_pattern.size();
        const qsizetype n = hay.size();
        if (from < 0 || from > n)
            return -1;
        if (m == 0)
            return from;
        if (m == 1)
            return hay.indexOf(m_pattern[0], from);
        const char16_t *h = hay.utf16();
        const char16_t *p = QStringView(m_pattern).utf16();
        const qsizetype last = m - 1;
        const char16_t pLast = p[last];
        for (qsizetype i = from; i + m <= n;) {
            const char16_t c = h[i + last];
            if (c == pLast && std::memcmp(h + i, p, static_cast<size_t>(last) * sizeof(char16_t)) == 0)
                return i;
            i += m_skip[c & 0xff];
        }
        return -1;
    }

private:
    QString m_pattern;
    std::array<quint8, 256> m_skip{};
};

struct Token
{
    bool hasAnchor = false;
    Needle anchor;
    Needle needle;
    int lineNumber = 0; // 1..9: the value is that line after the anchor
};

// A token shorter than this is left out of the sweep below and searched on its own when the
// list reaches it: the sweep can jump no further than its shortest token is long, and the few
// short labels ("DNS:") stand late in their lists, behind labels that mostly match first.
constexpr qsizetype kShortestSwept = 5;

// Finds the first occurrence of every plain (anchor-less) token of a list in one sweep of
// the text instead of one scan per token: a list holds up to a few dozen labels, most of
// them absent from any given answer, and each absent one would otherwise cost a full scan.
// The sweep looks at the character pair ending each window of the shortest token's length
// and jumps ahead as far as no token could start in between (the multi-pattern form of a
// skip-table search); only pairs that end a token's leading window are checked in full.
class MultiFinder
{
public:
    void build(const std::vector<Token> &tokens)
    {
        m_covered.assign(tokens.size(), false);
        m_entries.clear();
        m_pool.clear();
        m_window = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const QString &p = tokens[i].needle.pattern();
            if (tokens[i].hasAnchor || p.size() < kShortestSwept)
                continue;
            m_covered[i] = true;
            m_window = m_window ? std::min(m_window, p.size()) : p.size();
            Entry e;
            e.id = static_cast<int>(i);
            e.offset = m_pool.size();
            e.length = p.size();
            const QStringView view(p);
            m_pool.insert(m_pool.end(), view.utf16(), view.utf16() + view.size());
            // The first four characters as one word, so most candidates are refused by a
            // single compare.
            for (qsizetype k = 0; k < 4 && k < p.size(); ++k) {
                e.head |= quint64(p[k].unicode()) << (16 * k);
                e.mask |= quint64(0xffff) << (16 * k);
            }
            m_entries.push_back(e);
        }
        m_window = std::min<qsizetype>(m_window, 255);
        m_shift.fill(static_cast<quint8>(m_window ? m_window - 1 : 0));
        for (Entry &e : m_entries) {
            const char16_t *p = m_pool.data() + e.offset;
            for (qsizetype j = 1; j < m_window; ++j) {
                quint8 &shift = m_shift[pairHash(p[j - 1], p[j])];
                shift = std::min(shift, static_cast<quint8>(m_window - 1 - j));
            }
            e.bucket = pairHash(p[m_window - 2], p[m_window - 1]);
        }
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.bucket < b.bucket; });
        m_bucketStart.assign(kBuckets + 1, 0);
        for (const Entry &e : m_entries)
            ++m_bucketStart[e.bucket + 1];
        for (unsigned h = 0; h < kBuckets; ++h)
            m_bucketStart[h + 1] += m_bucketStart[h];
    }

    bool covers(std::size_t token) const { return m_covered[token]; }

    // pos[i] receives the first occurrence of token i inside [start, end), or -1, for every
    // token the finder covers.
    void sweep(QStringView text, qsizetype start, qsizetype end, std::vector<qsizetype> &pos) const
    {
        pos.assign(m_covered.size(), -1);
        auto remaining = m_entries.size();
        if (remaining == 0)
            return;
        const char16_t *t = text.utf16();
        const qsizetype wordEnd = text.size() - 3; // where a four-character load still fits
        for (qsizetype last = start + m_window - 1; last < end && remaining > 0;) {
            const unsigned h = pairHash(t[last - 1], t[last]);
            if (const quint8 shift = m_shift[h]) {
                last += shift;
                continue;
            }
            const qsizetype at = last - m_window + 1;
            quint64 word = 0;
            if (at < wordEnd)
                std::memcpy(&word, t + at, sizeof word);
            for (unsigned k = m_bucketStart[h]; k < m_bucketStart[h + 1]; ++k) {
                const Entry &e = m_entries[k];
                if (pos[e.id] >= 0 || at + e.length > end)
                    continue;
                if (at < wordEnd && (word & e.mask) != e.head)
                    continue;
                if (std::memcmp(t + at, m_pool.data() + e.offset, static_cast<size_t>(e.length) * sizeof(char16_t)) ==
                    0) {
                    pos[e.id] = at;
                    --remaining;
                }
            }
            ++last;
        }
    }

private:
    static constexpr unsigned kBuckets = 4096;
    static unsigned pairHash(char16_t a, char16_t b) { return ((a & 63u) << 6) | (b & 63u); }

    struct Entry
    {
        unsigned bucket = 0; // the pair that ends the token's leading window
        int id = 0;
        std::size_t offset = 0; // into m_pool
        qsizetype length = 0;
        quint64 head = 0;
        quint64 mask = 0;
    };

    qsizetype m_window = 0; // the shortest token's length (at most 255)
    std::array<quint8, kBuckets> m_shift{};
    std::vector<unsigned> m_bucketStart;
    std::vector<Entry> m_entries;
    std::vector<char16_t> m_pool; // the tokens' characters
    std::vector<bool> m_covered;
};

struct TokenList
{
    std::vector<Token> tokens;
    MultiFinder index;
};

TokenList parseTokenList(const QString &text)
{
    TokenList list;
    std::vector<Token> &tokens = list.tokens;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype end = indexOfLineEnd(rest);
        const QStringView piece = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
        if (piece.isEmpty())
            continue;
        Token t;
        QString label = expandLineEscapes(piece.toString());
        const qsizetype at = label.indexOf(QLatin1String("@@"));
        if (at >= 0) {
            t.hasAnchor = true;
            t.anchor = Needle(label.first(at));
            label = label.sliced(at + 2);
            // "xxxN": the first three characters are a free tag, N picks a line.
            if (label.size() > 3) {
                const QStringView number = QStringView(label).sliced(3);
                bool digits = true;
                for (QChar c : number)
                    digits = digits && c >= u'0' && c <= u'9';
                const int n = digits && number.size() <= 2 ? number.toInt() : 0;
                if (n >= 1 && n <= 9)
                    t.lineNumber = n;
            }
        }
        t.needle = Needle(std::move(label));
        tokens.push_back(std::move(t));
    }
    list.index.build(tokens);
    return list;
}

// Parsed lists by their text. Lookups read the same few lists again and again (the built-in
// ones above all), so parsing and the search tables are paid once per process: each lookup
// reads its answer on a thread of its own, whose own cache would always start cold. A parsed
// list is never changed, so the threads share it.
std::shared_ptr<const TokenList> cachedTokenList(const QString &text)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const TokenList>> cache;
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(text);
        if (it != cache.cend())
            return it.value();
    }
    auto list = std::make_shared<const TokenList>(parseTokenList(text));
    QMutexLocker lock(&mutex);
    // Stored lists change only in the settings editor; a small bound keeps edits from piling up.
    if (cache.size() >= 64)
        cache.clear();
    cache.insert(text, list);
    return list;
}

// The value that follows a token: the rest of the token's own line or, when that holds no
// value, the next line that does. after is the text behind the token, already cut before the
// trailing run of kRestTrim characters: the reading trims the rest at both ends after every
// line, and cutting that run once gives the same lines without rescanning a long tail.
QStringView valueAfterToken(QStringView after)
{
    QStringView rest = after;
    QStringView value;
    // The reading appends one LF to the text behind the token, so the token's own line ends
    // even at the end of the text; trimming the rest takes that LF away again.
    bool pendingLf = true;
    for (;;) {
        const qsizetype end = indexOfLineEnd(rest);
        QStringView line;
        if (end >= 0) {
            line = rest.first(end);
            rest = rest.sliced(end + 1);
        } else if (pendingLf) {
            line = rest;
            rest = QStringView();
        } else {
            break;
        }
        pendingLf = false;
        rest = trimLeft(rest, kRestTrim);
        value = trimBoth(line, kValueTrim);
        // A label alone on its line (even with its colon) takes the value from the next line.
        if (!value.isEmpty())
            break;
    }
    return trimLeft(trimBoth(value, kCrLfTab), kBracketSpace);
}

// Line n (1-based) of text, not counting empty lines; CR LF and lone CR end a line too.
bool numberedLine(QStringView text, int n, QStringView &line)
{
    int seen = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = indexOfLineEnd(text, pos);
        if (end < 0)
            end = text.size();
        if (end > pos && ++seen == n) {
            line = text.sliced(pos, end - pos);
            return true;
        }
        pos = end + 1;
    }
    return false;
}

// First occurrence of a needle in a window of a fixed text that only ever shrinks (its start
// moves forward, its end backward). A needle absent from a window is absent from every
// smaller one, and an occurrence still inside the window is still the first one, so a
// search is repeated only when the window's start has passed the last occurrence.
class CachedFind
{
public:
    qsizetype find(const Needle &needle, QStringView text, qsizetype start, qsizetype end)
    {
        if (!m_searched || (m_pos >= 0 && m_pos < start)) {
            m_searched = true;
            m_pos = needle.indexIn(text.first(end), start);
        } else if (m_pos >= 0 && m_pos + needle.size() > end) {
            m_pos = -1;
        }
        return m_pos;
    }

    // The result of a search made elsewhere over the window.
    void prime(qsizetype pos)
    {
        m_searched = true;
        m_pos = pos;
    }

private:
    bool m_searched = false;
    qsizetype m_pos = -1;
};

// Token-list extraction over a window [start, end) of one text; successive calls may only
// shrink the window, which lets the name-server loop reuse every earlier search.
class ListReader
{
public:
    ListReader(const TokenList &list, QStringView text)
        : m_list(list), m_tokens(list.tokens), m_text(text), m_state(list.tokens.size())
    {
    }

    // The value of the first token (in list order) found in the window; found tells whether
    // any token was. textStart receives where the shortened text begins afterwards.
    QStringView read(qsizetype start, qsizetype end, bool &found, qsizetype &textStart)
    {
        found = false;
        textStart = start;
        if (!m_primed) {
            m_primed = true;
            std::vector<qsizetype> pos;
            m_list.index.sweep(m_text, start, end, pos);
            for (std::size_t i = 0; i < m_tokens.size(); ++i) {
                if (m_list.index.covers(i))
                    m_state[i].needle.prime(pos[i]);
            }
        }
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            const Token &t = m_tokens[i];
            State &st = m_state[i];
            textStart = start;
            qsizetype from = start;
            if (t.hasAnchor) {
                const qsizetype a = st.anchor.find(t.anchor, m_text, start, end);
                if (a < 0)
                    continue;
                from = a + t.anchor.size();
                textStart = from;
                QStringView line;
                if (t.lineNumber > 0 && numberedLine(m_text.sliced(from, end - from), t.lineNumber, line)) {
                    found = true;
                    return trimLeft(line.trimmed(), kBracketSpace);
                }
            }
            const qsizetype p = st.needle.find(t.needle, m_text, from, end);
            if (p < 0)
                continue;
            found = true;
            textStart = p + t.needle.size();
            // What follows an occurrence does not depend on where the window starts, and the
            // window's end is only ever trimmed of characters the value reading drops anyway.
            if (st.valueAt != p) {
                st.valueAt = p;
                const qsizetype valueEnd = std::max(textStart, trimmedEnd(end));
                st.value = valueAfterToken(m_text.sliced(textStart, valueEnd - textStart));
            }
            return st.value;
        }
        return {};
    }

private:
    // end moved back over the trailing run of kRestTrim characters; the window's end changes
    // rarely, so the run is measured once per end.
    qsizetype trimmedEnd(qsizetype end)
    {
        if (end != m_trimFrom) {
            m_trimFrom = end;
            m_trimmedEnd = end;
            while (m_trimmedEnd > 0 && inSet(m_text[m_trimmedEnd - 1], kRestTrim))
                --m_trimmedEnd;
        }
        return m_trimmedEnd;
    }

    struct State
    {
        CachedFind anchor;
        CachedFind needle;
        qsizetype valueAt = -1;
        QStringView value;
    };

    const TokenList &m_list;
    const std::vector<Token> &m_tokens;
    QStringView m_text;
    std::vector<State> m_state;
    bool m_primed = false;
    qsizetype m_trimFrom = -1;
    qsizetype m_trimmedEnd = 0;
};

QStringView extractFromView(QStringView text, const QString &tokenList)
{
    const auto tokens = cachedTokenList(tokenList);
    ListReader reader(*tokens, text);
    bool found = false;
    qsizetype textStart = 0;
    return reader.read(0, text.size(), found, textStart);
}

bool isDottedIpv4(QStringView s)
{
    if (s.size() < 5 || s.size() > 15)
        return false;
    int dots = 0;
    for (QChar c : s) {
        if (c == u'.')
            ++dots;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return dots == 3;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView normalizeNameServer(QStringView line)
{
    line = trimBoth(line, kHostTrim);
    qsizetype cut = -1;
    for (qsizetype i = 0; i < line.size() && cut < 0; ++i) {
        if (isSpaceOrTab(line[i]))
            cut = i;
    }
    if (cut >= 0) {
        const QStringView first = line.first(cut).trimmed();
        const QStringView rest = line.sliced(cut + 1).trimmed();
        if (!normalizeNameServer(first).isEmpty())
            return first;
        if (rest.contains(u' '))
            return {};
        return normalizeNameServer(rest).isEmpty() ? QStringView() : rest;
    }
    const qsizetype dot = line.indexOf(u'.');
    if (dot > 0 && !isDottedIpv4(line))
        return line;
    return {};
}

// The label of a "label: value" line under a name-server header ("nserver.........",
// "Primary Server Hostname....", "Name.......").
bool labelNamesAServer(QStringView label)
{
    label = trimBoth(label, kValueTrim);
    for (const char16_t *word : {u"nserver", u"name server", u"nameserver", u"hostname", u"host name"}) {
        if (label.contains(QStringView(word), Qt::CaseInsensitive))
            return true;
    }
    return label.compare(u"name", Qt::CaseInsensitive) == 0 || label.compare(u"host", Qt::CaseInsensitive) == 0;
}

bool hasLetter(QStringView s)
{
    for (const QChar c : s) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// The host a name-server value or line names. Beyond normalizeNameServer: a "label: host"
// line of a block under a header ("nserver......: ns1.example.net [OK]") gives its host, a
// label glued to the host ("(DB):...ns1.example.net") and the root's dot come off, and a
// contact's address ("info@example.net") or a date ("2002.09.19") is no host.
QStringView hostOfServerLine(QStringView line)
{
    line = trimBoth(line, kHostTrim);
    if (const qsizetype colon = line.indexOf(u':');
        colon > 0 && colon + 1 < line.size() && isSpaceOrTab(line[colon + 1]) && labelNamesAServer(line.first(colon)))
        return hostOfServerLine(line.sliced(colon + 1));
    QStringView host = normalizeNameServer(line);
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0)
        host = normalizeNameServer(trimLeft(host.sliced(colon + 1), kValueTrim));
    if (host.contains(u'@') || !hasLetter(host))
        return {};
    // The root's dot ("ns1.example.net.") names the same host.
    return trimRight(host, u".");
}

} // namespace

namespace {

// The not-found test with the server's token already read.
bool isRegisteredWithToken(const QString &answer, const QString &searchToken)
{
    const QString token = expandLineEscapes(searchToken).trimmed();
    if (token.isEmpty())
        return true;
    for (QStringView alternative : QStringView(token).split(u'|')) {
        alternative = alternative.trimmed();
        if (alternative.isEmpty())
            continue;
        const bool absentMatches = alternative.startsWith(u'~');
        if (absentMatches) {
            if (!answer.contains(alternative.sliced(1)))
                return false;
        } else if (answer.contains(alternative)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsRegisteredAnswer(const QString &answer, const QString &server)
{
    const QString token = GetSearchToken(server);
    if (token.isEmpty() && !server.isEmpty())
        return GenericNotFoundLine(answer).isEmpty();
    return isRegisteredWithToken(answer, token);
}

QString DecideAvailability(const QString &answer, const QString &server, QString &address)
{
    // The pre-check answer needs no server setting: the token is read only when it is not one.
    if (answer.contains(kResolvesPhrase))
        return DecideAvailabilityByToken(answer, QString(), address);
    const QString token = GetSearchToken(server);
    if (token.isEmpty() && !server.isEmpty())
        return DecideAvailabilityGeneric(answer, address);
    return DecideAvailabilityByToken(answer, token, address);
}

namespace {

// The pre-check's answer: "NA [Resolves]" with its address. False for any other answer.
bool readResolvesAnswer(const QString &answer, QString &address)
{
    if (!answer.contains(kResolvesPhrase))
        return false;
    address.clear();
    const QString open = kResolvesPhrase + QLatin1String(" [");
    const qsizetype at = answer.indexOf(open, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const qsizetype from = at + open.size();
        const qsizetype close = answer.indexOf(u']', from);
        if (close >= 0)
            address = answer.sliced(from, close - from);
    }
    return true;
}

} // namespace

QString DecideAvailabilityByToken(const QString &answer, const QString &searchToken, QString &address)
{
    address = QStringLiteral("-");
    if (readResolvesAnswer(answer, address))
        return kStatusResolves;
    if (searchToken.isEmpty())
        return kStatusSetupError;
    return isRegisteredWithToken(answer, searchToken) ? kStatusTaken : kStatusAvailable;
}

QString DecideAvailabilityGeneric(const QString &answer, QString &address)
{
    address = QStringLiteral("-");
    if (readResolvesAnswer(answer, address))
        return kStatusResolves;
    return GenericNotFoundLine(answer).isEmpty() ? kStatusTaken : kStatusAvailable;
}

QString CleanupWhoisText(const QString &answer, const QString &server)
{
    if (answer.isEmpty())
        return answer;
    return CleanupWhoisTextByTokens(answer, GetCleanupToken(server, 0), GetCleanupToken(server, 1));
}

QString CleanupWhoisTextByTokens(const QString &answer, const QString &leading, const QString &trailing)
{
    if (answer.isEmpty())
        return answer;
    QStringView text(answer);
    if (!trailing.isEmpty()) {
        const qsizetype at = text.indexOf(trailing);
        if (at >= 0)
            text = text.first(at);
    }
    if (!leading.isEmpty()) {
        const qsizetype at = text.indexOf(leading);
        if (at >= 0)
            text = text.sliced(at + leading.size());
    }
    text = text.trimmed();
    if (text.size() == answer.size())
        return answer;
    return text.toString();
}

QString ExtractByTokens(QString &text, const QString &tokenList, bool restoreText)
{
    const auto tokens = cachedTokenList(tokenList);
    ListReader reader(*tokens, text);
    bool found = false;
    qsizetype textStart = 0;
    const QString value = reader.read(0, text.size(), found, textStart).toString();
    if (!restoreText && textStart > 0)
        text.remove(0, textStart);
    return value;
}

QString ExtractField(const QString &answer, const QString &server, const QString &tokenName, BuiltInList builtInList)
{
    return ExtractFieldByList(answer, GetExtractionTokens(server, tokenName, builtInList));
}

QString ExtractFieldByList(const QString &answer, const QString &tokenList)
{
    return extractFromView(answer, tokenList).toString();
}

int ExtractNameServers(const QString &answer, const QString &server, QStringList &list)
{
    return ExtractNameServersByList(
        answer, GetExtractionTokens(server, WhoisValue::NameServerToken, BuiltInList::NameServers), list);
}

int ExtractNameServersByList(const QString &answer, const QString &tokenList, QStringList &list)
{
    list.clear();
    const auto tokens = cachedTokenList(tokenList);
    const QStringView text(answer);
    // The working copy is the window [start, end) of the answer.
    qsizetype start = 0;
    qsizetype end = text.size();
    auto trimCopy = [&] {
        while (start < end && inSet(text[start], kServerCopyTrim))
            ++start;
        while (end > start && inSet(text[end - 1], kServerCopyTrim))
            --end;
    };
    // A host listed once per address (an IPv4 and an IPv6 line) is one name server.
    QSet<QString> seen;
    auto append = [&](QStringView host) {
        const QString folded = host.toString().toLower();
        if (seen.contains(folded))
            return;
        seen.insert(folded);
        list.append(host.toString());
    };

    // Each pass finds the next labelled server: the copy moves past the value just read. The
    // blanks that open the next line stay in the copy, for a label that starts with them
    // (.kr's "   Host Name" under "Secondary Name Server" labels every server but the first).
    ListReader reader(*tokens, text);
    int labelled = 0;
    for (;;) {
        bool found = false;
        qsizetype textStart = 0;
        const QStringView value = reader.read(start, end, found, textStart);
        if (value.isEmpty())
            break;
        const qsizetype at = text.first(end).indexOf(value, start);
        if (at < 0)
            break; // cannot happen: the value is a piece of the copy
        start = at + value.size();
        trimCopy();
        qsizetype lineStart = start;
        while (lineStart > 0 && (text[lineStart - 1] == u' ' || text[lineStart - 1] == u'\t'))
            --lineStart;
        if (lineStart > 0 && (text[lineStart - 1] == u'\n' || text[lineStart - 1] == u'\r'))
            start = lineStart;
        const QStringView host = hostOfServerLine(value);
        if (!host.isEmpty()) {
            ++labelled;
            append(host);
        }
    }

    // One header line followed by one host per line. Once a host was read, two lines in a row
    // without one (a blank line counts) end the block: what follows is another section or the
    // terms of use, whose words can pass for host names ("limits." at the end of a sentence).
    // A single line between hosts (a handle under each host) does not.
    if (labelled == 1) {
        trimCopy();
        bool readHost = false;
        int linesWithout = 0;
        while (list.size() < kMaxListedNameServers) {
            const QStringView copy = text.sliced(start, end - start);
            const qsizetype lineEnd = indexOfLineEnd(copy);
            const QStringView line = lineEnd < 0 ? copy : copy.first(lineEnd);
            if (line.isEmpty())
                break;
            start += line.size();
            // The blank lines the trim below steps over.
            int breaks = 0;
            for (qsizetype i = start; i < end && inSet(text[i], kServerCopyTrim); ++i) {
                if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= end || text[i + 1] != u'\n')))
                    ++breaks;
            }
            trimCopy();
            const QStringView host = hostOfServerLine(line);
            if (!host.isEmpty()) {
                append(host);
                readHost = true;
                linesWithout = 0;
            } else {
                ++linesWithout;
            }
            if (readHost)
                linesWithout += std::max(0, breaks - 1);
            if (readHost && linesWithout >= 2)
                break;
        }
    }
    return static_cast<int>(list.size());
}

QString NormalizeNameServer(const QString &line)
{
    return normalizeNameServer(line).toString();
}

QString ExtractReferralServer(const QString &answer, const QString &server)
{
    return ExtractReferralByToken(answer, GetReferralToken(server));
}

QString ExtractReferralByToken(const QString &answer, const QString &token)
{
    // Registries have renamed the label over the years: "|" separates the forms, tried in order;
    // the first one present decides.
    for (const QStringView label : QStringView(token).split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype at = answer.indexOf(label);
        if (at < 0)
            continue;
        const QStringView rest = QStringView(answer).sliced(at + label.size());
        const qsizetype end = indexOfLineEnd(rest);
        if (end < 0)
            return {};
        return rest.first(end).trimmed().toString();
    }
    return {};
}

} // namespace quintor
