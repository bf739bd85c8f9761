/*
 * Turns pasted text, generator lists and imported files into domain names for either the domain
 * table or the finder, and keeps the TLD check marks in the profile. addText and addList cut the
 * input into tokens and pass each to handToken, which cleans it and either adds a dotted name or
 * crosses a bare stem with every ticked TLD; addName checks length and public-suffix status before
 * the sink's add. runBatch wraps every batch: it pauses the queue timer, shows progress and opens
 * the sink's bracket. ReadNamesFile guesses the encoding and rejects non-text before importFile
 * feeds it through the same path.
 */
#include "names/domain_input.h"

#include "data/domain_table.h"
#include "data/finder_list.h"
#include "data/generic_data.h"
#include "net/net_text.h"
#include "net/public_suffix.h"
#include "net/tld_table.h"
#include "platform/code_page.h"
#include "platform/file_set.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <memory>

namespace quintor {

namespace {

// A larger file is no list of names; refusing it keeps a mistaken pick from eating memory.
constexpr qint64 kMaxImportBytes = qint64(256) * 1024 * 1024;

// Where the names go: the domain table or the finder, each with its own batch bracket.
class NameSink
{
public:
    virtual ~NameSink() = default;
    // runBatch calls begin once before any add and end once after the last, even when the user
    // cancels.
    virtual void begin() = 0;
    // Returns false when the target already holds the name; addName counts that as a duplicate,
    // not a refusal.
    virtual bool add(const QString &name) = 0;
    virtual void end() = 0;
};

class ManagerSink final : public NameSink
{
public:
    // Holds a reference only; the public entry points build the sink on the stack, so it never
    // outlives the call.
    explicit ManagerSink(CDomainManagerData &t) : m_target(t) {}
    void begin() override { m_target.BeginAddDomains(); }
    bool add(const QString &name) override { return m_target.AddDomain(name); }
    void end() override { m_target.EndAddDomains(); }

private:
    CDomainManagerData &m_target;
};

class FinderSink final : public NameSink
{
public:
    explicit FinderSink(CDomainFinderData &t) : m_target(t) {}
    void begin() override { m_target.BeginInsertNames(); }
    bool add(const QString &name) override { return m_target.InsertName(name); }
    void end() override { m_target.EndInsertNames(); }

private:
    CDomainFinderData &m_target;
};

// Only these four split tokens, so "a.com,b.com" stays one token: trimOuter leaves its inner
// comma, and checkCharacters then refuses it.
bool isTokenSeparator(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\t' || c == u' ';
}

// Used only on the host of a pasted web address, e.g. "-.example.com." becomes "example.com".
QStringView trimDotsAndHyphens(QStringView s)
{
    auto trims = [](QChar c) { return c == u'.' || c == u'-'; };
    while (!s.isEmpty() && trims(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && trims(s.back()))
        s.chop(1);
    return s;
}

// Dots and hyphens at the ends, and the punctuation a name picks up from the text it was
// pasted from (quotes, brackets, a trailing comma), none of which is part of the name.
bool isOuterCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u'-':
    case u'"':
    case u'\'':
    case u'`':
    case u',':
    case u';':
    case u'!':
    case u'?':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'<':
    case u'>':
    case 0x00AB: // guillemets
    case 0x00BB:
    case 0x2018: // curly quotes
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x201E:
        return true;
    default:
        return false;
    }
}

// Returns a view into the same text, e.g. ("example.com"), becomes example.com; an all-punctuation
// token becomes empty and is skipped silently.
QStringView trimOuter(QStringView s)
{
    while (!s.isEmpty() && isOuterCharacter(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && isOuterCharacter(s.back()))
        s.chop(1);
    return s;
}

// Read once per batch by addText and addList, so every token of one batch is judged by the same
// setting.
bool idnEnabled()
{
    return Setting::EnableIdnSupport.isOn();
}

// The fast path of checkCharacters: these characters are never quoted as offending.
bool isNameAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// A character past ASCII that an internationalised name may hold: no control, format,
// blank, private-use or replacement character.
bool isIdnCharacter(char32_t c)
{
    // U+FFFD is what decoders put in place of bad bytes, so a misdecoded file is refused here
    // rather than added.
    if (c == 0xFFFD || IsHiddenCharacter(c))
        return false;
    const QChar::Category category = QChar::category(c);
    return category != QChar::Separator_Space && category != QChar::Other_PrivateUse;
}

// Empty when every character of name may stay; else why the name is refused, quoting the
// offending characters (a few, each once).
QString checkCharacters(QStringView name, bool idn)
{
    // At most five distinct characters are quoted, but the loop still visits every character so
    // idnWouldKeep covers them all.
    constexpr int kQuoted = 5;
    QList<char32_t> offending;
    bool idnWouldKeep = true;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = name.at(i).unicode();
        if (isNameAscii(unit))
            continue;
        char32_t c = unit;
        // A valid surrogate pair is joined into one code point so it is judged and quoted whole; a
        // lone surrogate stays a single unit.
        if (QChar::isHighSurrogate(unit) && i + 1 < n && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, name.at(i + 1).unicode());
            ++i;
        }
        // The test c >= 0x80 makes ASCII punctuation such as "_" fail even with IDN on.
        const bool idnKeeps = c >= 0x80 && isIdnCharacter(c);
        if (idn && idnKeeps)
            continue;
        // With IDN on, any character reaching here failed idnKeeps, so the reason is always
        // NotInName; with it off, NeedsIdn is chosen only when IDN would have kept every offending
        // character.
        idnWouldKeep = idnWouldKeep && idnKeeps;
        if (offending.size() < kQuoted && !offending.contains(c))
            offending.append(c);
    }
    if (offending.isEmpty())
        return {};
    QStringList quoted;
    for (const char32_t c : offending)
        quoted << u'"' + PrintableText(QString::fromUcs4(&c, 1)) + u'"';
    // Example with IDN off: "bücher_x" quotes "ü" and "_"; since "_" fails idnKeeps, the reason is
    // NotInName.
    return (idnWouldKeep ? InputText::NeedsIdn : InputText::NotInName).arg(quoted.join(QStringLiteral(", ")));
}

bool isAllAscii(QStringView s)
{
    for (const QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Empty when the name fits the limits of the DNS in its ASCII form; else why not.
QString checkLength(QStringView name)
{
    constexpr qsizetype kMaxName = 253;
    constexpr qsizetype kMaxLabel = 63;
    const bool ascii = isAllAscii(name);
    // An all-ASCII name is measured as typed; a longer one is refused before its labels are split.
    if (ascii && name.size() > kMaxName)
        return InputText::NameTooLong.arg(name.size());
    // Starting at -1 and adding length + 1 per label counts the dots between labels only: "ab.cd"
    // gives -1 + 3 + 3 = 5.
    qsizetype total = -1;
    // Empty parts are kept, so "a..b" yields an empty label and is refused.
    for (const QStringView label : name.tokenize(u'.')) {
        if (label.isEmpty())
            return InputText::EmptyLabel;
        qsizetype length = label.size();
        // Only non-ASCII labels are measured in their encoded form.
        if (!ascii && !isAllAscii(label)) {
            // Punycode gives at least one character per code point: a longer label is refused
            // before the encoder is asked.
            if (label.toString().toUcs4().size() > kMaxLabel)
                return InputText::LabelTooLong;
            const QString encoded = PunycodeEncode(label.toString());
            // The 4 is the "xn--" prefix; an empty encoding is counted as one over the limit so
            // the label is refused.
            length = encoded.isEmpty() ? kMaxLabel + 1 : 4 + encoded.size();
        }
        if (length > kMaxLabel)
            return InputText::LabelTooLong;
        total += length + 1;
    }
    // A non-ASCII name skips the early check, so its encoded total is tested here and reported.
    if (total > kMaxName)
        return InputText::NameTooLong.arg(total);
    return {};
}

// A refused name is kept for the report, cut when it is very long (its length is in the reason).
void refuse(AddNamesResult &result, QStringView name, const QString &reason)
{
    // A kept name is cut to 300 units; a high surrogate at the cut is dropped too, so no half pair
    // is stored.
    constexpr qsizetype kKeptLength = 300;
    ++result.refused;
    // The count keeps rising past the cap; RefusedNamesText reports the rest as a number.
    if (result.refusedNames.size() >= kMaxRefusedKept)
        return;
    qsizetype keep = std::min(name.size(), kKeptLength);
    if (keep < name.size() && keep > 0 && name.at(keep - 1).isHighSurrogate())
        --keep;
    result.refusedNames.append({name.first(keep).toString(), reason});
}

void addName(const QString &name, QStringView shown, NameSink &sink, AddNamesResult &result)
{
    // Length is checked first, so the classifier only sees names within the DNS limits.
    const QString tooLong = checkLength(name);
    if (!tooLong.isEmpty()) {
        refuse(result, shown, tooLong);
        return;
    }
    // Only a registrable name is looked up: a host under one would be read "Available" by a
    // registry that knows nothing of sub-domains.
    const RegistrableName r = ClassifyRegistrableName(name);
    if (r.kind == RegistrableName::Kind::PublicSuffix) {
        refuse(result, shown, InputText::PublicSuffix.arg(r.publicSuffix));
        return;
    }
    const bool reduced = r.kind == RegistrableName::Kind::SubDomain;
    if (reduced) {
        ++result.reduced;
        if (result.reducedNames.size() < kMaxRefusedKept)
            result.reducedNames.append({shown.toString(), InputText::ReducedTo.arg(r.registrable)});
    }
    if (sink.add(reduced ? r.registrable : name))
        ++result.added;
    else
        ++result.duplicates;
}

// Cleans one token and hands the name or names it stands for to the sink.
void handToken(QStringView raw, const QStringList &tlds, bool idn, NameSink &sink, AddNamesResult &result)
{
    // typed is what refusals quote: the token as the user wrote it, minus outer punctuation, even
    // when a host is taken out of it.
    const QStringView typed = trimOuter(raw);
    if (typed.isEmpty())
        return;
    QStringView token = typed;
    QStringView host;
    // When this holds, host is set and the token becomes that host, so characters and length are
    // checked on the host alone.
    if (HostOfPastedUrl(typed, host)) {
        token = trimDotsAndHyphens(host);
        if (token.isEmpty()) {
            refuse(result, typed, InputText::NoHost);
            return;
        }
    }
    const QString bad = checkCharacters(token, idn);
    if (!bad.isEmpty()) {
        refuse(result, typed, bad);
        return;
    }
    // A dotted token is one name and is shown as itself.
    if (token.contains(u'.')) {
        addName(token.toString(), token, sink, result);
        return;
    }
    // Imports pass no TLDs, so every dotless word in a file is refused here.
    if (tlds.isEmpty()) {
        refuse(result, typed, InputText::NoTld);
        return;
    }
    // Example: "shop" with tlds {com, net} adds "shop.com" and "shop.net", each checked by addName
    // on its own.
    const QString stem = token + u'.';
    for (const QString &tld : tlds) {
        const QString name = stem + tld;
        addName(name, name, sink, result);
    }
}

// The percentage display of the batch; positions are passed on only when they change.
class PercentProgress
{
public:
    // The range is 0 to 100 so set can pass percentages directly.
    PercentProgress() : m_progress(beginProgress(kAddingDomainsTitle)) { m_progress->setRange(0, 100); }
    void set(qint64 done, qint64 total)
    {
        // An empty total counts as done; done 1 of 3 gives 33. Only changes are pushed, so any
        // batch makes at most 101 position updates.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != m_last) {
            m_last = percent;
            m_progress->setPosition(percent);
        }
    }
    bool cancelled() const { return m_progress->cancelled(); }

private:
    // Destroyed at the end of runBatch's inner block, closing the display before the queue timer
    // restarts.
    std::unique_ptr<Progress> m_progress;
    int m_last = -1;
};

// The frame every batch shares: timer paused, progress shown, the target's bracket open.
template <typename Body> AddNamesResult runBatch(NameSink &sink, const QueueTimerHook &queueTimer, Body body)
{
    // The timer stops before the bracket opens so no lookup starts while the list grows.
    if (queueTimer)
        queueTimer(false);
    AddNamesResult result;
    {
        PercentProgress progress;
        sink.begin();
        // The body may stop early on cancel; end is still called, so names added so far stay.
        body(progress, result);
        sink.end();
    }
    if (queueTimer)
        queueTimer(true);
    return result;
}

AddNamesResult addText(const QString &text, const QStringList &tlds, NameSink &sink, const QueueTimerHook &queueTimer)
{
    const bool idn = idnEnabled();
    // Empty text returns a default result without touching the timer, the progress or the sink.
    if (text.isEmpty())
        return {};
    return runBatch(sink, queueTimer, [&](PercentProgress &progress, AddNamesResult &result) {
        const qsizetype length = text.size();
        qsizetype pos = 0;
        // Leading separators are skipped so every slice handed on is non-empty.
        while (pos < length && isTokenSeparator(text[pos]))
            ++pos;
        while (pos < length) {
            qsizetype end = pos;
            while (end < length && !isTokenSeparator(text[end]))
                ++end;
            handToken(QStringView(text).sliced(pos, end - pos), tlds, idn, sink, result);
            pos = end;
            while (pos < length && isTokenSeparator(text[pos]))
                ++pos;
            // Progress counts characters consumed, not tokens.
            progress.set(pos, length);
            if (progress.cancelled()) {
                // A cancel seen after the last token is not reported as a stop.
                result.cancelled = pos < length;
                break;
            }
        }
    });
}

AddNamesResult addList(const QStringList &names, const QStringList &tlds, NameSink &sink,
                       const QueueTimerHook &queueTimer)
{
    const bool idn = idnEnabled();
    if (names.isEmpty())
        return {};
    return runBatch(sink, queueTimer, [&](PercentProgress &progress, AddNamesResult &result) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            handToken(names.at(i), tlds, idn, sink, result);
            progress.set(i + 1, names.size());
            if (progress.cancelled()) {
                // As in addText: cancelled only when entries remain.
                result.cancelled = i + 1 < names.size();
                break;
            }
        }
    });
}

AddNamesResult importFile(const QString &path, NameSink &sink, const QueueTimerHook &queueTimer)
{
    // A file error ends the import before any batch opens; the empty TLD list makes dotless words
    // refusals.
    NamesFile file = ReadNamesFile(path);
    if (!file.error.isEmpty()) {
        AddNamesResult result;
        result.error = file.error;
        return result;
    }
    return addText(file.text, {}, sink, queueTimer);
}

// Text that holds a NUL, or mostly control characters, is some other kind of file.
bool looksLikeText(QStringView text)
{
    // A NUL refuses outright; C0 controls other than the usual whitespace, C1 controls and U+FFFD
    // are counted.
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return false;
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != u'\v') ||
            (u >= 0x7F && u <= 0x9F) || u == 0xFFFD)
            ++controls;
    }
    // More than a tenth fails: 1000 characters with 100 controls pass, with 101 fail. Empty text
    // passes.
    return controls * 10 <= text.size();
}

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // A trailing odd byte is dropped so the decoder only sees whole UTF-16 units.
    bytes.truncate(bytes.size() & ~qsizetype(1));
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// UTF-16 files, with or without their mark; everything else as the import rules say.
QString decodeNamesFile(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // The FE FF mark is taken off and the rest decoded as big-endian.
    if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
        return decodeUtf16(bytes.sliced(2), QStringConverter::Utf16BE);
    // FF FE is left to decodeImportedText, as is any input not recognised here.
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        return decodeImportedText(bytes);
    // The guess runs only for an even-sized input that holds a zero byte.
    if (bytes.contains('\0') && bytes.size() % 2 == 0) {
        // Names written as UTF-16 without a mark: every other byte is zero.
        qsizetype evenZeros = 0;
        qsizetype oddZeros = 0;
        for (qsizetype i = 0; i < bytes.size(); i += 2) {
            evenZeros += byte(i) == 0 ? 1 : 0;
            oddZeros += byte(i + 1) == 0 ? 1 : 0;
        }
        const qsizetype pairs = bytes.size() / 2;
        // Example: "a\0b\0" has 2 pairs, 2 odd zeros and no even ones, so 2 * 2 >= 2 and 0 < 2
        // choose UTF-16LE; the second test is the mirror for big-endian.
        if (oddZeros * 2 >= pairs && evenZeros * 10 < oddZeros)
            return decodeUtf16(bytes, QStringConverter::Utf16LE);
        if (evenZeros * 2 >= pairs && oddZeros * 10 < evenZeros)
            return decodeUtf16(bytes, QStringConverter::Utf16BE);
    }
    // Otherwise; a NUL surviving decoding is then refused by looksLikeText.
    return decodeImportedText(bytes);
}

} // namespace

// Each public form wraps its target in a sink on the stack and runs the shared helper.
AddNamesResult AddNamesFromText(const QString &text, const QStringList &tlds, CDomainManagerData &target,
                                const QueueTimerHook &queueTimer)
{
    ManagerSink sink(target);
    return addText(text, tlds, sink, queueTimer);
}

AddNamesResult AddNamesFromText(const QString &text, const QStringList &tlds, CDomainFinderData &target,
                                const QueueTimerHook &queueTimer)
{
    FinderSink sink(target);
    return addText(text, tlds, sink, queueTimer);
}

AddNamesResult AddNamesFromList(const QStringList &names, const QStringList &tlds, CDomainManagerData &target,
                                const QueueTimerHook &queueTimer)
{
    ManagerSink sink(target);
    return addList(names, tlds, sink, queueTimer);
}

AddNamesResult AddNamesFromList(const QStringList &names, const QStringList &tlds, CDomainFinderData &target,
                                const QueueTimerHook &queueTimer)
{
    FinderSink sink(target);
    return addList(names, tlds, sink, queueTimer);
}

AddNamesResult ImportNamesFile(const QString &path, CDomainManagerData &target, const QueueTimerHook &queueTimer)
{
    ManagerSink sink(target);
    return importFile(path, sink, queueTimer);
}

AddNamesResult ImportNamesFile(const QString &path, CDomainFinderData &target, const QueueTimerHook &queueTimer)
{
    FinderSink sink(target);
    return importFile(path, sink, queueTimer);
}

int AddDomainsText(const QString &text, const QStringList &tlds, CDomainManagerData &target,
                   const QueueTimerHook &queueTimer)
{
    // The count-only forms drop refused names, reductions and any error.
    return AddNamesFromText(text, tlds, target, queueTimer).added;
}

int AddDomainsText(const QString &text, const QStringList &tlds, CDomainFinderData &target,
                   const QueueTimerHook &queueTimer)
{
    return AddNamesFromText(text, tlds, target, queueTimer).added;
}

int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainManagerData &target,
                     const QueueTimerHook &queueTimer)
{
    return AddNamesFromList(names, tlds, target, queueTimer).added;
}

int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainFinderData &target,
                     const QueueTimerHook &queueTimer)
{
    return AddNamesFromList(names, tlds, target, queueTimer).added;
}

QString AddNamesSummary(const AddNamesResult &result)
{
    // A whole-input error replaces the summary.
    if (!result.error.isEmpty())
        return result.error;
    QString line = InputText::Summary.arg(result.added).arg(result.duplicates).arg(result.refused);
    // Exactly one reduction takes the singular suffix.
    if (result.reduced == 1)
        line += InputText::ReducedOne;
    else if (result.reduced > 1)
        line += InputText::ReducedMany.arg(result.reduced);
    if (result.cancelled)
        line += InputText::Stopped;
    return line;
}

QString RefusedNamesText(const AddNamesResult &result)
{
    // Shown names are cut to 80 characters, though up to 300 are kept.
    constexpr qsizetype kShownLength = 80;
    QStringList lines;
    lines.reserve(result.refusedNames.size() + result.reducedNames.size() + 2);
    for (const RefusedName &r : result.refusedNames)
        lines << PrintableText(r.name, kShownLength) + QStringLiteral(": ") + r.reason;
    // Names beyond kMaxRefusedKept are summed in one line.
    if (result.refused > result.refusedNames.size())
        lines << InputText::MoreRefused.arg(result.refused - result.refusedNames.size());
    for (const RefusedName &r : result.reducedNames)
        lines << PrintableText(r.name, kShownLength) + QStringLiteral(": ") + r.reason;
    if (result.reduced > result.reducedNames.size())
        lines << InputText::MoreReduced.arg(result.reduced - result.reducedNames.size());
    return lines.join(u'\n');
}

// Example: "--my_shop.com!-" becomes "myshop.com"; only hyphens are trimmed, so a leading dot
// stays.
QString SanitizeLabel(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.')
            out.append(c);
    }
    qsizetype from = 0;
    qsizetype to = out.size();
    while (from < to && out.at(from) == u'-')
        ++from;
    while (to > from && out.at(to - 1) == u'-')
        --to;
    return out.sliced(from, to - from);
}

int CrossWithTlds(const QStringList &checkedTlds, const QStringList &names, QStringList &out)
{
    QStringList crossed;
    for (const QString &name : names) {
        const QString label = SanitizeLabel(name);
        if (label.isEmpty())
            continue;
        // A dot at position 0 makes the name dropped; a later dot keeps it as is; no dot crosses
        // it with every checked TLD.
        const qsizetype dot = label.indexOf(u'.');
        if (dot > 0) {
            crossed.append(label);
        } else if (dot < 0) {
            for (const QString &tld : checkedTlds)
                crossed.append(label + u'.' + tld);
        }
    }
    // The stable sort keeps input order among names equal under A-Z folding, so the replace below
    // keeps the later one: "Shop.com" then "shop.com" leave "shop.com".
    std::stable_sort(crossed.begin(), crossed.end(),
                     [](const QString &a, const QString &b) { return compareFoldAZ(a, b) < 0; });
    out.clear();
    out.reserve(crossed.size());
    for (QString &name : crossed) {
        if (!out.isEmpty() && equalFoldAZ(out.last(), name))
            out.last() = std::move(name);
        else
            out.append(std::move(name));
    }
    return static_cast<int>(out.size());
}

void ReportAddNames(const AddNamesResult &result)
{
    // With no prompt available nothing is shown.
    if (Prompt *p = prompt())
        p->messageWithDetails(AddNamesSummary(result), RefusedNamesText(result));
}

NamesFile ReadNamesFile(const QString &path)
{
    NamesFile out;
    QFile file(path);
    // A named pipe would hold the open until something writes to it.
    if (!NotRegularFileReason(path).isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxImportBytes) {
        out.error = InputText::CannotRead.arg(PrintableText(path));
        return out;
    }
    // One byte past the limit is asked for, so a file that grew after the size check is still
    // caught.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (bytes.size() > kMaxImportBytes || file.error() != QFileDevice::NoError) {
        out.error = InputText::CannotRead.arg(PrintableText(path));
        return out;
    }
    QString text = decodeNamesFile(bytes);
    // Decoding comes first, so a UTF-16 file's zero bytes are not taken for NULs.
    if (!looksLikeText(text)) {
        out.error = InputText::NotText.arg(PrintableText(path));
        return out;
    }
    out.text = std::move(text);
    return out;
}

QString ReadTextFile(const QString &path, bool *ok)
{
    NamesFile file = ReadNamesFile(path);
    // ok may be null; the text is empty on any error.
    if (ok)
        *ok = file.error.isEmpty();
    return std::move(file.text);
}

QList<TldCheck> TldCheckStates()
{
    QStringList tlds;
    LoadTldCheckList(tlds);
    QList<TldCheck> states;
    states.reserve(tlds.size());
    for (const QString &tld : tlds)
        states.append({tld, profileInt(InputProfile::Tlds, tld, 0) != 0});
    return states;
}

QStringList OfferedTlds(const QStringList &checkList)
{
    QSet<QString> listed;
    listed.reserve(checkList.size());
    // Check-list entries are lowered before comparison with the table's entries.
    for (const QString &tld : checkList)
        listed.insert(tld.toLower());
    const std::shared_ptr<const TldTable> table = CurrentTldTable();
    QStringList tlds = checkList;
    tlds.reserve(checkList.size() + table->size());
    for (const TldEntry &e : table->entries()) {
        if (!listed.contains(e.tld))
            tlds.append(e.tld);
    }
    return tlds;
}

QList<TldCheck> AllTldCheckStates()
{
    QStringList listed;
    LoadTldCheckList(listed);
    QStringList tlds = OfferedTlds(listed);
    // A ticked TLD that is neither on the check list nor in the table (a second-level one a set
    // ticked, such as gov.uk) stays offered while it is ticked.
    QSet<QString> offered;
    offered.reserve(tlds.size());
    for (const QString &tld : std::as_const(tlds))
        offered.insert(tld.toLower());
    QStringList extra;
    // Any ticked profile key not already offered is appended, so it stays visible while ticked.
    for (const QString &name : profile().valueNames(InputProfile::Tlds)) {
        if (!offered.contains(name.toLower()) && profileInt(InputProfile::Tlds, name, 0) != 0)
            extra.append(name);
    }
    // Extras are sorted case-insensitively after the offered list.
    std::sort(extra.begin(), extra.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    tlds += extra;
    QList<TldCheck> states;
    states.reserve(tlds.size());
    for (const QString &tld : tlds)
        states.append({tld, profileInt(InputProfile::Tlds, tld, 0) != 0});
    return states;
}

void SaveTldChecks(const QList<TldCheck> &states)
{
    QStringList listed;
    LoadTldCheckList(listed);
    QSet<QString> onList;
    for (const QString &tld : std::as_const(listed))
        onList.insert(tld.toLower());
    // All writes of this save are grouped under one batch held until the function returns.
    SettingsTree::Batch batch(profile());
    for (const TldCheck &s : states) {
        // Example: a table TLD never ticked writes nothing; ticked once then unticked, its stored
        // 1 is overwritten with 0.
        if (s.checked || onList.contains(s.tld.toLower()) || profile().hasValue(InputProfile::Tlds, s.tld))
            writeProfileInt(InputProfile::Tlds, s.tld, s.checked ? 1 : 0);
    }
}

QStringList GetCheckedTlds(const QList<TldCheck> &states)
{
    // The marks are saved first, even when the caller uses only the returned list.
    SaveTldChecks(states);
    QStringList checked;
    for (const TldCheck &s : states) {
        if (s.checked)
            checked.append(s.tld);
    }
    return checked;
}

QStringList CheckedTlds()
{
    QStringList checked;
    for (const TldCheck &s : AllTldCheckStates()) {
        if (s.checked)
            checked.append(s.tld);
    }
    return checked;
}

QString CheckAddDomainsInput(const QString &text, const QStringList &checkedTlds)
{
    // Any dot anywhere lets the text pass, as does empty text; only a dotless text with no checked
    // TLD is stopped.
    if (checkedTlds.isEmpty() && !text.isEmpty() && !text.contains(u'.'))
        return kSelectTldsMessage;
    return {};
}

} // namespace quintor
