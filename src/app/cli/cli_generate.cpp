// quintor-cli generate: the name generators, streamed to standard output or handed to a
// project's Domain Finder.

#include "app/cli/cli.h"
#include "app/cli/cli_input_report.h"
#include "data/document.h"
#include "data/project_lock.h"
#include "data/generic_table.h"
#include "names/domain_input.h"
#include "names/generator_files.h"
#include "names/generators.h"
#include "net/net_text.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace quintor::cli {

namespace {

// This is the error text when the subcommand is missing or unknown, or when template or combos get
// the wrong number of positional arguments.
const QString kUsage = QStringLiteral("usage: generate typos WORD... | generate template TEMPLATE | generate combos "
                                      "--left FILE [--middle FILE] [--right FILE] (see quintor-cli --help)");

// Standard output written in the generator's blocks, stopping after limit lines. A reader that
// went away (| head) ends the run quietly; any other failure is reported.
class StdoutSink
{
public:
    // The limit counts newline bytes still allowed, so a block with several lines uses up several.
    explicit StdoutSink(quint64 limit) : m_left(limit) {}

    bool write(const char *data, qsizetype size)
    {
        // Once the limit is used up every later block is refused, which tells the generator to
        // stop.
        if (m_left == 0)
            return false;
        // Cut the block after the last line the limit allows.
        qsizetype take = size;
        bool last = false;
        // The scan counts the limit down at each newline and cuts the block just after the newline
        // that brings it to zero. For example, with 2 lines left and the block "a\nb\nc\n", the
        // second '\n' at index 3 gives take 4: "a\nb\n" is written and write returns false.
        for (qsizetype i = 0; i < size; ++i) {
            if (data[i] == '\n' && --m_left == 0) {
                take = i + 1;
                last = true;
                break;
            }
        }
        // This loops because ::write may take fewer bytes than asked. EINTR retries; any other
        // error is kept in m_error and stops the stream, and EPIPE is among these.
        while (take > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, data, static_cast<size_t>(take));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                return false;
            }
            data += n;
            take -= n;
        }
        // True lets the generator go on. False comes after the last allowed line or after a write
        // error.
        return !last;
    }
    // The write error other than a closed pipe, or 0.
    int error() const { return m_error == EPIPE ? 0 : m_error; }

private:
    // Lines still allowed; it starts at the limit, which defaults to the quint64 maximum when
    // --limit is absent.
    quint64 m_left;
    int m_error = 0;
};

// Splits the --tld text into entries, trims each one and strips its leading dots, so ".com" and
// "com" give the same TLD; entries left empty are dropped.
QStringList parseTlds(const QString &text)
{
    QStringList tlds;
    for (const QString &t : SplitTextList(text)) {
        QString tld = t.trimmed();
        while (tld.startsWith(u'.'))
            tld.remove(0, 1);
        if (!tld.isEmpty())
            tlds << tld;
    }
    return tlds;
}

// The options every generator takes.
struct Common
{
    QStringList tlds;
    // This records that --tld was given at all, apart from tlds. For example, "--tld ." counts as
    // given although it leaves tlds empty.
    bool tldGiven = false;
    quint64 limit = std::numeric_limits<quint64>::max();
    // Separates an explicit --limit from the default maximum, for collectLimit.
    bool limitGiven = false;
    bool toFinder = false;
    bool wait = false; // for the project's lock
    QString project;
};

// Takes the options shared by all three generators before the subcommand is read. --limit must be
// a whole number above 0, and --to-finder and --project are accepted only together.
bool takeCommon(Args &args, Common &c, QString &error)
{
    QString tldText, limitText;
    c.toFinder = args.takeFlag(QStringLiteral("--to-finder"));
    c.wait = args.takeFlag(QStringLiteral("--wait"));
    if (!args.takeOption(QStringLiteral("--tld"), tldText, error) ||
        !args.takeOption(QStringLiteral("--limit"), limitText, error) ||
        !args.takeOption(QStringLiteral("--project"), c.project, error))
        return false;
    c.tldGiven = !tldText.isEmpty();
    c.tlds = parseTlds(tldText);
    if (!limitText.isEmpty()) {
        bool ok = false;
        c.limit = limitText.toULongLong(&ok);
        if (!ok || c.limit == 0) {
            error = QStringLiteral("--limit needs a number of names above 0, not \"%1\"").arg(limitText);
            return false;
        }
        c.limitGiven = true;
    }
    if (c.toFinder && c.project.isEmpty()) {
        error = QStringLiteral("--to-finder needs --project NAME");
        return false;
    }
    if (!c.toFinder && !c.project.isEmpty()) {
        error = QStringLiteral("--project goes with --to-finder");
        return false;
    }
    return true;
}

// A write failure other than a closed pipe becomes FileFailed with the system's message; a reader
// that closed early still ends in Success.
int finishStream(const StdoutSink &sink)
{
    if (const int e = sink.error())
        return fail(FileFailed,
                    QStringLiteral("cannot write the names: %1").arg(QString::fromLocal8Bit(std::strerror(e))));
    return Success;
}

// Hands the collected names to the project's finder through the input rules and saves.
int handToFinder(const CollectedNames &collected, const Common &c)
{
    // The collector's message counts as an error only when no names came with it; otherwise it is
    // printed as a note after the save.
    if (!collected.message.isEmpty() && collected.names.isEmpty())
        return fail(BadInput, collected.message);
    // Without --tld the names are crossed with the TLDs CheckedTlds() returns.
    QStringList tlds = c.tldGiven ? c.tlds : CheckedTlds();
    QString error;
    // The project is locked for writing before it is opened, waiting with --wait, so the lock is
    // held across the change and the save.
    ProjectLock lock(QStringLiteral("quintor-cli generate"));
    if (const ExitCode status = lockForWriting(lock, c.project, c.wait, error); status != Success)
        return fail(status, error);
    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    if (const ExitCode status = openProject(doc, c.project, error); status != Success)
        return fail(status, error);
    AddNamesResult report;
    {
        CVelmarDoc::Edit edit = doc.edit();
        report = AddNamesFromList(collected.names, tlds, edit.finder());
        if (report.added == 0)
            edit.setUnchanged();
    }
    // The project is saved only when at least one name was added; a failed save gives FileFailed.
    if (report.added > 0 && doc.SaveProject() != CVelmarDoc::SaveResult::Saved)
        return fail(FileFailed, QStringLiteral("could not save project \"%1\"").arg(c.project));
    if (!collected.message.isEmpty())
        printErr(QStringLiteral("quintor-cli: ") + collected.message);
    // The number added goes to stdout, and the summary and refused names go to stderr.
    printOut(QString::number(report.added) + u'\n');
    printAddReport(report);
    return Success;
}

// Gives how many names to collect: --limit when it was given and is below FinderHandOffLimit(),
// otherwise that cap. For example, with a cap of 1000, --limit 50 gives 50 and --limit 5000 gives
// 1000.
int collectLimit(const Common &c)
{
    const int cap = FinderHandOffLimit();
    return c.limitGiven && c.limit < static_cast<quint64>(cap) ? static_cast<int>(c.limit) : cap;
}

int runTypos(Args &args, const Common &c)
{
    QString kindsText, file, error;
    if (!args.takeOption(QStringLiteral("--kinds"), kindsText, error) ||
        !args.takeOption(QStringLiteral("--file"), file, error))
        return fail(BadInput, error);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    // Only the finder path crosses typos with TLDs, so --tld is refused when the names are
    // streamed.
    if (c.tldGiven && !c.toFinder)
        return fail(BadInput, QStringLiteral("--tld goes with --to-finder for typos"));
    unsigned kinds = TypoAll;
    // kinds defaults to TypoAll. A --kinds text that ParseTypoKinds turns into 0 is refused with
    // the error it set.
    if (!kindsText.isEmpty() && (kinds = ParseTypoKinds(kindsText, error)) == 0)
        return fail(BadInput, error);
    // Positional 0 is "typos" itself, so the words start at 1.
    const QStringList words = args.positional().mid(1);
    if (words.isEmpty() && file.isEmpty())
        return fail(BadInput, QStringLiteral("typos needs words or --file FILE"));

    if (c.toFinder) {
        // For the finder, the given words and the file's non-empty lines are gathered into one
        // list. The line callback returns false once the list grows past FinderHandOffLimit().
        QStringList all = words;
        if (!file.isEmpty()) {
            const WordFileResult r = ReadWordFileLines(file, [&](const QString &line) {
                if (!line.isEmpty())
                    all << line;
                // The keywords themselves are bounded by what the finder takes.
                return all.size() <= FinderHandOffLimit();
            });
            if (!r.error.isEmpty())
                return fail(BadInput, r.error);
        }
        return handToFinder(CollectMisspellings(all, kinds, collectLimit(c)), c);
    }
    // When streaming, the given words go out first, and the file is read only if the sink has not
    // already stopped.
    StdoutSink out(c.limit);
    const BlockSink sink = [&](const char *d, qsizetype n) { return out.write(d, n); };
    StreamResult r = Misspell(words, kinds, sink);
    if (!r.stopped && !file.isEmpty()) {
        // A file of keywords is read a line at a time, each line's variants going out before
        // the next is read: the file may be larger than memory.
        QStringList batch;
        qsizetype batchChars = 0;
        const auto misspellBatch = [&] {
            r = Misspell(batch, kinds, sink);
            batch.clear();
            batchChars = 0;
            return !r.stopped;
        };
        const WordFileResult f = ReadWordFileLines(file, [&](const QString &line) {
            batch << line;
            batchChars += line.size();
            // A batch is flushed when it reaches 1024 lines or 1 << 20 characters. misspellBatch
            // runs only then, and its result decides whether reading goes on. For example, the
            // 1024th line makes batch.size() 1024, so the batch is misspelled and cleared.
            return (batch.size() < 1024 && batchChars < (1 << 20)) || misspellBatch();
        });
        if (!f.error.isEmpty())
            return fail(BadInput, f.error);
        // After the file ends, the last partial batch is sent unless the output has already
        // stopped.
        if (!r.stopped && !batch.isEmpty())
            misspellBatch();
    }
    return finishStream(out);
}

int runTemplate(Args &args, const Common &c)
{
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    // Exactly two positional arguments are expected: "template" and the pattern.
    if (args.positional().size() != 2)
        return fail(BadInput, kUsage);
    const QString pattern = args.positional().at(1);
    if (pattern.isEmpty())
        return fail(BadInput, QStringLiteral("the template is empty"));
    // A pattern without a wildcard still runs and yields only itself; the message is just a
    // warning.
    if (TemplateWildcardCount(pattern) == 0)
        printErr(QStringLiteral("quintor-cli: the template has no wildcard (? any, & a letter, # a digit): it is "
                                "its only word"));
    if (c.toFinder)
        return handToFinder(CollectTemplateWords(pattern, collectLimit(c)), c);
    StdoutSink out(c.limit);
    const BlockSink sink = [&](const char *d, qsizetype n) { return out.write(d, n); };
    // With --tld each expanded word is crossed with the TLDs by ExpandTemplateWithTlds; otherwise
    // the words go out bare.
    if (c.tldGiven)
        ExpandTemplateWithTlds(pattern, c.tlds, sink);
    else
        ExpandTemplate(pattern, sink);
    return finishStream(out);
}

int runCombos(Args &args, const Common &c)
{
    // files, names and targets line up by index: 0 is left, 1 middle and 2 right.
    QString files[3], error;
    const QString names[3] = {QStringLiteral("--left"), QStringLiteral("--middle"), QStringLiteral("--right")};
    ComboLists lists;
    lists.hyphens = args.takeFlag(QStringLiteral("--hyphens"));
    for (int i = 0; i < 3; ++i) {
        if (!args.takeOption(names[i], files[i], error))
            return fail(BadInput, error);
    }
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    if (args.positional().size() != 1)
        return fail(BadInput, kUsage);
    QStringList *targets[3] = {&lists.left, &lists.middle, &lists.right};
    // A list whose option was not given stays empty. A read failure shows up as a non-empty error
    // and stops the command.
    for (int i = 0; i < 3; ++i) {
        if (files[i].isEmpty())
            continue;
        *targets[i] = ReadComboWordFile(files[i], error);
        if (!error.isEmpty())
            return fail(BadInput, error);
    }
    // A count of 0 means no name can be made. A right list given alone gets its own message,
    // because it gives no names by itself.
    if (CountCombinations(lists) == 0)
        return fail(BadInput, lists.left.isEmpty() && lists.middle.isEmpty() && !lists.right.isEmpty()
                                  ? QStringLiteral("nothing to combine: the right list alone makes no names; fill "
                                                   "the left or the middle list")
                                  : QStringLiteral("nothing to combine: the word lists hold no words"));
    if (c.toFinder)
        return handToFinder(CollectCombinations(lists, collectLimit(c)), c);
    StdoutSink out(c.limit);
    const BlockSink sink = [&](const char *d, qsizetype n) { return out.write(d, n); };
    // Without --tld the combinations stream straight to the sink. The comma operator runs
    // CombineKeywords first and then returns the stream's result.
    if (!c.tldGiven)
        return (CombineKeywords(lists, sink), finishStream(out));
    // Crossed as the finder would: dots and hyphens trimmed; a name with a dot as it is.
    QByteArray line;
    CombineKeywords(lists, NameCallback([&](QStringView name) {
                        // Leading and trailing dots and hyphens are stripped, so "-shop." becomes
                        // "shop". A name that is nothing but these is skipped, and returning true
                        // lets combining go on.
                        QStringView n = name;
                        while (!n.isEmpty() && (n.front() == u'.' || n.front() == u'-'))
                            n = n.sliced(1);
                        while (!n.isEmpty() && (n.back() == u'.' || n.back() == u'-'))
                            n.chop(1);
                        if (n.isEmpty())
                            return true;
                        line.clear();
                        const QByteArray stem = n.toUtf8();
                        // A stem that still has a dot inside is written once as it is. Any other
                        // stem is written once per TLD: "shop" with com and net gives
                        // "shop.com\nshop.net\n".
                        if (n.contains(u'.')) {
                            line = stem + '\n';
                        } else {
                            for (const QString &tld : c.tlds)
                                line += stem + '.' + tld.toUtf8() + '\n';
                        }
                        // With an empty TLD list the line stays empty, and the callback returns
                        // true without writing.
                        return line.isEmpty() || out.write(line.constData(), line.size());
                    }));
    return finishStream(out);
}

} // namespace

int runGenerate(Args args)
{
    // A closed pipe is a write error to notice, not a signal that kills the program.
    std::signal(SIGPIPE, SIG_IGN);
    Common common;
    QString error;
    // The common options are taken before the subcommand is read from positional 0. Each runner
    // then takes its own options and checks what is left.
    if (!takeCommon(args, common, error))
        return fail(BadInput, error);
    // A missing or unknown subcommand falls through to the usage as the error.
    const QString sub = args.positional().value(0);
    if (sub == QStringLiteral("typos"))
        return runTypos(args, common);
    if (sub == QStringLiteral("template"))
        return runTemplate(args, common);
    if (sub == QStringLiteral("combos"))
        return runCombos(args, common);
    return fail(BadInput, kUsage);
}

} // namespace quintor::cli
