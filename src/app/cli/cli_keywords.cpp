// The keyword list commands of quintor-cli: the five lists of a project and the toolkit's
// main operations, each changing the list as the window's command does and saving the
// project safely.

#include "app/cli/cli.h"
#include "app/cli/cli_project.h"
#include "data/document.h"
#include "data/project_lock.h"
#include "data/keyword_lists.h"
#include "data/project_store.h"
#include "names/domain_input.h"
#include "platform/prompt.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace quintor::cli {

namespace {

// The error text for a missing project or command, for an unknown command, and for a command with
// the wrong arguments.
const QString kUsage = QStringLiteral("usage: keywords --project NAME COMMAND LIST ... (see quintor-cli --help)");

// Maps a position word, in any letter case, to a KeywordPosition by its index in names: "start" is
// 0 and "start-or-end" is 4. The cast relies on names keeping the enum's order.
std::optional<KeywordPosition> positionNamed(const QString &name)
{
    static const QStringList names{QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("middle"),
                                   QStringLiteral("anywhere"), QStringLiteral("start-or-end")};
    const qsizetype i = names.indexOf(name.toLower());
    if (i < 0)
        return std::nullopt;
    return static_cast<KeywordPosition>(i);
}

// What one command does to the list; the count it reports, -1 when it refused.
using Operation = std::function<qsizetype(QStringList &)>;

// When a command is refused, error is set and run is left empty. verb says what the count means in
// the printed line.
struct Parsed
{
    Operation run;
    QString verb = QStringLiteral("changed"); // what the count tells
    QString error;
};

struct Options
{
    QString at, by, chars, preset;
    bool multiply = false;
    bool descending = false;
};

// Checks one list command and builds its operation without touching the project. p[0] is the
// command and p[1] the list, so the command's own arguments start at index 2.
Parsed parseOperation(const QString &sub, const QStringList &p, const Options &o)
{
    Parsed out;
    QString chars = o.chars;
    const QString &at = o.at, &by = o.by, &preset = o.preset;
    const bool multiply = o.multiply, descending = o.descending;
    // Without --at the position is Anywhere. An unknown position name fails here, even for
    // commands that never use the position.
    const std::optional<KeywordPosition> position =
        at.isEmpty() ? std::optional(KeywordPosition::Anywhere) : positionNamed(at);
    if (!position) {
        out.error = QStringLiteral("unknown position \"%1\" (start, end, middle, anywhere, start-or-end)").arg(at);
        return out;
    }
    const QStringList rest = p.mid(2);
    const QString arg = rest.value(0);

    // Each branch accepts its command only with the argument count it needs. Any mismatch falls to
    // the final else, which gives the usage.
    if (sub == u"clear" && rest.isEmpty()) {
        out.verb = QStringLiteral("removed");
        out.run = [](QStringList &l) {
            const qsizetype n = l.size();
            l.clear();
            return n;
        };
    } else if (sub == u"sort" && rest.isEmpty()) {
        // --by defaults to alphabetical order, and "alpha" names that order explicitly.
        KeywordSort kind = KeywordSort::Alphabetical;
        if (by == u"length")
            kind = KeywordSort::Length;
        else if (by == u"words")
            kind = KeywordSort::WordCount;
        else if (!by.isEmpty() && by != u"alpha") {
            out.error = QStringLiteral("unknown sort \"%1\" (alpha, length, words)").arg(by);
            return out;
        }
        out.verb = QStringLiteral("sorted");
        out.run = [kind, descending](QStringList &l) {
            SortKeywords(l, kind, descending);
            return l.size();
        };
    } else if (sub == u"dedupe" && rest.isEmpty()) {
        out.run = [](QStringList &l) { return RemoveDuplicateKeywords(l); };
    } else if (sub == u"replace" && rest.size() == 2) {
        const QString find = rest.at(0), replacement = rest.at(1);
        if (find.isEmpty() || replacement.isEmpty()) {
            out.error = QStringLiteral("replace needs a text to find and a replacement, neither empty");
            return out;
        }
        // With --multiply the count is reported as entries added rather than changed.
        if (multiply)
            out.verb = QStringLiteral("added");
        out.run = [=](QStringList &l) {
            return multiply ? ReplaceMultiply(l, find, replacement) : FindAndReplace(l, find, replacement);
        };
    } else if (sub == u"case" && rest.size() == 1 && (arg == u"lower" || arg == u"upper" || arg == u"first")) {
        const KeywordCase kase = arg == u"lower"   ? KeywordCase::Lower
                                 : arg == u"upper" ? KeywordCase::Upper
                                                   : KeywordCase::FirstLetters;
        out.run = [kase](QStringList &l) { return ChangeKeywordCase(l, kase); };
    } else if (sub == u"clean" && rest.isEmpty() && (chars.isEmpty() != preset.isEmpty())) {
        if (!preset.isEmpty()) {
            bool ok = false;
            const int index = preset.toInt(&ok);
            // Valid presets run from 0 to size minus 2, so the last entry of KeywordCharPresets()
            // is never accepted; with 5 entries, 0 to 3 are. The error lists the accepted ones
            // with their numbers.
            if (!ok || index < 0 || index >= KeywordCharPresets().size() - 1) {
                QStringList names;
                for (qsizetype i = 0; i + 1 < KeywordCharPresets().size(); ++i)
                    names << QStringLiteral("%1 %2").arg(i).arg(KeywordCharPresets().at(i).name);
                out.error = QStringLiteral("unknown preset \"%1\" (%2)").arg(preset, names.join(QStringLiteral(", ")));
                return out;
            }
            chars = KeywordCharPresets().at(index).characters;
        }
        out.run = [chars, pos = *position](QStringList &l) { return RemoveCharacters(l, chars, pos); };
    } else if (sub == u"clean-text" && !rest.isEmpty()) {
        out.run = [rest, pos = *position](QStringList &l) { return RemoveSubstrings(l, rest, pos); };
    } else if (sub == u"repeated" && rest.size() == 1 && (arg == u"chars" || arg == u"spaces")) {
        const bool spaces = arg == u"spaces";
        out.run = [spaces](QStringList &l) { return spaces ? RemoveRepeatedSpaces(l) : RemoveRepeatedCharacters(l); };
    } else if (sub == u"delete-words" && rest.size() == 2) {
        static const QStringList modes{QStringLiteral("less"), QStringLiteral("equal"), QStringLiteral("more")};
        bool ok = false;
        const int number = rest.at(1).toInt(&ok);
        // The mode's index in modes is cast to WordCountCompare, so less, equal and more must keep
        // the enum's order.
        const qsizetype mode = modes.indexOf(arg);
        if (mode < 0 || !ok || number < 0) {
            out.error = QStringLiteral("delete-words needs less, equal or more and a number");
            return out;
        }
        out.verb = QStringLiteral("removed");
        out.run = [mode, number](QStringList &l) {
            return DeleteByWordCount(l, static_cast<WordCountCompare>(mode), number);
        };
    } else if (sub == u"delete-containing" && !rest.isEmpty()) {
        out.verb = QStringLiteral("removed");
        out.run = [rest, pos = *position](QStringList &l) { return DeleteContaining(l, rest, pos); };
    } else if (sub == u"append" && !rest.isEmpty()) {
        // append works only at the start or the end, so the default Anywhere is refused.
        if (*position != KeywordPosition::Start && *position != KeywordPosition::End) {
            out.error = QStringLiteral("append needs --at start or --at end");
            return out;
        }
        out.verb = QStringLiteral("made");
        out.run = [rest, multiply, pos = *position](QStringList &l) { return AppendWords(l, rest, pos, multiply); };
    } else if (sub == u"wrap" && rest.size() == 1 && (arg == u"phrase" || arg == u"exact" || arg == u"broad")) {
        const KeywordWrap wrap = arg == u"phrase"  ? KeywordWrap::Phrase
                                 : arg == u"exact" ? KeywordWrap::Exact
                                                   : KeywordWrap::Broad;
        out.run = [wrap, multiply](QStringList &l) { return WrapKeywords(l, wrap, multiply); };
    } else if (sub == u"recombine" && rest.isEmpty()) {
        out.verb = QStringLiteral("made");
        out.run = [](QStringList &l) { return RecombineKeywords(l); };
    } else {
        out.error = kUsage;
    }
    return out;
}

// Index 0 gives "A" and 4 gives "E".
QString listLetter(int index)
{
    return QString(QChar(u'A' + index));
}

} // namespace

int runKeywords(Args args)
{
    CliPrompt prompt;
    QString projectName, outFile, file, error;
    if (!args.takeOption(QStringLiteral("--project"), projectName, error) ||
        !args.takeOption(QStringLiteral("--out"), outFile, error) ||
        !args.takeOption(QStringLiteral("--file"), file, error))
        return fail(BadInput, error);
    Options options;
    if (!args.takeOption(QStringLiteral("--at"), options.at, error) ||
        !args.takeOption(QStringLiteral("--by"), options.by, error) ||
        !args.takeOption(QStringLiteral("--chars"), options.chars, error) ||
        !args.takeOption(QStringLiteral("--preset"), options.preset, error))
        return fail(BadInput, error);
    options.multiply = args.takeFlag(QStringLiteral("--multiply"));
    options.descending = args.takeFlag(QStringLiteral("--desc"));
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool csv = args.takeFlag(QStringLiteral("--csv"));
    const bool tab = args.takeFlag(QStringLiteral("--tab"));
    const bool wait = args.takeFlag(QStringLiteral("--wait"));
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList p = args.positional();
    const QString sub = p.value(0);
    // Both --project and a command are required.
    if (projectName.isEmpty() || sub.isEmpty())
        return fail(BadInput, kUsage);

    // Everything is checked before the project is opened: a bad command changes nothing.
    int list = -1;
    // The list letter is resolved first. Only "list" may go without one, and then it shows every
    // list's count.
    if (p.size() >= 2) {
        list = KeywordListIndex(p.at(1));
        if (list < 0)
            return fail(BadInput, QStringLiteral("unknown keyword list \"%1\" (A to E)").arg(p.at(1)));
    } else if (sub != u"list") {
        return fail(BadInput, kUsage);
    }
    Parsed op;
    int target = -1;
    // copy takes a second list letter as its target, and the target must differ from the source.
    if (sub == u"copy") {
        if (p.size() != 3 || (target = KeywordListIndex(p.at(2))) < 0)
            return fail(BadInput, QStringLiteral("copy needs the list to copy and the list to copy to (A to E)"));
        if (target == list)
            return fail(BadInput, QStringLiteral("a list cannot be copied to itself"));
    } else if (sub != u"list" && sub != u"add" && sub != u"export") {
        op = parseOperation(sub, p, options);
        if (!op.error.isEmpty())
            return fail(BadInput, op.error);
    }
    // list takes at most the list letter and export exactly one. --csv and --tab cannot be used
    // together.
    if ((sub == u"list" && p.size() > 2) || (sub == u"export" && p.size() != 2) || (csv && tab))
        return fail(BadInput, kUsage);
    QStringList toAdd;
    if (sub == u"add") {
        // add takes either a file and no words, or words and no file; both or neither are refused.
        if (!file.isEmpty() && p.size() == 2) {
            const NamesFile read = ReadNamesFile(file);
            if (!read.error.isEmpty())
                return fail(BadInput, read.error);
            toAdd = SplitKeywordText(read.text);
        } else if (file.isEmpty() && p.size() > 2) {
            // Each word given is one entry, spaces and all; line breaks still cut.
            for (const QString &w : p.mid(2))
                toAdd << SplitKeywordText(w);
        } else {
            return fail(BadInput, QStringLiteral("add needs words or --file FILE, not both"));
        }
    }

    if (!IsValidProjectName(projectName))
        return fail(BadInput, QStringLiteral("\"%1\" is not a valid project name").arg(projectName));
    // The name FindProjectName returns is the one used for the lock and the path; projectName is
    // kept for messages.
    const QString found = FindProjectName(projectName);
    if (found.isEmpty())
        return fail(BadInput, QStringLiteral("no project named \"%1\" in %2").arg(projectName, GetDataDirectory()));
    // Listing and exporting only read the project; every other command may save it.
    ProjectLock lock(QStringLiteral("quintor-cli keywords"));
    if (sub != u"list" && sub != u"export") {
        if (const ExitCode status = lockForWriting(lock, found, wait, error); status != Success)
            return fail(status, error);
    }
    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    // A project that cannot be opened gives FileFailed, with the message built by prompt.take.
    if (!doc.OpenProject(BuildProjectPath(found, QString(), false)))
        return fail(FileFailed, prompt.take(QStringLiteral("cannot open project \"%1\"").arg(projectName)));
    // A damaged list file was read as far as it goes; the message says so, and a save keeps
    // the damaged file as a dated copy.
    prompt.flush();
    // Load errors do not stop the command, but every return after this one that would be Success
    // gives FileFailed instead.
    const int loadStatus = doc.lastLoadErrors().isEmpty() ? Success : FileFailed;
    const CKeywordLists &lists = doc.keywordLists();

    if (sub == u"list") {
        // Without a list letter, each list gets a line with its letter, name and count, or all the
        // counts go into one JSON object.
        if (list < 0) {
            QJsonObject counts;
            for (int i = 0; i < kKeywordListCount; ++i) {
                counts.insert(listLetter(i), lists.list(i).size());
                if (!json)
                    printOut(QStringLiteral("%1\t%2\t%3\n")
                                 .arg(listLetter(i), KeywordListName(i))
                                 .arg(lists.list(i).size()));
            }
            if (json)
                printOut(toJsonLine(counts));
        } else if (json) {
            printOut(toJsonLine({{QStringLiteral("list"), listLetter(list)},
                                 {QStringLiteral("entries"), QJsonArray::fromStringList(lists.list(list).entries())}}));
        } else {
            for (const QString &e : lists.list(list).entries())
                printOut(e + QLatin1Char('\n'));
        }
        return loadStatus;
    }
    if (sub == u"export") {
        const QStringList &entries = lists.list(list).entries();
        if (outFile.isEmpty()) {
            // On stdout the entries are joined with ", ", a tab or LF, and an empty list prints
            // nothing. A file written with neither --csv nor --tab gets CRLF between entries.
            const QString separator = csv ? QStringLiteral(", ") : tab ? QStringLiteral("\t") : QStringLiteral("\n");
            if (!entries.isEmpty())
                printOut(JoinKeywords(entries, nullptr, separator) + QLatin1Char('\n'));
            return loadStatus;
        }
        const QString separator = csv ? QStringLiteral(", ") : tab ? QStringLiteral("\t") : QStringLiteral("\r\n");
        if (!WriteKeywordFile(outFile, JoinKeywords(entries, nullptr, separator), &error))
            return fail(FileFailed, QStringLiteral("cannot write %1: %2").arg(outFile, error));
        printOut(QStringLiteral("%1 entries written to %2\n").arg(entries.size()).arg(outFile));
        return loadStatus;
    }

    qsizetype count = 0;
    bool changed = false;
    if (sub == u"add") {
        // ChangeKeywordList reports whether the list changed, and only a change leads to a save.
        changed = doc.ChangeKeywordList(list, [&](QStringList &l) { count = AddKeywords(l, toAdd); });
    } else if (sub == u"copy") {
        // source is a local copy of the source list, taken before the target list is changed.
        const QStringList source = lists.list(list).entries();
        changed = doc.ChangeKeywordList(target, [&](QStringList &l) { count = AddKeywords(l, source); });
    } else {
        changed = doc.ChangeKeywordList(list, [&](QStringList &l) { count = op.run(l); });
        // A negative count means the operation refused, with the too-many-entries message; the
        // command returns before any save.
        if (count < 0)
            return fail(BadInput, KeywordText::tooManyEntries());
    }
    // The project is saved only when the list changed; a failed save gives FileFailed.
    if (changed && doc.SaveProject() != CVelmarDoc::SaveResult::Saved)
        return fail(FileFailed, prompt.take(QStringLiteral("could not save project \"%1\"").arg(projectName)));
    prompt.flush();
    // copy reports the target list, and every other command the list it named.
    const int shown = sub == u"copy" ? target : list;
    const qsizetype size = lists.list(shown).size();
    if (json) {
        printOut(toJsonLine({{QStringLiteral("list"), listLetter(shown)},
                             {QStringLiteral("count"), count},
                             {QStringLiteral("entries"), size},
                             {QStringLiteral("saved"), changed}}));
    } else if (sub == u"dedupe") {
        // dedupe prints its own text, and a count of 0 gives NoDuplicates.
        printOut((count == 0 ? KeywordText::NoDuplicates : KeywordText::duplicatesRemoved(count)) + QLatin1Char('\n'));
    } else {
        // For example, when AddKeywords reports 3 and the list then holds 13 entries, this prints
        // the list's name followed by ": 13 entries (3 added)".
        printOut(QStringLiteral("%1: %2 entries (%3 %4)\n")
                     .arg(KeywordListName(shown))
                     .arg(size)
                     .arg(count)
                     .arg(sub == u"add" || sub == u"copy" ? QStringLiteral("added") : op.verb));
    }
    return loadStatus;
}

} // namespace quintor::cli
