/*
 * Generates candidate domain names in three ways: keyword lists combined into names, templates
 * whose wildcards run through fixed alphabets, and misspellings of given words. Each generator has
 * two outputs that share one walk. One is a per-name callback with QString views; the other is a
 * BlockSink that receives newline-ended UTF-8 lines in blocks gathered by BlockWriter. Count
 * functions predict the number of names with saturating arithmetic. The Collect functions feed the
 * callback form into a Collector that caps the list for the Domain Finder and builds the message
 * shown with it, while GeneratorControl is polled for aborts and given progress percentages.
 */
#include "names/generators.h"

#include "data/generic_data.h"
#include "names/domain_input.h"
#include "net/net_text.h"
#include "platform/settings_keys.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quintor {

namespace {

// The largest quint64 marks a count that overflowed. addCount and mulCount stay at it once
// reached, and FormatCount shows it as "more than" that number.
constexpr quint64 kCountOverflow = std::numeric_limits<quint64>::max();

quint64 addCount(quint64 a, quint64 b)
{
    quint64 r = 0;
    // __builtin_add_overflow (GCC and Clang) reports a wrapped sum, which is replaced by
    // kCountOverflow so that later sums and products stay saturated.
    return __builtin_add_overflow(a, b, &r) ? kCountOverflow : r;
}

quint64 mulCount(quint64 a, quint64 b)
{
    quint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? kCountOverflow : r;
}

int percentOf(double done, double total)
{
    // A total of zero counts as finished. The result is clamped to 100 and truncated, so 3 of 8
    // gives 37.
    return total > 0 ? static_cast<int>(std::min(100.0, done * 100.0 / total)) : 100;
}

// Collects whole lines in a reused buffer and hands them to the sink a block at a time, so
// that no name costs an allocation or a call of its own. The abort flag is read at every block.
class BlockWriter
{
public:
    static constexpr qsizetype kBlock = 64 * 1024;

    // Holds references only, so the sink and control must outlive the writer.
    BlockWriter(const BlockSink &sink, const GeneratorControl &control)
        : m_sink(sink), m_control(control), m_buffer(kBlock)
    {
    }
    // Any lines still buffered go to the sink when the writer goes out of scope, if finish has not
    // already sent them.
    ~BlockWriter() { flush(); }
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    // Room for n bytes at the end of the buffer, or nullptr when the run is to stop.
    char *room(qsizetype n)
    {
        // When n does not fit after m_used, the buffered block is sent first and writing restarts
        // at the front; with 65530 bytes used, a 10-byte line flushes before it is placed. A line
        // longer than the whole buffer grows it, so one name always fits.
        if (m_used + n > static_cast<qsizetype>(m_buffer.size())) {
            if (!flush())
                return nullptr;
            if (n > static_cast<qsizetype>(m_buffer.size()))
                m_buffer.resize(static_cast<size_t>(n));
        }
        return m_buffer.data() + m_used;
    }
    // n bytes written at room(), one name.
    void commit(qsizetype n)
    {
        // Each commit counts one name, so a caller writing several names in one step commits each
        // separately.
        m_used += n;
        ++m_names;
    }
    bool flush()
    {
        if (m_stopped)
            return false;
        if (m_used > 0) {
            // A refused block stops the writer for good. m_used is cleared either way, so the
            // block is not sent twice.
            if (!m_sink(m_buffer.data(), m_used))
                m_stopped = true;
            m_used = 0;
        }
        // The abort flag is read at every flush, even with nothing buffered, so an abort takes
        // effect at the next block boundary.
        if (m_control.aborted())
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }
    StreamResult finish()
    {
        // The final partial block is sent here; the count includes names committed before a stop.
        flush();
        return {m_names, m_stopped};
    }

private:
    const BlockSink &m_sink;
    const GeneratorControl &m_control;
    std::vector<char> m_buffer;
    qsizetype m_used = 0;
    quint64 m_names = 0;
    bool m_stopped = false;
};

// ---- Keyword combinations ----

bool isListSeparator(char16_t c)
{
    // Only these characters split a list into words. Space is not among them, so "big data" stays
    // one word.
    switch (c) {
    case u'\r':
    case u'\n':
    case u';':
    case u'\t':
    case u'<':
    case u'>':
    case u',':
    case u'"':
    case u'?':
    case u'&':
    case u'\\':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'*':
    case u'|':
    case u'~':
    case u'`':
    case u'=':
        return true;
    default:
        return false;
    }
}

// The walk of the combinations over words of any form; give(a, b, c, hyphen) gets the parts of
// one name (b and c may be null) and returns false to stop. Repeats of the walk are left out.
template <typename Word, typename Emit>
bool walkCombinations(const std::vector<Word> &A, const std::vector<Word> &B, const std::vector<Word> &C, bool hyphens,
                      const GeneratorControl &control, Emit give)
{
    // Names come in a fixed pattern so each appears once. A words come every pass, and B words
    // alone only on the first A pass. C words alone come only on the first A and B pass, A with C
    // only on the first B pass, and B with C only on the first A pass. With hyphens, each joined
    // form follows its plain one.
    const Word *none = nullptr;
    for (size_t ai = 0; ai < A.size(); ++ai) {
        const Word *a = &A[ai];
        if (control.aborted() || !give(a, none, none, false))
            return false;
        for (size_t bi = 0; bi < B.size(); ++bi) {
            const Word *b = &B[bi];
            if (ai == 0 && !give(b, none, none, false))
                return false;
            if (!give(a, b, none, false) || (hyphens && !give(a, b, none, true)))
                return false;
            // C is reached only inside the B loop, so it is used only when B is not empty;
            // CompactComboLists moves the lists up so that this holds.
            for (size_t ci = 0; ci < C.size(); ++ci) {
                const Word *c = &C[ci];
                if (ai == 0 && bi == 0 && !give(c, none, none, false))
                    return false;
                if (bi == 0 && !give(a, c, none, false))
                    return false;
                if (ai == 0 && !give(b, c, none, false))
                    return false;
                if (!give(a, b, c, false))
                    return false;
                if (hyphens) {
                    if (bi == 0 && !give(a, c, none, true))
                        return false;
                    if (ai == 0 && !give(b, c, none, true))
                        return false;
                    if (!give(a, b, c, true))
                        return false;
                }
            }
            // Besides the check at each A word, the abort is polled after each B word, so a long C
            // list is not walked after an abort.
            if (control.aborted())
                return false;
        }
        // Progress advances once per A word; the 2nd of 8 shows 25.
        control.setPercent(percentOf(static_cast<double>(ai + 1), static_cast<double>(A.size())));
    }
    return true;
}

template <typename Word, typename Convert>
void convertLists(const ComboLists &lists, std::vector<Word> &A, std::vector<Word> &B, std::vector<Word> &C,
                  Convert convert)
{
    // Compacting here gives the same list shape that CountCombinations counts, so the count
    // matches the names made.
    const ComboLists c = CompactComboLists(lists);
    for (const QString &w : c.left)
        A.push_back(convert(w));
    for (const QString &w : c.middle)
        B.push_back(convert(w));
    for (const QString &w : c.right)
        C.push_back(convert(w));
}

// ---- Templates ----

struct TemplateSlot
{
    // Offset of the wildcard in the prepared word, in its own Char units (UTF-8 bytes or UTF-16
    // units), then the alphabet it cycles through and that alphabet's length.
    qsizetype position;
    const char *alphabet;
    int size;
};

constexpr char kAnyAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kDigitAlphabet[] = "0123456789";
constexpr char kLetterAlphabet[] = "abcdefghijklmnopqrstuvwxyz";

bool slotFor(char16_t c, TemplateSlot &slot)
{
    switch (c) {
    case u'?':
        slot.alphabet = kAnyAlphabet;
        slot.size = 36;
        return true;
    case u'#':
        slot.alphabet = kDigitAlphabet;
        slot.size = 10;
        return true;
    case u'&':
        slot.alphabet = kLetterAlphabet;
        slot.size = 26;
        return true;
    default:
        return false;
    }
}

// The template as units of Char with the wildcards at their first symbols, and the wildcards.
template <typename Char>
std::basic_string<Char> prepareTemplate(QStringView pattern, std::vector<TemplateSlot> &wildcards)
{
    // Each wildcard starts at its alphabet's first symbol, so the returned word is already the
    // first name of the walk.
    std::basic_string<Char> word;
    if constexpr (sizeof(Char) == 1) {
        // Wildcards are ASCII, so they keep their places among the UTF-8 bytes.
        for (qsizetype i = 0; i < pattern.size();) {
            qsizetype end = i + 1;
            // A surrogate pair is converted as one piece, so toUtf8 sees the whole character.
            if (pattern.at(i).isHighSurrogate() && end < pattern.size() && pattern.at(end).isLowSurrogate())
                ++end;
            // The position is the byte offset in the UTF-8 word, so a wildcard after é sits at 2,
            // not 1.
            TemplateSlot slot{static_cast<qsizetype>(word.size()), nullptr, 0};
            if (slotFor(pattern.at(i).unicode(), slot)) {
                wildcards.push_back(slot);
                word.push_back(static_cast<Char>(slot.alphabet[0]));
            } else {
                const QByteArray bytes = pattern.sliced(i, end - i).toUtf8();
                word.append(reinterpret_cast<const Char *>(bytes.constData()), static_cast<size_t>(bytes.size()));
            }
            i = end;
        }
    } else {
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            // In UTF-16 the offset is the pattern index itself.
            TemplateSlot slot{i, nullptr, 0};
            if (slotFor(pattern.at(i).unicode(), slot)) {
                wildcards.push_back(slot);
                word.push_back(static_cast<Char>(slot.alphabet[0]));
            } else {
                word.push_back(static_cast<Char>(pattern.at(i).unicode()));
            }
        }
    }
    return word;
}

// Counts through the template like an odometer, the last wildcard fastest; out(word) returns
// false to stop.
template <typename Char, typename Out>
bool walkTemplate(std::basic_string<Char> word, const std::vector<TemplateSlot> &wildcards, quint64 total,
                  const GeneratorControl &control, Out out)
{
    // Progress is reported from 0 and set to 100 when the walk completes.
    control.setPercent(0);
    // A template without wildcards is one name: the template itself.
    if (wildcards.empty()) {
        const bool ok = out(word);
        control.setPercent(100);
        return ok;
    }
    // index holds the current symbol of each wildcard except the last, whose symbol the inner loop
    // sets directly.
    std::vector<int> index(wildcards.size(), 0);
    const TemplateSlot &last = wildcards.back();
    quint64 done = 0;
    const double totalD = static_cast<double>(total);
    int shown = 0;
    for (;;) {
        if (control.aborted())
            return false;
        // The last wildcard runs through its whole alphabet each round, one name per symbol. It is
        // left at its last symbol and overwritten in the next round.
        for (int d = 0; d < last.size; ++d) {
            word[static_cast<size_t>(last.position)] = static_cast<Char>(last.alphabet[d]);
            if (!out(word))
                return false;
        }
        done += static_cast<quint64>(last.size);
        // Carry into the wildcards to the left.
        size_t k = wildcards.size() - 1;
        for (;;) {
            if (k == 0) {
                control.setPercent(100);
                return true;
            }
            --k;
            const TemplateSlot &s = wildcards[k];
            if (++index[k] < s.size) {
                word[static_cast<size_t>(s.position)] = static_cast<Char>(s.alphabet[index[k]]);
                break;
            }
            index[k] = 0;
            word[static_cast<size_t>(s.position)] = static_cast<Char>(s.alphabet[0]);
        }
        // setPercent is called only when the whole percent changes, not once per round.
        const int p = percentOf(static_cast<double>(done), totalD);
        if (p != shown) {
            shown = p;
            control.setPercent(p);
        }
    }
}

QStringList sortedUniqueTlds(const QStringList &tlds)
{
    // stable_sort keeps the given order among TLDs that compare equal. The loop then lets the last
    // of each equal run replace the earlier ones, so the spelling given last is kept.
    QStringList out = tlds;
    std::stable_sort(out.begin(), out.end(),
                     [](const QString &a, const QString &b) { return compareFoldAZ(a, b) < 0; });
    QStringList unique;
    for (const QString &t : out) {
        if (!unique.isEmpty() && equalFoldAZ(unique.last(), t))
            unique.last() = t;
        else
            unique.append(t);
    }
    return unique;
}

// ---- Misspellings ----

// Each letter's keyboard neighbours, in the order their variants are made.
constexpr const char *kQwertyNeighbours[26] = {
    "szqw",   "vngh",   "xvdf",   "sferxc", "wrsd34", "dgrtcv", "fhtyvb", "gjyubn", "uojk89",
    "hkuinm", "jliom",  "kop",    "njk",    "bmhj",   "ip90kl", "o0l",    "w12a",   "et45df",
    "adwezx", "ry56fg", "yi78hj", "cbfg",   "qe23as", "zcsd",   "tu67gh", "xas",
};

// One character of a word as the generator sees it: its units, whether it is a position,
// and for an ASCII letter its row of neighbours.
struct TypoPiece
{
    // Offsets of the character in the units string; end - begin is 1 or 2 in UTF-16 and up to 4 in
    // UTF-8.
    quint32 begin;
    quint32 end;
    // Only a single-unit letter or digit is a position, a place where a typo can be made;
    // surrogate pairs and punctuation are carried along unchanged.
    bool position;
    signed char row; // 0..25, or -1
    // Set for A to Z, so that neighbours are made in upper case too.
    bool upper;
};

// Splits word into pieces; units gets the word in Char units (UTF-16 or UTF-8).
template <typename Char>
void prepareTypoWord(QStringView word, std::basic_string<Char> &units, std::vector<TypoPiece> &pieces)
{
    // Both outputs are cleared, so the same buffers can be reused word after word.
    units.clear();
    pieces.clear();
    const qsizetype n = word.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = word.at(i).unicode();
        qsizetype end = i + 1;
        TypoPiece p{static_cast<quint32>(units.size()), 0, false, -1, false};
        // A surrogate pair becomes one piece of two UTF-16 units that is never a position and has
        // no row.
        if (QChar::isHighSurrogate(u) && end < n && word.at(end).isLowSurrogate()) {
            ++end;
        } else {
            const QChar c(u);
            p.position = c.isLetter() || c.isDigit();
            if (u >= u'a' && u <= u'z') {
                p.row = static_cast<signed char>(u - u'a');
            } else if (u >= u'A' && u <= u'Z') {
                p.row = static_cast<signed char>(u - u'A');
                p.upper = true;
            }
        }
        if constexpr (sizeof(Char) == 2) {
            for (qsizetype k = i; k < end; ++k)
                units.push_back(static_cast<Char>(word.at(k).unicode()));
        } else if (u < 0x80) {
            units.push_back(static_cast<Char>(u));
        } else {
            const QByteArray bytes = word.sliced(i, end - i).toUtf8();
            units.append(reinterpret_cast<const Char *>(bytes.constData()), static_cast<size_t>(bytes.size()));
        }
        p.end = static_cast<quint32>(units.size());
        pieces.push_back(p);
        i = end;
    }
}

// Every variant of the word as a splice: t[0, a) + mid + t[b, end). out(a, mid, midLength, b)
// returns false to stop.
template <typename Char, typename Out>
bool walkTypos(const std::basic_string<Char> &t, const std::vector<TypoPiece> &pieces, unsigned kinds, Out out)
{
    const size_t len = t.size();
    Char pair[8];
    for (size_t i = 0; i < pieces.size(); ++i) {
        const TypoPiece &p = pieces[i];
        if (!p.position)
            continue;
        const size_t plen = p.end - p.begin;
        // Missing: the piece is cut out, unless it is the whole word, which would leave an empty
        // name; "ab" gives "b".
        if ((kinds & TypoMissing) && len > plen && !out(p.begin, nullptr, 0, p.end))
            return false;
        // Swapped: the piece trades places with the one after it, which may be of any kind; "ab"
        // gives "ba". pair holds a one-unit character plus at most a surrogate pair: up to 3
        // UTF-16 units or 7 UTF-8 bytes, within its 8.
        if ((kinds & TypoSwapped) && i + 1 < pieces.size()) {
            const TypoPiece &q = pieces[i + 1];
            const size_t qlen = q.end - q.begin;
            std::copy_n(t.data() + q.begin, qlen, pair);
            std::copy_n(t.data() + p.begin, plen, pair + qlen);
            if (!out(p.begin, pair, plen + qlen, q.end))
                return false;
        }
        // Duplicate: the splice runs backwards, with a = end and b = begin, so the piece appears
        // twice; for "ab" and 'a' it is t[0,1) + t[0,2) = "aab".
        if ((kinds & TypoDuplicate) && !out(p.end, nullptr, 0, p.begin))
            return false;
        // Qwerty: the letter is replaced by each neighbour in turn, in upper case when the letter
        // was; entries outside a to z are kept as they are.
        if ((kinds & TypoQwerty) && p.row >= 0) {
            for (const char *r = kQwertyNeighbours[p.row]; *r; ++r) {
                char ch = *r;
                if (p.upper && ch >= 'a' && ch <= 'z')
                    ch = static_cast<char>(ch - 'a' + 'A');
                const Char rc = static_cast<Char>(ch);
                if (!out(p.begin, &rc, 1, p.end))
                    return false;
            }
        }
    }
    return true;
}

// The variants of one word as QStrings, built in a reused buffer.
template <typename Emit> bool misspellToViews(QStringView word, unsigned kinds, Emit give)
{
    // variant is reused for every splice, so each view given to give is valid only during that
    // call.
    std::u16string units;
    std::vector<TypoPiece> pieces;
    prepareTypoWord(word, units, pieces);
    std::u16string variant;
    return walkTypos(units, pieces, kinds, [&](size_t a, const char16_t *mid, size_t midLength, size_t b) {
        variant.assign(units.data(), a);
        // A null mid, as from missing and duplicate variants, inserts nothing.
        variant.append(mid ? mid : u"", midLength);
        variant.append(units.data() + b, units.size() - b);
        return give(QStringView(variant.data(), static_cast<qsizetype>(variant.size())));
    });
}

// ---- Collecting ----

constexpr qsizetype kMaxNameLength = 253;

QString limitSettingName()
{
    return Setting::GeneratorFinderLimit.keyName();
}

// Takes names up to limit; a name that cannot be a domain name for its length alone is left
// out, so that the collected list stays small whatever the words were.
class Collector
{
public:
    explicit Collector(int limit) : m_limit(limit) {}
    bool take(QStringView name)
    {
        // An over-long name is counted and skipped, and the walk continues.
        if (name.size() > kMaxNameLength) {
            ++m_tooLong;
            return true;
        }
        // The cap is hit only when a name arrives after limit names are held, so exactly limit
        // names never count as capped. The false return stops the generator.
        if (m_out.names.size() >= m_limit) {
            m_out.capped = true;
            return false;
        }
        m_out.names.append(name.toString());
        return true;
    }
    // Names that were not made because they would all have been too long.
    void leftOut(quint64 n) { m_tooLong = addCount(m_tooLong, n); }
    CollectedNames finish(quint64 total, bool aborted)
    {
        // A run stopped by the cap is not an abort, even if the abort flag was also set.
        m_out.aborted = aborted && !m_out.capped;
        if (m_out.capped) {
            // With a known total above the limit, the message names both numbers. A saturated
            // total, or the zero that CollectMisspellings passes when it did not count, gives the
            // shorter form.
            m_out.message =
                total != kCountOverflow && total > static_cast<quint64>(m_limit)
                    ? GeneratorText::CapCutOf.arg(FormatCount(static_cast<quint64>(m_limit)), FormatCount(total),
                                                  limitSettingName())
                    : GeneratorText::CapCut.arg(FormatCount(static_cast<quint64>(m_limit)), limitSettingName());
        }
        if (m_tooLong > 0) {
            if (!m_out.message.isEmpty())
                m_out.message += u' ';
            // The too-long note is appended after any cap message, separated by a space.
            m_out.message += GeneratorText::TooLongLeftOut.arg(FormatCount(m_tooLong)).arg(kMaxNameLength);
        }
        return std::move(m_out);
    }

private:
    int m_limit;
    quint64 m_tooLong = 0;
    CollectedNames m_out;
};

} // namespace

// ---- Keyword combinations ----

QStringList GetListWords(QStringView text)
{
    QStringList words;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // The extra step at i == n ends the last word. Empty pieces between separators are dropped, so
    // ";;a,b;" gives a and b.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || isListSeparator(text.at(i).unicode())) {
            if (i > start)
                words.append(text.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    return words;
}

ComboLists CompactComboLists(const ComboLists &lists)
{
    ComboLists c = lists;
    // An empty list in front of a filled one takes its place. With left empty, middle M and right
    // R, the result has M and R in left and middle; a left list still empty after this means no
    // names at all.
    if (c.left.isEmpty() && !c.middle.isEmpty())
        std::swap(c.left, c.middle);
    if (c.middle.isEmpty() && !c.right.isEmpty())
        std::swap(c.middle, c.right);
    return c;
}

quint64 CountCombinations(const ComboLists &lists)
{
    const ComboLists c = CompactComboLists(lists);
    const quint64 a = static_cast<quint64>(c.left.size());
    const quint64 b = static_cast<quint64>(c.middle.size());
    const quint64 r = static_cast<quint64>(c.right.size());
    // h doubles each joined term when hyphens are on, because each joined name then also comes in
    // a hyphenated form.
    const quint64 h = c.hyphens ? 2 : 1;
    // Without a left word the walk makes nothing, matching the compacted lists.
    if (a == 0)
        return 0;
    // The sum a + b + a*b*h + r + (a*r + b*r + a*b*r)*h follows the walk term by term; a=2, b=1,
    // r=1 without hyphens gives 2+1+2+1+5 = 11.
    quint64 total = a;
    if (b > 0) {
        total = addCount(total, addCount(b, mulCount(mulCount(a, b), h)));
        if (r > 0) {
            quint64 pairs = addCount(mulCount(a, r), mulCount(b, r));
            pairs = addCount(pairs, mulCount(mulCount(a, b), r));
            total = addCount(total, addCount(r, mulCount(pairs, h)));
        }
    }
    return total;
}

StreamResult CombineKeywords(const ComboLists &lists, const NameCallback &give, const GeneratorControl &control)
{
    std::vector<QString> A, B, C;
    // The words stay QStrings in this form and are joined into one reused name.
    convertLists(lists, A, B, C, [](const QString &w) { return w; });
    StreamResult result;
    QString name;
    const bool done = walkCombinations(A, B, C, lists.hyphens, control,
                                       [&](const QString *a, const QString *b, const QString *c, bool hyphen) {
                                           name = *a;
                                           for (const QString *part : {b, c}) {
                                               if (!part)
                                                   continue;
                                               if (hyphen)
                                                   name += u'-';
                                               name += *part;
                                           }
                                           // The count includes the name on which give stopped the
                                           // walk.
                                           ++result.names;
                                           return give(name) && !control.aborted();
                                       });
    result.stopped = !done;
    return result;
}

StreamResult CombineKeywords(const ComboLists &lists, const BlockSink &sink, const GeneratorControl &control)
{
    std::vector<QByteArray> A, B, C;
    // Words are converted to UTF-8 once, so each name is built by copying bytes.
    convertLists(lists, A, B, C, [](const QString &w) { return w.toUtf8(); });
    BlockWriter out(sink, control);
    const bool done = walkCombinations(A, B, C, lists.hyphens, control,
                                       [&](const QByteArray *a, const QByteArray *b, const QByteArray *c, bool hyphen) {
                                           // The bool hyphen adds one byte per joined part, and
                                           // one more byte is for the LF; "web" and "shop" with a
                                           // hyphen need 3+1+4+1 = 9 bytes.
                                           const qsizetype size = a->size() + (b ? b->size() + hyphen : 0) +
                                                                  (c ? c->size() + hyphen : 0) + 1;
                                           // A null room means the sink refused a block or an
                                           // abort was seen, and it ends the walk.
                                           char *p = out.room(size);
                                           if (!p)
                                               return false;
                                           char *w = p;
                                           std::memcpy(w, a->constData(), static_cast<size_t>(a->size()));
                                           w += a->size();
                                           for (const QByteArray *part : {b, c}) {
                                               if (!part)
                                                   continue;
                                               if (hyphen)
                                                   *w++ = '-';
                                               std::memcpy(w, part->constData(), static_cast<size_t>(part->size()));
                                               w += part->size();
                                           }
                                           *w++ = '\n';
                                           out.commit(w - p);
                                           return true;
                                       });
    StreamResult result = out.finish();
    // The run is stopped either through the writer or through the walk, which sees an abort at an
    // A or B word.
    result.stopped = result.stopped || !done;
    return result;
}

// ---- Templates ----

int TemplateWildcardCount(QStringView pattern)
{
    int count = 0;
    TemplateSlot slot{};
    // Counted per UTF-16 unit; all wildcards are ASCII, so a surrogate is never one.
    for (const QChar c : pattern)
        count += slotFor(c.unicode(), slot) ? 1 : 0;
    return count;
}

quint64 CountTemplateWords(QStringView pattern)
{
    quint64 total = 1;
    TemplateSlot slot{};
    for (const QChar c : pattern) {
        if (slotFor(c.unicode(), slot))
            total = mulCount(total, static_cast<quint64>(slot.size));
    }
    return total;
}

StreamResult ExpandTemplate(QStringView pattern, const NameCallback &give, const GeneratorControl &control)
{
    std::vector<TemplateSlot> wildcards;
    const std::u16string word = prepareTemplate<char16_t>(pattern, wildcards);
    StreamResult result;
    // The count lets walkTemplate turn names done into a percentage.
    const bool done = walkTemplate(word, wildcards, CountTemplateWords(pattern), control, [&](const std::u16string &w) {
        ++result.names;
        return give(QStringView(w.data(), static_cast<qsizetype>(w.size()))) && !control.aborted();
    });
    result.stopped = !done;
    return result;
}

StreamResult ExpandTemplate(QStringView pattern, const BlockSink &sink, const GeneratorControl &control)
{
    std::vector<TemplateSlot> wildcards;
    const std::string word = prepareTemplate<char>(pattern, wildcards);
    BlockWriter out(sink, control);
    // Every wildcard is one ASCII byte, so every name has the same length and one line size serves
    // all.
    const qsizetype line = static_cast<qsizetype>(word.size()) + 1;
    const bool done = walkTemplate(word, wildcards, CountTemplateWords(pattern), control, [&](const std::string &w) {
        char *p = out.room(line);
        if (!p)
            return false;
        std::memcpy(p, w.data(), w.size());
        p[w.size()] = '\n';
        out.commit(line);
        return true;
    });
    StreamResult result = out.finish();
    result.stopped = result.stopped || !done;
    return result;
}

StreamResult ExpandTemplateWithTlds(QStringView pattern, const QStringList &tlds, const BlockSink &sink,
                                    const GeneratorControl &control)
{
    // Cleaning touches only the fixed characters, the same in every word (a wildcard never
    // stands for a dot or a hyphen): the template is cleaned once, its wildcards kept.
    QString cleanPattern;
    // Keeps only wildcards, ASCII letters and digits, hyphens and dots, so every generated word is
    // ASCII; "my web?" becomes "myweb?".
    for (const QChar c : pattern) {
        TemplateSlot slot{};
        const char16_t u = c.unicode();
        if (slotFor(u, slot) || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
            u == u'-' || u == u'.')
            cleanPattern += c;
    }
    // Hyphens at the ends go; wildcards never stand for one, so the trim is the same for all.
    qsizetype from = 0;
    qsizetype to = cleanPattern.size();
    while (from < to && cleanPattern.at(from) == u'-')
        ++from;
    while (to > from && cleanPattern.at(to - 1) == u'-')
        --to;
    cleanPattern = cleanPattern.sliced(from, to - from);
    const qsizetype dot = cleanPattern.indexOf(u'.');
    // A pattern that cleans to nothing, or that starts with a dot, makes no names.
    if (cleanPattern.isEmpty() || dot == 0)
        return {};

    const QStringList suffixes = sortedUniqueTlds(tlds);
    // A pattern that already has a dot carries its own suffix, and the TLDs are not used.
    if (dot > 0)
        return ExpandTemplate(cleanPattern, sink, control);
    if (suffixes.isEmpty())
        return {};
    std::vector<TemplateSlot> wildcards;
    const std::string word = prepareTemplate<char>(cleanPattern, wildcards);
    std::vector<QByteArray> tails;
    // Each tail is the TLD with its dot and line end, built once and copied after every word.
    for (const QString &t : suffixes)
        tails.push_back(QByteArray(1, '.') + t.toUtf8() + '\n');
    BlockWriter out(sink, control);
    const bool done =
        walkTemplate(word, wildcards, CountTemplateWords(cleanPattern), control, [&](const std::string &w) {
            // Each word is written once per TLD and committed separately, so names counts words
            // times TLDs.
            for (const QByteArray &tail : tails) {
                const qsizetype size = static_cast<qsizetype>(w.size()) + tail.size();
                char *p = out.room(size);
                if (!p)
                    return false;
                std::memcpy(p, w.data(), w.size());
                std::memcpy(p + w.size(), tail.constData(), static_cast<size_t>(tail.size()));
                out.commit(size);
            }
            return true;
        });
    StreamResult result = out.finish();
    result.stopped = result.stopped || !done;
    return result;
}

// ---- Misspellings ----

qsizetype AddMisspellings(QStringList &list, unsigned kinds,
                          const std::function<bool(qsizetype done, qsizetype total)> &progress)
{
    const qsizetype before = list.size();
    // Only the entries present at the start are misspelled; variants appended during the loop are
    // not misspelled again.
    for (qsizetype i = 0; i < before; ++i) {
        // A copy: appending may move the list's storage under a view of its entry.
        const QString word = list.at(i);
        MisspellWord(list, word, kinds);
        if (progress && !progress(i + 1, before))
            break;
    }
    // Returns the number of variants added, also when progress stopped the loop early.
    return list.size() - before;
}

void MisspellWord(QStringList &out, QStringView word, unsigned kinds)
{
    misspellToViews(word, kinds, [&](QStringView v) {
        out.append(v.toString());
        return true;
    });
}

// Runs the same walk as the generators but only counts the splices, so nothing is built.
quint64 CountMisspellings(QStringView word, unsigned kinds)
{
    std::u16string units;
    std::vector<TypoPiece> pieces;
    prepareTypoWord(word, units, pieces);
    quint64 count = 0;
    walkTypos(units, pieces, kinds, [&](size_t, const char16_t *, size_t, size_t) {
        ++count;
        return true;
    });
    return count;
}

StreamResult Misspell(const QStringList &words, unsigned kinds, const NameCallback &give,
                      const GeneratorControl &control)
{
    StreamResult result;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool done = misspellToViews(words.at(i), kinds, [&](QStringView v) {
            ++result.names;
            return give(v) && !control.aborted();
        });
        // A refused name or an abort ends the whole run, not just the current word.
        if (!done || control.aborted()) {
            result.stopped = true;
            return result;
        }
        // Progress advances once per word.
        control.setPercent(percentOf(static_cast<double>(i + 1), static_cast<double>(words.size())));
    }
    return result;
}

StreamResult Misspell(const QStringList &words, unsigned kinds, const BlockSink &sink, const GeneratorControl &control)
{
    BlockWriter out(sink, control);
    std::string units;
    std::vector<TypoPiece> pieces;
    for (qsizetype i = 0; i < words.size() && !out.stopped(); ++i) {
        // units and pieces are reused for every word.
        prepareTypoWord(words.at(i), units, pieces);
        const char *t = units.data();
        const size_t len = units.size();
        const bool done = walkTypos(units, pieces, kinds, [&](size_t a, const char *mid, size_t midLength, size_t b) {
            // The line is the prefix t[0,a), then mid, then the suffix t[b,len), plus an LF. For a
            // duplicate b is below a, so "ab" with 'a' doubled gives 1 + 0 + 2 + 1 = 4 bytes,
            // "aab\n".
            const size_t size = a + midLength + (len - b) + 1;
            char *p = out.room(static_cast<qsizetype>(size));
            if (!p)
                return false;
            std::memcpy(p, t, a);
            if (midLength)
                std::memcpy(p + a, mid, midLength);
            std::memcpy(p + a + midLength, t + b, len - b);
            p[size - 1] = '\n';
            out.commit(static_cast<qsizetype>(size));
            return true;
        });
        if (!done)
            break;
        // Here the flag is read only at words 0, 64, 128 and so on; between these, the writer's
        // flushes still see an abort.
        if ((i & 63) == 0 && control.aborted())
            break;
        control.setPercent(percentOf(static_cast<double>(i + 1), static_cast<double>(words.size())));
    }
    StreamResult result = out.finish();
    // An abort counts as a stop even if it came after the last word was written.
    result.stopped = result.stopped || control.aborted();
    return result;
}

unsigned ParseTypoKinds(const QString &text, QString &error)
{
    unsigned kinds = 0;
    // Kinds are comma-separated, trimmed and matched without regard to case, so " Missing,QWERTY"
    // selects two kinds. A part of only spaces trims to nothing and is reported as unknown.
    for (const QString &raw : text.split(u',', Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed().toLower();
        if (name == QStringLiteral("missing"))
            kinds |= TypoMissing;
        else if (name == QStringLiteral("swapped"))
            kinds |= TypoSwapped;
        else if (name == QStringLiteral("duplicate"))
            kinds |= TypoDuplicate;
        else if (name == QStringLiteral("qwerty"))
            kinds |= TypoQwerty;
        else {
            // One unknown name rejects the whole text: 0 is returned with the error set.
            error = GeneratorText::UnknownKind.arg(PrintableText(raw));
            return 0;
        }
    }
    // An empty text gives 0 and the NoKind error.
    if (kinds == 0)
        error = GeneratorText::NoKind;
    return kinds;
}

// ---- Handing generated names to the Domain Finder ----

int FinderHandOffLimit()
{
    // A setting below 1 is raised to 1.
    return std::max(1, Setting::GeneratorFinderLimit.get());
}

QString FormatCount(quint64 count)
{
    // US English digit grouping: 1234567 becomes "1,234,567".
    QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString digits = english.toString(count);
    return count == kCountOverflow ? QStringLiteral("more than ") + digits : digits;
}

CollectedNames CollectCombinations(const ComboLists &lists, int limit, const GeneratorControl &control)
{
    Collector collector(limit);
    const StreamResult r =
        CombineKeywords(lists, NameCallback([&](QStringView name) { return collector.take(name); }), control);
    // The total is counted separately, so a cap message can say how many names there would have
    // been.
    CollectedNames out = collector.finish(CountCombinations(lists), r.stopped && control.aborted());
    if (out.aborted) {
        // An aborted run adds nothing.
        out.names.clear();
        out.message = GeneratorText::Aborted;
        return out;
    }
    QStringList &names = out.names;
    // Sorting case-folded and dropping later equal neighbours keeps the first generated spelling
    // of each name. Because the cap applies before this, fewer than limit names can remain.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return compareFoldAZ(a, b) < 0; });
    names.erase(
        std::unique(names.begin(), names.end(), [](const QString &a, const QString &b) { return equalFoldAZ(a, b); }),
        names.end());
    return out;
}

CollectedNames CollectTemplateWords(QStringView pattern, int limit, const GeneratorControl &control)
{
    const quint64 total = CountTemplateWords(pattern);
    // A template with more words than the limit is refused before any are generated. Past this
    // point the cap cannot be reached, so the collector only drops over-long words.
    if (total > static_cast<quint64>(limit)) {
        CollectedNames out;
        out.capped = true;
        out.message = GeneratorText::TemplateTooLarge.arg(PrintableText(pattern, 200), FormatCount(total),
                                                          FormatCount(static_cast<quint64>(limit)), limitSettingName());
        return out;
    }
    Collector collector(limit);
    const StreamResult r =
        ExpandTemplate(pattern, NameCallback([&](QStringView w) { return collector.take(w); }), control);
    return collector.finish(total, r.stopped && control.aborted());
}

CollectedNames CollectMisspellings(const QStringList &words, unsigned kinds, int limit, const GeneratorControl &control)
{
    Collector collector(limit);
    // A variant is at most one unit shorter than its word: the variants of a longer word are
    // counted, not made.
    QStringList usable;
    for (const QString &w : words) {
        // A word of 255 units, for example, has no variant short enough.
        if (w.size() - 1 > kMaxNameLength)
            collector.leftOut(CountMisspellings(w, kinds));
        else
            usable.append(w);
    }
    const StreamResult r =
        Misspell(usable, kinds, NameCallback([&](QStringView v) { return collector.take(v); }), control);
    quint64 total = 0;
    // The full total, long words included, is counted only when the cap stopped the run, for the
    // cap message; otherwise finish gets 0.
    if (r.stopped && !control.aborted()) {
        for (const QString &w : words)
            total = addCount(total, CountMisspellings(w, kinds));
    }
    return collector.finish(total, r.stopped && control.aborted());
}

} // namespace quintor
