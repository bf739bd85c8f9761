#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <functional>

namespace quintor {

// The three name generators: keyword combinations, character templates and misspellings.
// Each one streams: the names go out one at a time (or in blocks of text, one name per line)
// as they are made, so that a template of 36^6 words or a billion triples never sits in
// memory. A generator polls its abort flag between small steps and stops at once when it is
// set; what went out before stays valid.

// Polled by a running generator; set from any thread.
struct GeneratorControl
{
    const std::atomic<bool> *abort = nullptr;
    // Written by the generator (0..100) for a display that polls it; may be null.
    std::atomic<int> *percent = nullptr;

    bool aborted() const { return abort && abort->load(std::memory_order_relaxed); }
    void setPercent(int p) const
    {
        if (percent)
            percent->store(p, std::memory_order_relaxed);
    }
};

// Receives generated text in blocks of whole lines (UTF-8, each name followed by "\n");
// returns false to stop the generator (a closed pipe, a full disk).
using BlockSink = std::function<bool(const char *data, qsizetype size)>;
// Receives one name; returns false to stop the generator.
using NameCallback = std::function<bool(QStringView name)>;

struct StreamResult
{
    quint64 names = 0;    // names handed out
    bool stopped = false; // the abort flag or the sink ended the run before the end
};

// ---- Keyword combinations ----

// The words of one keyword list: the text cut at CR, LF, TAB and the characters
// ; < > , " ? & \ ( ) [ ] { } * | ~ ` = with empty pieces dropped. A space is no separator:
// "web host" stays one word.
QStringList GetListWords(QStringView text);

struct ComboLists
{
    QStringList left;
    QStringList middle;
    QStringList right;
    bool hyphens = false;
};

// The lists after closing gaps from the left: an empty left list takes the middle one's
// words, then an empty middle list takes the right one's. With only the right list filled its
// words end in the middle and nothing is generated.
ComboLists CompactComboLists(const ComboLists &lists);

// How many names CombineKeywords hands out for these lists (compaction included), or
// UINT64_MAX when the count does not fit.
quint64 CountCombinations(const ComboLists &lists);

// For each left word a in order: a; then for each middle word b: b, a+b (and a-b with
// hyphens); then for each right word c: c, a+c, b+c, a+b+c (and a-c, b-c, a-b-c). Words are
// joined exactly as they stand. A name that the walk makes again (b for every a, c for every
// pair) goes out only the first time, so the stream holds each combination once; the same
// text made by two different joins is not looked for.
StreamResult CombineKeywords(const ComboLists &lists, const NameCallback &give, const GeneratorControl &control = {});
StreamResult CombineKeywords(const ComboLists &lists, const BlockSink &sink, const GeneratorControl &control = {});

// ---- Templates ----

// "?" stands for a digit or a letter (0-9 then a-z), "#" for a digit, "&" for a letter; every
// other character stays as it is.
int TemplateWildcardCount(QStringView pattern);
// The number of words the template stands for, or UINT64_MAX when it does not fit.
quint64 CountTemplateWords(QStringView pattern);

// Every word of the template, the leftmost wildcard changing slowest ("?#": 00, 01, ..., 09,
// 10, ..., z9). The words come out in ascending order and each once.
StreamResult ExpandTemplate(QStringView pattern, const NameCallback &give, const GeneratorControl &control = {});
StreamResult ExpandTemplate(QStringView pattern, const BlockSink &sink, const GeneratorControl &control = {});

// The template's words as the export writes them: each word cleaned to ASCII letters, digits,
// dots and hyphens (hyphens trimmed at the ends); a word with a dot after its first character
// as it is, one starting with a dot dropped, any other crossed with every TLD (the TLDs sorted
// without regard to A-Z case, each once). The words of a template are already in order and
// distinct, so the stream is sorted too.
StreamResult ExpandTemplateWithTlds(QStringView pattern, const QStringList &tlds, const BlockSink &sink,
                                    const GeneratorControl &control = {});

// ---- Misspellings ----

enum TypoKind : unsigned {
    TypoMissing = 1,
    TypoSwapped = 2,
    TypoDuplicate = 4,
    TypoQwerty = 8,
    TypoAll = 15,
};

// For each position whose character is a letter or a digit, left to right (other characters,
// such as hyphens and spaces, are no positions but stay in the variants), in this order: the
// word without it (unless that leaves nothing); the word with it and its right neighbour
// exchanged (not at the last position); the word with it doubled; for an ASCII letter, the
// word with it replaced by each of its keyboard neighbours (upper case for an upper-case
// letter). A letter outside the Basic Multilingual Plane is no position; a swap never parts
// its two halves.
void MisspellWord(QStringList &out, QStringView word, unsigned kinds);
// The number of variants MisspellWord makes of word.
quint64 CountMisspellings(QStringView word, unsigned kinds);
// Multiplies a keyword list by its typing mistakes: the variants of each entry there was at
// the start, appended at the end in entry order (neither sorted nor weeded). progress(done,
// total) is told after each entry and stops the work when it answers false; the variants of
// the entries done so far stay. The number of entries added.
qsizetype AddMisspellings(QStringList &list, unsigned kinds,
                          const std::function<bool(qsizetype done, qsizetype total)> &progress = {});

// The variants of every word in order, one after the other, without sorting or weeding.
StreamResult Misspell(const QStringList &words, unsigned kinds, const NameCallback &give,
                      const GeneratorControl &control = {});
StreamResult Misspell(const QStringList &words, unsigned kinds, const BlockSink &sink,
                      const GeneratorControl &control = {});

// Turns a list of kind names ("missing,swapped,duplicate,qwerty") into kinds; 0 and error set
// for an unknown name.
unsigned ParseTypoKinds(const QString &text, QString &error);

// ---- Handing generated names to the Domain Finder ----

// The names a generator hands to the finder in one go are limited by a setting; these say
// what happened when the limit was met.
namespace GeneratorText {
inline const QString CapCut =
    QStringLiteral("Only the first %1 names were taken for the Domain Finder; at most %1 go in one go "
                   "(setting \"%2\"). Narrow the lists or export the names to a file.");
inline const QString CapCutOf =
    QStringLiteral("Only the first %1 of %2 names were taken for the Domain Finder; at most %1 go in one go "
                   "(setting \"%3\"). Narrow the lists or export the names to a file.");
inline const QString TemplateTooLarge =
    QStringLiteral("The template \"%1\" stands for %2 words; at most %3 can go to the Domain Finder in one go "
                   "(setting \"%4\"). Use fewer wildcards, or export the words to a file.");
inline const QString NoWords = QStringLiteral("Please generate the words first!");
inline const QString Aborted = QStringLiteral("The generation was aborted; no names were added.");
inline const QString WordsGenerated = QStringLiteral("%1 words generated.");
inline const QString FileTooLarge =
    QStringLiteral("The word file %1 holds more than %2 of words; a keyword list takes at most that much.");
inline const QString LineTooLong = QStringLiteral("Line %1 of the word file %2 is longer than %3 characters.");
inline const QString CannotReadFile = QStringLiteral("The word file %1 cannot be read.");
inline const QString TooLongLeftOut =
    QStringLiteral("%1 names longer than a domain name can be (%2 characters) were left out.");
inline const QString UnknownKind =
    QStringLiteral("unknown kind of misspelling \"%1\" (missing, swapped, duplicate, qwerty)");
inline const QString NoKind = QStringLiteral("no kind of misspelling chosen (missing, swapped, duplicate, qwerty)");
} // namespace GeneratorText

// The setting's value, at least 1.
int FinderHandOffLimit();
// A count with thousands separators ("2,176,782,336"), "more than 18,446,744,073,709,551,615"
// for UINT64_MAX.
QString FormatCount(quint64 count);

// Names collected for the finder: at most limit of them; message says so when the limit cut
// the list.
struct CollectedNames
{
    QStringList names;
    bool capped = false;
    bool aborted = false;
    QString message;
};

// The combinations, sorted without regard to A-Z case with case-blind repeats dropped, cut
// at limit names (generation order decides which are kept).
CollectedNames CollectCombinations(const ComboLists &lists, int limit, const GeneratorControl &control = {});
// The template's words; refused (no names, message set) when the template stands for more
// words than limit.
CollectedNames CollectTemplateWords(QStringView pattern, int limit, const GeneratorControl &control = {});
// The misspellings of the words in order, cut at limit.
CollectedNames CollectMisspellings(const QStringList &words, unsigned kinds, int limit,
                                   const GeneratorControl &control = {});

} // namespace quintor
