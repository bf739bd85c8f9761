/*
 * Implements the keyword toolkit's operations as free functions over a QStringList, along with
 * each list's undo history and the archive format of a project's lists. Most editing commands use
 * one of two helpers. changeEach edits entries in place and counts the changed ones, and keepIf
 * rebuilds the list from the entries to keep. Both ask a Ticker whether to go on and stop early on
 * a cancel, leaving the entries not yet reached as they were. Multiplying commands work out the
 * final size first and return -1, with the list untouched, when it would pass kMaxKeywordEntries.
 */
#include "data/keyword_lists.h"

#include "data/archive.h"
#include "data/generic_data.h"
#include "platform/file_set.h"
#include "platform/prompt.h"

#include <QStringEncoder>

#include <algorithm>
#include <bitset>
#include <memory>

namespace quintor {

namespace {

// Load reads this string before anything else and rejects the file when it differs.
const QString kListsSignature = QStringLiteral("Quintor Keyword Lists");
// Load accepts this format and older ones and refuses any higher number.
constexpr quint32 kListsVersion = 1;
// Character-wise rules look only this far into an entry, as the word count does.
constexpr qsizetype kScanLimit = 256;
// Each word that AppendWords adds is cut to this many characters.
constexpr qsizetype kMaxAppendWord = 120;
// Entries with more words than this are not recombined; eight words would already give 40320
// orderings.
constexpr int kMaxRecombineWords = 7;

// Calls the progress function about a hundred times over a run, and says when to stop.
class Ticker
{
public:
    // The step is one hundredth of the total, but at least 1. For 250 entries it is 2, so progress
    // is reported at indices 0, 2, 4 and so on, and for 50 entries at every index.
    Ticker(const KeywordProgress &progress, qsizetype total)
        : m_progress(progress), m_total(total), m_step(std::max<qsizetype>(1, total / 100))
    {
    }
    // Only indices that are multiples of the step reach the progress function. An empty function
    // never stops the run, and m_progress is a reference, so the function must outlive the Ticker.
    bool carryOn(qsizetype done)
    {
        if (!m_progress || done % m_step != 0)
            return true;
        return m_progress(done, m_total);
    }

private:
    const KeywordProgress &m_progress;
    qsizetype m_total;
    qsizetype m_step;
};

// Runs change over every entry; change edits its argument and returns whether it did. The
// entry is handed over as a copy only when needed, so unchanged entries keep sharing.
template <typename Change> qsizetype changeEach(QStringList &list, const KeywordProgress &progress, Change change)
{
    Ticker ticker(progress, list.size());
    qsizetype changed = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!ticker.carryOn(i))
            break;
        if (change(list[i]))
            ++changed;
    }
    return changed;
}

// Keeps the entries for which keep is true, in order; the number removed.
template <typename Keep> qsizetype keepIf(QStringList &list, const KeywordProgress &progress, Keep keep)
{
    Ticker ticker(progress, list.size());
    QStringList kept;
    kept.reserve(list.size());
    qsizetype i = 0;
    for (; i < list.size(); ++i) {
        if (!ticker.carryOn(i))
            break;
        if (keep(list.at(i)))
            kept.append(list.at(i));
    }
    // A cancel leaves the entries not yet looked at as they are.
    for (; i < list.size(); ++i)
        kept.append(list.at(i));
    const qsizetype removed = list.size() - kept.size();
    // When nothing was removed the original list object is left untouched rather than replaced by
    // an equal copy.
    if (removed > 0)
        list = std::move(kept);
    return removed;
}

// A membership test over all 65536 UTF-16 code units, one bit each; each half of a surrogate pair
// is tested separately.
class CharSet
{
public:
    explicit CharSet(QStringView chars)
    {
        for (QChar c : chars)
            m_bits.set(c.unicode());
    }
    bool has(QChar c) const { return m_bits.test(c.unicode()); }

private:
    std::bitset<65536> m_bits;
};

// Strips leading and then trailing units that are in set; when every unit is in set, b meets e and
// the result is empty. For example, a quoted "[foo]" trimmed with broadTrimSet gives foo.
QStringView trimmedOf(QStringView s, const CharSet &set)
{
    qsizetype b = 0, e = s.size();
    while (b < e && set.has(s[b]))
        ++b;
    while (e > b && set.has(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

const CharSet &wrapTrimSet()
{
    // Whitespace and quote-like characters are stripped before new delimiters are added, so
    // wrapping does not nest them: Exact applied to "foo" in double quotes gives [foo].
    static const CharSet set(u"\r\n\t \"[];'`");
    return set;
}

const CharSet &broadTrimSet()
{
    // Unwrapping in modify mode strips only quotes and square brackets, keeping any surrounding
    // spaces.
    static const CharSet set(u"\"[]");
    return set;
}

const CharSet &broadCopyTrimSet()
{
    // In multiply mode the unwrapped copy also loses CR, tab, space, semicolon, apostrophe and
    // backtick at its ends, but not LF.
    static const CharSet set(u"[]\"\r\t ;'`");
    return set;
}

// Phrase and Exact trim first and then add their delimiters, so "  [red shoes] " becomes "red
// shoes" in double quotes. Broad returns the entry with quotes and brackets stripped from both
// ends.
QString wrapped(QStringView entry, KeywordWrap wrap)
{
    switch (wrap) {
    case KeywordWrap::Phrase:
        return QLatin1Char('"') + trimmedOf(entry, wrapTrimSet()) + QLatin1Char('"');
    case KeywordWrap::Exact:
        return QLatin1Char('[') + trimmedOf(entry, wrapTrimSet()) + QLatin1Char(']');
    case KeywordWrap::Broad:
        break;
    }
    return trimmedOf(entry, broadTrimSet()).toString();
}

// std::unique removes only adjacent entries that compare equal, which is why the case-folded sort
// comes first. The first entry of each equal run survives.
void sortUnique(QStringList &list)
{
    SortKeywords(list, KeywordSort::Alphabetical, false);
    list.erase(
        std::unique(list.begin(), list.end(), [](const QString &a, const QString &b) { return equalFoldAZ(a, b); }),
        list.end());
}

// found is the index of the first occurrence, and difference is the entry length minus the word
// length, which is the index an ending match would have. For "blue shoes" and "shoes", found and
// difference are both 5, so End and StartOrEnd match but Middle does not.
bool matchesAt(qsizetype found, qsizetype difference, KeywordPosition position)
{
    if (found < 0)
        return false;
    switch (position) {
    case KeywordPosition::Start:
        return found == 0;
    case KeywordPosition::End:
        return found == difference;
    case KeywordPosition::Middle:
        return found > 0 && found < difference;
    case KeywordPosition::Anywhere:
        return true;
    case KeywordPosition::StartOrEnd:
        return found == 0 || found == difference;
    }
    return false;
}

// The number is compared as given: LessThan with 2 accepts counts 0 and 1.
bool countMatches(int count, WordCountCompare compare, int number)
{
    switch (compare) {
    case WordCountCompare::LessThan:
        return count < number;
    case WordCountCompare::EqualTo:
        return count == number;
    case WordCountCompare::MoreThan:
        return count > number;
    }
    return false;
}

// Collapses runs of neighbouring units for which same(prev, c) holds, within the scan limit.
template <typename Same> bool collapseRuns(QString &entry, Same same)
{
    // Only the first kScanLimit units are examined, and anything past them is copied unchanged.
    // The first loop looks for the first neighbouring pair that same accepts; when there is none,
    // the entry is not rebuilt and false is returned.
    const qsizetype limit = std::min(entry.size(), kScanLimit);
    qsizetype i = 1;
    while (i < limit && !same(entry.at(i - 1), entry.at(i)))
        ++i;
    if (i >= limit)
        return false;
    // Each unit that same pairs with its original predecessor is dropped: with plain equality
    // "aabbbc" becomes "abc".
    QString out;
    out.reserve(entry.size());
    out.append(QStringView(entry).first(i));
    for (; i < limit; ++i) {
        if (!same(entry.at(i - 1), entry.at(i)))
            out.append(entry.at(i));
    }
    out.append(QStringView(entry).sliced(limit));
    entry = std::move(out);
    return true;
}

// Appends every ordering of rest after prefix, joined with single spaces. Each word is taken out
// in turn, the function recurses, and the word is put back at the same index, so rest is unchanged
// on return. For {a, b, c} it appends six entries, beginning "a b c" and "a c b"; repeated words
// give repeated orderings.
void permute(QStringList &out, QStringList &rest, QString prefix)
{
    if (rest.isEmpty()) {
        out.append(prefix);
        return;
    }
    for (qsizetype i = 0; i < rest.size(); ++i) {
        QString word = rest.takeAt(i);
        permute(out, rest, prefix.isEmpty() ? word : prefix + QLatin1Char(' ') + word);
        rest.insert(i, word);
    }
}

// Splits the trimmed entry at space, period, colon and semicolon and drops empty pieces, so "red.
// shoes;;sale" gives red, shoes and sale. The separators are lost, and recombined entries are
// rejoined with spaces only.
QStringList recombineWords(QStringView entry)
{
    QStringList words;
    qsizetype start = 0;
    const QStringView t = entry.trimmed();
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == u' ' || t[i] == u'.' || t[i] == u':' || t[i] == u';') {
            if (i > start)
                words.append(t.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    return words;
}

// Returns n! for n of 2 or more and 1 otherwise; callers pass only 1..7, so the largest result is
// 5040.
qsizetype factorial(qsizetype n)
{
    qsizetype f = 1;
    for (qsizetype k = 2; k <= n; ++k)
        f *= k;
    return f;
}

} // namespace

// Index 2 gives "My Keyword List-C"; any index outside the list count gives an empty string.
QString KeywordListName(int index)
{
    if (index < 0 || index >= kKeywordListCount)
        return {};
    return QStringLiteral("My Keyword List-") + QChar(u'A' + index);
}

// Accepts the full name in any case or a single letter in either case: "c" and "MY KEYWORD LIST-C"
// both give 2.
int KeywordListIndex(const QString &nameOrLetter)
{
    for (int i = 0; i < kKeywordListCount; ++i) {
        if (nameOrLetter.compare(KeywordListName(i), Qt::CaseInsensitive) == 0 ||
            (nameOrLetter.size() == 1 && nameOrLetter.at(0).toUpper() == QChar(u'A' + i)))
            return i;
    }
    return -1;
}

// Comparing with the front state keeps a command that changed nothing from using up an undo step.
// The deque is trimmed from the back, so the oldest states go first; with a depth of 16 at most 15
// undos remain. Recording clears redo because the redone states would no longer follow the current
// one.
bool CUndoStringArray::RecordState()
{
    if (!m_states.empty() && m_states.front() == m_entries)
        return false;
    m_states.push_front(m_entries);
    while (static_cast<int>(m_states.size()) > kKeywordUndoDepth)
        m_states.pop_back();
    m_redo.clear();
    return true;
}

// After this there is only one state, so CanUndo stays false until the next RecordState.
void CUndoStringArray::Reset(QStringList entries)
{
    m_entries = std::move(entries);
    m_states.clear();
    m_states.push_front(m_entries);
    m_redo.clear();
}

// The current state moves to the redo stack and the state beneath it becomes the entries; CanUndo
// guarantees that such a state exists.
bool CUndoStringArray::Undo()
{
    if (!CanUndo())
        return false;
    m_redo.push_back(std::move(m_states.front()));
    m_states.pop_front();
    m_entries = m_states.front();
    return true;
}

// Mirrors Undo: the most recently undone state returns to the front, and the entries become a copy
// of it.
bool CUndoStringArray::Redo()
{
    if (!CanRedo())
        return false;
    m_states.push_front(std::move(m_redo.back()));
    m_redo.pop_back();
    m_entries = m_states.front();
    return true;
}

bool CKeywordLists::isEmpty() const
{
    return std::all_of(m_lists.begin(), m_lists.end(), [](const CUndoStringArray &l) { return l.size() == 0; });
}

// Each list ends with one empty state and no history.
void CKeywordLists::Clear()
{
    for (CUndoStringArray &l : m_lists)
        l.Reset({});
}

// Lists are written with their full names, and Load matches them by name rather than by position.
void CKeywordLists::Store(ArchiveWriter &w) const
{
    w.writeString(kListsSignature);
    w.writeDword(kListsVersion);
    w.writeDword(kKeywordListCount);
    for (int i = 0; i < kKeywordListCount; ++i) {
        w.writeString(KeywordListName(i));
        w.writeStringList(list(i).entries());
    }
}

// Clearing first means any list the file does not supply ends empty. The record count comes from
// the file. A record whose name is unknown or only a single letter is skipped, but its entries are
// still read, so the records after it stay in step.
bool CKeywordLists::Load(ArchiveReader &r, QString *error)
{
    Clear();
    const auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString signature;
    quint32 version = 0, count = 0;
    if (!r.readString(signature) || signature != kListsSignature)
        return failed(r.failed() ? r.errorString() : QStringLiteral("not a keyword list file"));
    if (!r.readDword(version) || !r.readDword(count))
        return failed(r.errorString());
    // Checked after the count is read but before any list is touched, so a refused file leaves all
    // lists empty.
    if (version > kListsVersion)
        return failed(QStringLiteral("written by a newer version of the program (format %1)").arg(version));
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QStringList entries;
        if (!r.readString(name))
            return failed(r.errorString());
        // The entries are read before the name is checked so that a skipped record is still
        // consumed.
        const bool whole = r.readStringList(entries);
        const int index = KeywordListIndex(name);
        // A list cut short keeps the entries that were read.
        if (index >= 0 && name.size() > 1)
            list(index).Reset(std::move(entries));
        if (!whole)
            return failed(QStringLiteral("%1: %2").arg(name, r.errorString()));
    }
    return true;
}

QString KeywordText::duplicatesRemoved(qsizetype count)
{
    return QStringLiteral("%1 duplicate entries removed.").arg(count);
}

QString KeywordText::tooManyEntries()
{
    return QStringLiteral("The list would hold more than %1 entries, more than a keyword list can hold. Nothing was "
                          "changed.")
        .arg(kMaxKeywordEntries);
}

// For 100 entries or fewer no display is made and the command runs without progress. The display
// shows a percentage, so 5000 of 20000 shows 25. The returned function holds the shared_ptr, which
// keeps the display alive as long as any copy of the function exists.
KeywordProgress KeywordProgressDisplay(const QString &title, qsizetype total)
{
    if (total <= 100)
        return {};
    std::shared_ptr<Progress> display = beginProgress(title);
    display->setRange(0, 100);
    return [display](qsizetype done, qsizetype all) {
        display->setPosition(all > 0 ? static_cast<int>(done * 100 / all) : 0);
        return !display->cancelled();
    };
}

// Each CR, LF or (with atTabs) tab ends a piece, and the empty piece between CR and LF is dropped,
// so "a\r\nb\n" gives a and b. The pieces are not trimmed.
QStringList SplitKeywordText(QStringView text, bool atTabs)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\r' || text[i] == u'\n' || (atTabs && text[i] == u'\t')) {
            if (i > start)
                out.append(text.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    return out;
}

// Counts one word plus one for each space followed by a non-space, within the first kScanLimit
// units of the trimmed entry. "red  shoes sale" gives 3. Only spaces separate words; a tab inside
// an entry does not.
int KeywordWordCount(QStringView entry)
{
    const QStringView t = entry.trimmed();
    if (t.isEmpty())
        return 0;
    const qsizetype n = std::min(t.size(), kScanLimit);
    int count = 1;
    for (qsizetype k = 1; k + 1 < n; ++k) {
        if (t[k] == u' ' && t[k + 1] != u' ')
            ++count;
    }
    return count;
}

// Appends the entries as given, with no trimming, no duplicate check and no size check.
qsizetype AddKeywords(QStringList &list, const QStringList &entries)
{
    list.append(entries);
    return entries.size();
}

// Rows out of range are ignored, and a row listed twice is dropped once. keepIf is given no
// progress function and visits each index once in order, so i tracks the entry being judged.
qsizetype DeleteKeywordRows(QStringList &list, const KeywordRows &rows)
{
    std::vector<bool> drop(static_cast<size_t>(list.size()), false);
    for (int row : rows) {
        if (row >= 0 && row < list.size())
            drop[static_cast<size_t>(row)] = true;
    }
    qsizetype i = 0;
    return keepIf(list, {}, [&](const QString &) { return !drop[static_cast<size_t>(i++)]; });
}

// Each entry is trimmed of tab, CR, LF and space at both ends, and runs of spaces are halved
// repeatedly until single, so "  a    b " becomes "a b". The result is the drop in size caused by
// sortUnique. If the trimming is cancelled, the sort and de-duplication still run over the whole
// list.
qsizetype RemoveDuplicateKeywords(QStringList &list, const KeywordProgress &progress)
{
    static const CharSet ends(u"\t\r\n ");
    changeEach(list, progress, [](QString &entry) {
        const QStringView t = trimmedOf(entry, ends);
        const bool doubled = t.contains(u"  ");
        if (t.size() == entry.size() && !doubled)
            return false;
        QString out = t.toString();
        while (doubled && out.contains(QStringLiteral("  ")))
            out.replace(QStringLiteral("  "), QStringLiteral(" "));
        entry = std::move(out);
        return true;
    });
    const qsizetype before = list.size();
    sortUnique(list);
    return before - list.size();
}

// Deletes the entries whose count satisfies the comparison: LessThan with 3 deletes one- and
// two-word entries and empty ones, which count 0.
qsizetype DeleteByWordCount(QStringList &list, WordCountCompare compare, int number, const KeywordProgress &progress)
{
    return keepIf(list, progress,
                  [&](const QString &entry) { return !countMatches(KeywordWordCount(entry), compare, number); });
}

// Matching is case-sensitive and empty words are ignored; an entry goes when any word matches at
// position.
qsizetype DeleteContaining(QStringList &list, const QStringList &words, KeywordPosition position,
                           const KeywordProgress &progress)
{
    return keepIf(list, progress, [&](const QString &entry) {
        for (const QString &word : words) {
            if (!word.isEmpty() && matchesAt(entry.indexOf(word), entry.size() - word.size(), position))
                return false;
        }
        return true;
    });
}

// lead is the number of leading units in the set, and tail is the end of the entry without its
// trailing run. Middle keeps both runs: with set "-", "-a-b-" has lead 1 and tail 4 and becomes
// "-ab-".
qsizetype RemoveCharacters(QStringList &list, QStringView set, KeywordPosition position,
                           const KeywordProgress &progress)
{
    const CharSet chars(set.first(std::min(set.size(), kMaxCleanupChars)));
    return changeEach(list, progress, [&](QString &entry) {
        const QStringView e(entry);
        const qsizetype size = e.size();
        qsizetype lead = 0, tail = size;
        while (lead < size && chars.has(e[lead]))
            ++lead;
        while (tail > 0 && chars.has(e[tail - 1]))
            --tail;
        switch (position) {
        case KeywordPosition::Start:
            if (lead == 0)
                return false;
            entry.remove(0, lead);
            return true;
        case KeywordPosition::End:
            if (tail == size)
                return false;
            entry.truncate(tail);
            return true;
        case KeywordPosition::StartOrEnd:
            if (lead == 0 && tail == size)
                return false;
            // When every unit is in the set, lead equals size and tail is 0, so the entry becomes
            // empty instead of being sliced with a negative length.
            entry = lead == size ? QString() : e.sliced(lead, tail - lead).toString();
            return true;
        case KeywordPosition::Middle:
        case KeywordPosition::Anywhere: {
            // In the middle: the runs at both ends stay; an entry made only of set characters
            // has no middle.
            const bool middle = position == KeywordPosition::Middle;
            if (middle && lead == size)
                return false;
            const qsizetype from = middle ? lead : 0;
            const qsizetype to = middle ? tail : size;
            QString out;
            out.reserve(size);
            out.append(e.first(from));
            for (qsizetype i = from; i < to; ++i) {
                if (!chars.has(e[i]))
                    out.append(e[i]);
            }
            out.append(e.sliced(to));
            // Removal only shortens the entry, so an unchanged size means nothing was removed.
            if (out.size() == size)
                return false;
            entry = std::move(out);
            return true;
        }
        }
        return false;
    });
}

// Substrings are applied in the given order to the running result, case-sensitively. At Start a
// substring is removed repeatedly, so "ab" turns "ababx" into "x". Anywhere removes every
// occurrence of each substring.
qsizetype RemoveSubstrings(QStringList &list, const QStringList &substrings, KeywordPosition position,
                           const KeywordProgress &progress)
{
    return changeEach(list, progress, [&](QString &entry) {
        bool changed = false;
        QString e = entry;
        for (const QString &s : substrings) {
            if (s.isEmpty())
                continue;
            if (position == KeywordPosition::Start || position == KeywordPosition::StartOrEnd) {
                while (e.startsWith(s)) {
                    e.remove(0, s.size());
                    changed = true;
                }
            }
            if (position == KeywordPosition::End || position == KeywordPosition::StartOrEnd) {
                qsizetype f;
                while ((f = e.indexOf(s)) >= 0 && f == e.size() - s.size()) {
                    e.truncate(f);
                    changed = true;
                }
            }
            if (position == KeywordPosition::Middle) {
                qsizetype f;
                while ((f = e.indexOf(s)) > 0 && f != e.size() - s.size()) {
                    e.remove(f, s.size());
                    changed = true;
                }
            }
            if (position == KeywordPosition::Anywhere && e.contains(s)) {
                e.remove(s);
                changed = true;
            }
        }
        if (changed)
            entry = std::move(e);
        return changed;
    });
}

// Any two equal neighbouring units collapse, including letters and digits; comparison is
// case-sensitive, so "Aa" stays.
qsizetype RemoveRepeatedCharacters(QStringList &list, const KeywordProgress &progress)
{
    return changeEach(list, progress,
                      [](QString &entry) { return collapseRuns(entry, [](QChar a, QChar b) { return a == b; }); });
}

qsizetype RemoveRepeatedSpaces(QStringList &list, const KeywordProgress &progress)
{
    return changeEach(list, progress, [](QString &entry) {
        return collapseRuns(entry, [](QChar a, QChar b) { return a == u' ' && b == u' '; });
    });
}

// Returns the ascending indices of the entries whose word count satisfies the comparison; the list
// is not changed.
KeywordRows SelectByWordCount(const QStringList &list, WordCountCompare compare, int number)
{
    KeywordRows rows;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (countMatches(KeywordWordCount(list.at(i)), compare, number))
            rows.append(static_cast<int>(i));
    }
    return rows;
}

// Words and entries are lower-cased, so selection ignores case, unlike DeleteContaining. The break
// adds each row at most once.
KeywordRows SelectContaining(const QStringList &list, const QStringList &words, KeywordPosition position)
{
    QStringList lowered;
    for (const QString &w : words) {
        if (!w.isEmpty())
            lowered.append(w.toLower());
    }
    KeywordRows rows;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString entry = list.at(i).toLower();
        for (const QString &word : std::as_const(lowered)) {
            if (matchesAt(entry.indexOf(word), entry.size() - word.size(), position)) {
                rows.append(static_cast<int>(i));
                break;
            }
        }
    }
    return rows;
}

// Rows outside 0..size-1 are ignored, and the result is ascending: inverting {0, 2} for size 4
// gives {1, 3}.
KeywordRows InvertSelection(const KeywordRows &rows, qsizetype size)
{
    std::vector<bool> selected(static_cast<size_t>(size), false);
    for (int row : rows) {
        if (row >= 0 && row < size)
            selected[static_cast<size_t>(row)] = true;
    }
    KeywordRows out;
    for (qsizetype i = 0; i < size; ++i) {
        if (!selected[static_cast<size_t>(i)])
            out.append(static_cast<int>(i));
    }
    return out;
}

qsizetype ChangeKeywordCase(QStringList &list, KeywordCase kase, const KeywordProgress &progress)
{
    return changeEach(list, progress, [kase](QString &entry) {
        QString out;
        switch (kase) {
        case KeywordCase::Lower:
            out = entry.toLower();
            break;
        case KeywordCase::Upper:
            out = entry.toUpper();
            break;
        // Upper-cases the first unit and each unit after a space, and lower-cases the rest, within
        // kScanLimit: "rED shoes" becomes "Red Shoes". Units beyond the limit keep their case.
        case KeywordCase::FirstLetters: {
            out = entry;
            const qsizetype limit = std::min(out.size(), kScanLimit);
            for (qsizetype i = 0; i < limit; ++i) {
                const QChar c = out.at(i);
                const bool first = i == 0 || out.at(i - 1) == u' ';
                const QChar want = first ? c.toUpper() : c.toLower();
                if (want != c)
                    out[i] = want;
            }
            break;
        }
        }
        if (out == entry)
            return false;
        entry = std::move(out);
        return true;
    });
}

// Every non-overlapping occurrence is replaced, case-sensitively; the count is of entries changed,
// not of occurrences.
qsizetype FindAndReplace(QStringList &list, const QString &find, const QString &replacement,
                         const KeywordProgress &progress)
{
    if (find.isEmpty() || replacement.isEmpty())
        return 0;
    return changeEach(list, progress, [&](QString &entry) {
        if (!QStringView(entry).contains(find))
            return false;
        entry.replace(find, replacement);
        return true;
    });
}

// Matching entries are counted first so that the size check comes before any change. Copies are
// appended after the originals, and the loop stops at the original size n, so copies are never
// searched again. With find "shoe" and replacement "boot", "red shoe" keeps its place and "red
// boot" is added. A cancel keeps the copies already made.
qsizetype ReplaceMultiply(QStringList &list, const QString &find, const QString &replacement,
                          const KeywordProgress &progress)
{
    if (find.isEmpty() || replacement.isEmpty())
        return 0;
    qsizetype matching = 0;
    for (const QString &entry : std::as_const(list))
        matching += entry.contains(find) ? 1 : 0;
    if (list.size() + matching > kMaxKeywordEntries)
        return -1;
    const qsizetype n = list.size();
    Ticker ticker(progress, n);
    list.reserve(n + matching);
    for (qsizetype i = 0; i < n; ++i) {
        if (!ticker.carryOn(i))
            break;
        if (list.at(i).contains(find))
            list.append(QString(list.at(i)).replace(find, replacement));
    }
    return list.size() - n;
}

void SortKeywords(QStringList &list, KeywordSort by, bool descending)
{
    // Sorts a permutation of indices by keys computed once per entry, then rebuilds the list in
    // that order.
    const size_t n = static_cast<size_t>(list.size());
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    switch (by) {
    case KeywordSort::Alphabetical: {
        // The views point into list, which stays unchanged until the sorted copy replaces it.
        std::vector<QStringView> texts(list.cbegin(), list.cend());
        SortByFoldedText(order, texts, descending);
        break;
    }
    case KeywordSort::Length: {
        std::vector<qsizetype> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = list.at(static_cast<qsizetype>(i)).size();
        SortByKey(order, keys, descending);
        break;
    }
    case KeywordSort::WordCount: {
        std::vector<int> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = KeywordWordCount(list.at(static_cast<qsizetype>(i)));
        SortByKey(order, keys, descending);
        break;
    }
    }
    QStringList sorted;
    sorted.reserve(list.size());
    for (int i : order)
        sorted.append(list.at(i));
    list = std::move(sorted);
}

qsizetype WrapKeywords(QStringList &list, KeywordWrap wrap, bool multiply, const KeywordProgress &progress)
{
    if (!multiply)
        return changeEach(list, progress, [wrap](QString &entry) {
            QString out = wrapped(entry, wrap);
            if (out == entry)
                return false;
            entry = std::move(out);
            return true;
        });
    // Doubling the list must fit, because each entry gains one copy before duplicates are dropped.
    // The result is the net change after sortUnique, so duplicates already present can make it
    // smaller than the number of copies.
    if (list.size() * 2 > kMaxKeywordEntries)
        return -1;
    const qsizetype n = list.size();
    Ticker ticker(progress, n);
    list.reserve(2 * n);
    for (qsizetype i = 0; i < n; ++i) {
        if (!ticker.carryOn(i))
            break;
        const QString &entry = list.at(i);
        // Broad copies use broadCopyTrimSet, which strips some whitespace and punctuation as well
        // as brackets and quotes.
        list.append(wrap == KeywordWrap::Broad ? trimmedOf(entry, broadCopyTrimSet()).toString()
                                               : wrapped(entry, wrap));
    }
    sortUnique(list);
    return list.size() - n;
}

// Only Start and End add anything. Each entry is trimmed and cut to kScanLimit, and each word is
// joined to it with no separator, so the word "red " at Start turns "shoes" into "red shoes". The
// size check counts n × words new entries, plus the n originals in multiply mode.
qsizetype AppendWords(QStringList &list, const QStringList &words, KeywordPosition position, bool multiply,
                      const KeywordProgress &progress)
{
    if (position != KeywordPosition::Start && position != KeywordPosition::End)
        return 0;
    QStringList cut;
    for (const QString &w : words) {
        if (!w.isEmpty())
            cut.append(w.left(kMaxAppendWord));
    }
    const qsizetype n = list.size();
    if (cut.isEmpty() || n == 0)
        return 0;
    if ((multiply ? n : 0) + n * cut.size() > kMaxKeywordEntries)
        return -1;
    Ticker ticker(progress, n);
    QStringList made;
    made.reserve(n * cut.size());
    // Entries are processed from last to first, so made holds the last entry's combinations first,
    // and index i marks where a cancel stopped.
    qsizetype i = n - 1;
    for (; i >= 0; --i) {
        if (!ticker.carryOn(n - 1 - i))
            break;
        QStringView entry = QStringView(list.at(i)).trimmed();
        entry = entry.first(std::min(entry.size(), kScanLimit));
        for (const QString &w : std::as_const(cut))
            made.append(position == KeywordPosition::Start ? QString(w + entry) : QString(entry + w));
    }
    // In modify mode the entries not reached (a cancel) stay; the ones reached are replaced.
    if (!multiply)
        list.resize(i + 1);
    list.append(made);
    return made.size();
}

// Each entry of w words, where w is 1..7, is replaced by its w! orderings, which adds w!-1
// entries; "a b c" becomes six entries. Entries with no words or more than seven are kept as they
// are. Replaced entries are removed from their places and all orderings are appended at the end,
// the last entry's first.
qsizetype RecombineKeywords(QStringList &list, const KeywordProgress &progress)
{
    const qsizetype n = list.size();
    std::vector<QStringList> words(static_cast<size_t>(n));
    qsizetype total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        QStringList w = recombineWords(list.at(i));
        if (!w.isEmpty() && w.size() <= kMaxRecombineWords)
            total += factorial(w.size()) - 1;
        words[static_cast<size_t>(i)] = std::move(w);
    }
    if (n + total > kMaxKeywordEntries)
        return -1;
    Ticker ticker(progress, n);
    QStringList made;
    std::vector<bool> replaced(static_cast<size_t>(n), false);
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (!ticker.carryOn(n - 1 - i))
            break;
        QStringList &w = words[static_cast<size_t>(i)];
        if (w.isEmpty() || w.size() > kMaxRecombineWords)
            continue;
        // permute takes words out and puts them back, so it needs w by non-const reference; w ends
        // as it began.
        permute(made, w, QString());
        replaced[static_cast<size_t>(i)] = true;
    }
    qsizetype k = 0;
    // keepIf visits each index once in order with no progress function, so k tracks the entry
    // being judged; a cancel above leaves unreached entries unmarked, so they stay.
    keepIf(list, {}, [&](const QString &) { return !replaced[static_cast<size_t>(k++)]; });
    list.append(made);
    return made.size();
}

// Rows outside the list are skipped without adding a separator, and the rest are joined in the
// order given.
QString JoinKeywords(const QStringList &list, const KeywordRows *rows, QStringView separator)
{
    if (!rows)
        return list.join(separator);
    QString out;
    bool first = true;
    for (int row : *rows) {
        if (row < 0 || row >= list.size())
            continue;
        if (!first)
            out.append(separator);
        out.append(list.at(row));
        first = false;
    }
    return out;
}

bool WriteKeywordFile(const QString &path, const QString &text, QString *error)
{
    // WriteBom puts the UTF-16LE byte order mark before the text; line endings are whatever text
    // already contains.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(text);
    return WriteFileAtomically(path, bytes, error);
}

} // namespace quintor
