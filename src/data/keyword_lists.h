#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <vector>

namespace quintor {

class ArchiveReader;
class ArchiveWriter;

// The five keyword lists of a document, their undo history, and the toolkit that works on
// a list: add, delete, clean, filter, select, multiply, sort, case-convert, find and replace,
// export. The operations are plain functions over a list's entries; the document applies them
// to one of its lists (CVelmarDoc::ChangeKeywordList), which records the undo state, marks
// the project modified and tells the views.

inline constexpr int kKeywordListCount = 5;
inline constexpr int kKeywordUndoDepth = 16;
// A multiplying command that would leave more entries than this is refused: the list, its
// undo states and the views would not fit in memory.
inline constexpr qsizetype kMaxKeywordEntries = 20'000'000;
// Characters removed by one cleaning command, at most.
inline constexpr qsizetype kMaxCleanupChars = 999;
inline const QString kKeywordListsFile = QStringLiteral("keywordlists.bin");

// "My Keyword List-A" .. "-E" for 0..4.
QString KeywordListName(int index);
// The list named by its full name or its letter (A-E, either case); -1 when none.
int KeywordListIndex(const QString &nameOrLetter);

// One keyword list: its entries and the states it went through, newest first. The newest
// state is the list as it is; Undo steps back to the one before it, Redo forward again.
class CUndoStringArray
{
public:
    const QStringList &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }

    // The entries to change; call RecordState() when the change is done.
    QStringList &entries() { return m_entries; }
    // Puts the entries on top of the history (states beyond kKeywordUndoDepth go) and forgets
    // what could be redone. False when they equal the newest state (nothing recorded).
    bool RecordState();
    // Replaces the entries and the whole history with one state: a list as loaded.
    void Reset(QStringList entries);

    bool CanUndo() const { return m_states.size() >= 2; }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();
    int stateCount() const { return static_cast<int>(m_states.size()); }

private:
    QStringList m_entries;
    std::deque<QStringList> m_states; // newest first
    std::vector<QStringList> m_redo;  // the state undone last at the back
};

class CKeywordLists
{
public:
    CKeywordLists() { Clear(); }
    CUndoStringArray &list(int index) { return m_lists.at(static_cast<size_t>(index)); }
    const CUndoStringArray &list(int index) const { return m_lists.at(static_cast<size_t>(index)); }
    bool isEmpty() const;
    void Clear();

    // The file of a project's lists: a signature, a version and for each list its name and
    // entries, in the archive encoding. The history is not kept.
    void Store(ArchiveWriter &w) const;
    // Reads what it can: lists read whole, and the entries of a list read before the file
    // ended or went wrong; every list it does not reach is empty. False with the reason in
    // error when the file was not read whole.
    bool Load(ArchiveReader &r, QString *error);

private:
    std::array<CUndoStringArray, kKeywordListCount> m_lists;
};

namespace KeywordText {
inline const QString NoDuplicates = QStringLiteral("No duplicates found");
QString duplicatesRemoved(qsizetype count); // "%d duplicate entries removed."
inline const QString RepeatedCharsQuestion =
    QStringLiteral("This will remove all repeated characters.\n\nExample: 'accommodate' will become 'acomodate'\n\nAre "
                   "you sure?");
QString tooManyEntries(); // a multiplying command refused
// The progress titles of the long commands.
inline const QString RemovingCharacters = QStringLiteral("Removing Characters...");
inline const QString TrimmingEntries = QStringLiteral("Trimming Entries...");
inline const QString RemovingDuplicateSpaces = QStringLiteral("Removing Duplicate Spaces...");
inline const QString RemovingDuplicateCharacters = QStringLiteral("Removing Duplicate Characters...");
inline const QString RemovingEntries = QStringLiteral("Removing Entries...");
inline const QString CleaningEntries = QStringLiteral("Cleaning Entries...");
inline const QString WrappingData = QStringLiteral("Wrapping Data...");
inline const QString AppendingWords = QStringLiteral("Appending Words...");
inline const QString ChangingCase = QStringLiteral("Changing Case...");
inline const QString SearchReplace = QStringLiteral("Search && Replace...");
inline const QString ConvertingList = QStringLiteral("Converting List...");
inline const QString ExtractingData = QStringLiteral("Extracting Data...");
inline const QString CombiningWords = QStringLiteral("Combining Words...");
// The toolkit's dialogs: captions, prompts and choices.
inline const QString AddCaption = QStringLiteral("Add Keywords");
inline const QString AddPrompt = QStringLiteral("Please type in the keywords to add (one entry per line)");
inline const QString WordsPrompt = QStringLiteral("Please type in the words to look for (one entry per line)");
inline const QString DeleteContainingCaption = QStringLiteral("Delete keywords containing...");
inline const QString CleanContainingCaption = QStringLiteral("Clean keywords containing...");
inline const QString SelectContainingCaption = QStringLiteral("Select keywords containing...");
inline const QString AppendCaption = QStringLiteral("Append the following to keywords...");
inline const QString AppendPrompt = QStringLiteral("Please type in the words to append (one entry per line)");
inline const QString DeleteWordCountCaption = QStringLiteral("Delete keywords on word count");
inline const QString DeleteWordCountPrompt = QStringLiteral("Delete keywords based on number of words");
inline const QString SelectWordCountCaption = QStringLiteral("Select keywords on word count");
inline const QString SelectWordCountPrompt = QStringLiteral("Select keywords based on number of words");
inline const QString RemoveCharsCaption = QStringLiteral("Remove Characters From Keywords");
inline const QString RemoveCharsWhere = QStringLiteral("Remove these characters only if they occur");
inline const QString SearchReplaceCaption = QStringLiteral("Search and Replace");
inline const QString CopyToListCaption = QStringLiteral("Export to another list");
inline const QString CopyToListPrompt = QStringLiteral("Please select the list to copy to.");
inline const QString ImportTitle = QStringLiteral("Import Keywords From");
inline const QString ExportTitle = QStringLiteral("Export Keywords To");
QStringList wordPositionNames(); // "Word At Start" ... "Word At Start or At End"
QStringList charPositionNames(); // "At Start" ... "At Start or End"
QStringList compareNames();      // "Less Than", "Equal To", "More Than"
} // namespace KeywordText

// Called now and then with the entries done and the total; false cancels, and the list keeps
// what was done so far. An empty function never cancels.
using KeywordProgress = std::function<bool(qsizetype done, qsizetype total)>;
// The prompt's progress display with title, for lists of more than 100 entries; empty otherwise.
KeywordProgress KeywordProgressDisplay(const QString &title, qsizetype total);

// Where a word, substring or character counts (the combo boxes' order).
enum class KeywordPosition { Start = 0, End = 1, Middle = 2, Anywhere = 3, StartOrEnd = 4 };
enum class WordCountCompare { LessThan = 0, EqualTo = 1, MoreThan = 2 };
enum class KeywordCase { Lower, Upper, FirstLetters };
enum class KeywordSort { Alphabetical, Length, WordCount };
enum class KeywordWrap { Phrase, Exact, Broad };

// Rows of a list, by index, ascending; a selection of the view.
using KeywordRows = QList<int>;

// Splits typed or imported text at CR and LF (and tab, for word lists), dropping empty pieces.
QStringList SplitKeywordText(QStringView text, bool atTabs = false);
int KeywordWordCount(QStringView entry);

// Each returns the number of entries it changed, added or removed.
qsizetype AddKeywords(QStringList &list, const QStringList &entries);
qsizetype DeleteKeywordRows(QStringList &list, const KeywordRows &rows);
// Trims, collapses double spaces, sorts without regard to case and drops duplicates; the
// number of duplicates removed.
qsizetype RemoveDuplicateKeywords(QStringList &list, const KeywordProgress &progress = {});
qsizetype DeleteByWordCount(QStringList &list, WordCountCompare compare, int number,
                            const KeywordProgress &progress = {});
qsizetype DeleteContaining(QStringList &list, const QStringList &words, KeywordPosition position,
                           const KeywordProgress &progress = {});
// At most 999 characters of set count.
qsizetype RemoveCharacters(QStringList &list, QStringView set, KeywordPosition position,
                           const KeywordProgress &progress = {});
qsizetype RemoveSubstrings(QStringList &list, const QStringList &substrings, KeywordPosition position,
                           const KeywordProgress &progress = {});
qsizetype RemoveRepeatedCharacters(QStringList &list, const KeywordProgress &progress = {});
qsizetype RemoveRepeatedSpaces(QStringList &list, const KeywordProgress &progress = {});
KeywordRows SelectByWordCount(const QStringList &list, WordCountCompare compare, int number);
// Middle and the four single positions; StartOrEnd selects as Start or End.
KeywordRows SelectContaining(const QStringList &list, const QStringList &words, KeywordPosition position);
KeywordRows InvertSelection(const KeywordRows &rows, qsizetype size);
qsizetype ChangeKeywordCase(QStringList &list, KeywordCase kase, const KeywordProgress &progress = {});
// Nothing when find or replacement is empty.
qsizetype FindAndReplace(QStringList &list, const QString &find, const QString &replacement,
                         const KeywordProgress &progress = {});
// Appends the replaced copy of every entry that holds find; -1 when it would pass
// kMaxKeywordEntries (nothing changed).
qsizetype ReplaceMultiply(QStringList &list, const QString &find, const QString &replacement,
                          const KeywordProgress &progress = {});
void SortKeywords(QStringList &list, KeywordSort by, bool descending);
// Modify: every entry wrapped (or unwrapped, for Broad). Multiply: the wrapped copies are
// appended, then the list is sorted and de-duplicated; the net number of entries added.
qsizetype WrapKeywords(QStringList &list, KeywordWrap wrap, bool multiply, const KeywordProgress &progress = {});
// Start or End only; -1 when the result would pass kMaxKeywordEntries.
qsizetype AppendWords(QStringList &list, const QStringList &words, KeywordPosition position, bool multiply,
                      const KeywordProgress &progress = {});
// -1 when the result would pass kMaxKeywordEntries.
qsizetype RecombineKeywords(QStringList &list, const KeywordProgress &progress = {});

// The entries of rows (all entries when rows is null) joined with separator.
QString JoinKeywords(const QStringList &list, const KeywordRows *rows, QStringView separator);
// Writes text as the program's text files are written (UTF-16 with its mark, CR LF),
// replacing the file whole; false with the reason.
bool WriteKeywordFile(const QString &path, const QString &text, QString *error = nullptr);

// The remembered choices of the toolkit's dialogs.
struct KeywordChoices
{
    KeywordPosition wordPosition = KeywordPosition::Start;
    WordCountCompare compare = WordCountCompare::LessThan;
    int number = 2; // the number itself (stored as its index, number - 1)
    QString find;
    QString replaceWith;
    bool addTab = false;
    bool addCr = false;
    bool addLf = false;
    int presetIndex = 3;
    KeywordPosition charPosition = KeywordPosition::Anywhere;
    QString characters; // the cleaning dialog's characters: a preset's or typed

    static KeywordChoices Load();
    void Save() const;
    // The characters to remove: the dialog's characters and the ticked tab, CR and LF.
    QString CleanupSet() const;
};

// The cleaning dialog's preset sets, in its order; the last is "Custom" (no characters).
struct KeywordCharPreset
{
    QString name;
    QString characters;
};
const QList<KeywordCharPreset> &KeywordCharPresets();

} // namespace quintor
