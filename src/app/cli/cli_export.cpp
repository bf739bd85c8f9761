// quintor-cli project export, category and import-columns: the domain list's copy, export
// and category commands without a window.

#include "app/cli/cli_project.h"
#include "data/categories.h"
#include "data/document.h"
#include "data/project_lock.h"
#include "data/record_edits.h"
#include "lookup/domain_export.h"
#include "platform/file_set.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quintor::cli {

namespace {

// Printed when the project name or --format is missing or wrong, or when extra words follow the
// name without --selected.
const QString kExportUsage = QStringLiteral(
    "usage: project export NAME --format csv|tsv|txt|xml [--columns \"#,Domain,...\"] [--category CATEGORY] "
    "[--filter LETTER] [--selected DOMAIN...] [--out FILE]");
const QString kCategoryUsage = QStringLiteral(
    "usage: project category NAME list [--json] | set DOMAIN CATEGORY | clear DOMAIN CATEGORY | move CATEGORY up|down "
    "[--wait]");
const QString kImportUsage = QStringLiteral("usage: project import-columns NAME FILE.csv [--wait]");

bool formatFromName(const QString &name, ExportFormat &format)
{
    // An empty name, which is what an omitted --format leaves, matches nothing and returns false
    // with format unchanged.
    if (name == QStringLiteral("csv"))
        format = ExportFormat::Csv;
    else if (name == QStringLiteral("tsv"))
        format = ExportFormat::Tsv;
    else if (name == QStringLiteral("txt"))
        format = ExportFormat::Names;
    else if (name == QStringLiteral("xml"))
        format = ExportFormat::RawWhois;
    else
        return false;
    return true;
}

// "Q" or "q" is the gallery's letter filter, "#" the digits; a longer text is a filter name.
QString filterName(const QString &value)
{
    // "q" becomes "Alpha Q" and "#" becomes "Alpha #"; "ab" is returned as given.
    if (value.size() == 1 && (value.at(0).isLetter() || value == QStringLiteral("#")))
        return QStringLiteral("Alpha ") + value.toUpper();
    return value;
}

// Saves a changed project; false with the error printed.
bool saveChanged(CVelmarDoc &doc, CliPrompt &prompt, const QString &name)
{
    // An unmodified project returns true without writing anything.
    if (!doc.isModified() || doc.SaveProject() == CVelmarDoc::SaveResult::Saved)
        return true;
    fail(FileFailed, prompt.take(QStringLiteral("could not save project \"%1\"").arg(name)));
    return false;
}

} // namespace

int runProjectExport(Args args)
{
    CliPrompt prompt;
    QString formatText, columnsText, category, filter, out, error;
    // Each absent option leaves its string empty, so empty means "not given" in the checks below.
    for (const auto &[option, value] : {std::pair{QStringLiteral("--format"), &formatText},
                                        {QStringLiteral("--columns"), &columnsText},
                                        {QStringLiteral("--category"), &category},
                                        {QStringLiteral("--filter"), &filter},
                                        {QStringLiteral("--out"), &out}}) {
        if (!args.takeOption(option, *value, error))
            return fail(BadInput, error);
    }
    // The domains for --selected are the positional words after the project name, not a value of
    // the flag.
    const bool selectedOnly = args.takeFlag(QStringLiteral("--selected"));
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList &p = args.positional();
    ExportFormat format = ExportFormat::Csv;
    if (p.size() < 2 || !formatFromName(formatText, format))
        return fail(BadInput, kExportUsage);
    QStringList selected;
    // Each word may hold several domains, split by SplitTextList.
    for (const QString &word : p.mid(2))
        selected << SplitTextList(word);
    // Requires domains exactly when --selected is given. "--selected" alone gives isEmpty true ==
    // true, an error; "a.com" without --selected gives false == false, also an error. The second
    // test catches words that split to nothing.
    if (selected.isEmpty() == selectedOnly || (!selectedOnly && p.size() > 2))
        return fail(BadInput, selectedOnly ? QStringLiteral("--selected needs at least one domain") : kExportUsage);
    // Both options set the single document filter, so only one may be given.
    if (!category.isEmpty() && !filter.isEmpty())
        return fail(BadInput, QStringLiteral("--category and --filter cannot be used together"));

    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    // openByName may replace this code with a more fitting one for the failure it reports.
    ExitCode code = BadInput;
    if (!openByName(doc, prompt, p.at(1), code, error))
        return fail(code, error);
    const CDomainManagerData &t = doc.domains();
    if (!category.isEmpty()) {
        // The category found is used in place of the typed text.
        const QString found = FindCategory(t, category);
        if (found.isEmpty())
            return fail(BadInput, QStringLiteral("no category \"%1\" in project \"%2\"").arg(category, p.at(1)));
        doc.SetDocumentFilter(found);
    } else if (!filter.isEmpty()) {
        const QString name = filterName(filter);
        if (!IsFilterName(t, name))
            return fail(BadInput, QStringLiteral("\"%1\" is no filter (a letter, \"#\" or a category)").arg(filter));
        doc.SetDocumentFilter(name);
    }

    ExportRequest request;
    request.columns = ColumnNamesOfSpec(columnsText.isEmpty() ? kDefaultExportColumns : columnsText);
    // Only user-given column lists are checked; the default list is used as it is.
    if (!columnsText.isEmpty()) {
        if (const QStringList unknown = UnknownColumnNames(t, request.columns); !unknown.isEmpty())
            return fail(BadInput, UnknownColumnsMessage(t, unknown));
    }
    request.taggedEmails = doc.taggedEmails();
    request.progressTitle = ExportText::ExportProgress;
    if (selectedOnly) {
        QStringList notShown;
        // Domains that are not found are named on standard error and skipped; the export goes on
        // with the rest.
        request.positions = DisplayPositionsOfDomains(t, selected, &notShown);
        for (const QString &name : std::as_const(notShown))
            printErr(QStringLiteral("quintor-cli: %1 is not among the listed domains; left out").arg(name));
    } else {
        request.positions = AllDisplayPositions(t);
    }
    // Checked after the warnings, so a --selected list with no matching domain ends here.
    if (request.positions.empty())
        return fail(BadInput, QStringLiteral("no rows to export"));
    if (request.columns.isEmpty())
        return fail(BadInput, QStringLiteral("no columns to export"));

    ExportResult result;
    if (!out.isEmpty()) {
        result = ExportToFile(out, format, t, request);
    } else {
        // Export data goes to standard output; the row count and messages go to standard error, so
        // a redirected stream holds only the export.
        QFile stdOut;
        if (!stdOut.open(stdout, QIODevice::WriteOnly))
            return fail(FileFailed, QStringLiteral("cannot write to standard output"));
        result = WriteExport(stdOut, format, t, request);
        // Cleared so a nonzero errno below comes from these flushes; otherwise the message falls
        // back to Qt's error string.
        errno = 0;
        // Checks the Qt buffer, the C stdio buffer and the stream's sticky error flag, so a write
        // failure hidden in any layer fails the export.
        if (!stdOut.flush() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            const int cause = errno;
            result.ok = false;
            result.error = QStringLiteral("cannot write standard output: %1")
                               .arg(cause ? QString::fromLocal8Bit(std::strerror(cause)) : stdOut.errorString());
        }
    }
    if (!result.ok)
        return fail(FileFailed, QStringLiteral("export failed: %1").arg(result.error));
    prompt.flush();
    printErr(QStringLiteral("quintor-cli: %1 rows exported").arg(result.rows));
    return Success;
}

int runProjectCategory(Args args)
{
    CliPrompt prompt;
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool wait = args.takeFlag(QStringLiteral("--wait"));
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList &p = args.positional();
    // value() returns an empty string when there are too few words, so a short command fails the
    // known test.
    const QString sub = p.value(2);
    // Word counts include the subcommand word and the project name: "list" takes 3 words; "set",
    // "clear" and "move" take 5, and "move" must end in up or down.
    const bool known = (sub == QStringLiteral("list") && p.size() == 3) ||
                       ((sub == QStringLiteral("set") || sub == QStringLiteral("clear")) && p.size() == 5) ||
                       (sub == QStringLiteral("move") && p.size() == 5 &&
                        (p.at(4) == QStringLiteral("up") || p.at(4) == QStringLiteral("down")));
    if (!known)
        return fail(BadInput, kCategoryUsage);

    QString error;
    // Listing only reads the project.
    ProjectLock lock(QStringLiteral("quintor-cli project category"));
    // Every subcommand except list locks the project before opening it.
    if (sub != QStringLiteral("list")) {
        if (const ExitCode status = lockForWriting(lock, p.at(1), wait, error); status != Success)
            return fail(status, error);
    }
    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    ExitCode code = BadInput;
    if (!openByName(doc, prompt, p.at(1), code, error))
        return fail(code, error);
    const CDomainManagerData &t = doc.domains();

    if (sub == QStringLiteral("list")) {
        QJsonArray list;
        for (const QString &c : t.categories) {
            int members = 0;
            // Every row is checked for each category, so the work grows with categories times
            // rows.
            for (int r = 0; r < t.GetSize(); ++r)
                members += IsCategoryMember(t, r, c) ? 1 : 0;
            if (json)
                list.append(QJsonObject{{QStringLiteral("name"), c}, {QStringLiteral("members"), members}});
            else
                printOut(QStringLiteral("%1\t%2\n").arg(c).arg(members));
        }
        if (json)
            printOut(toJsonLine(QJsonObject{{QStringLiteral("categories"), list}}));
        return Success;
    }

    if (sub == QStringLiteral("move")) {
        const QString found = FindCategory(t, p.at(3));
        if (found.isEmpty())
            return fail(BadInput, QStringLiteral("no category \"%1\" in project \"%2\"").arg(p.at(3), p.at(1)));
        // The category's current index is passed to MoveCategory; the number printed is one more
        // than its result.
        const int at =
            MoveCategory(doc, static_cast<int>(t.categories.indexOf(found)), p.at(4) == QStringLiteral("up"));
        if (!saveChanged(doc, prompt, p.at(1)))
            return FileFailed;
        prompt.flush();
        printOut(QString::number(at + 1) + QLatin1Char('\n'));
        return Success;
    }

    const QString domain = p.at(3);
    const QString found = FindCategory(t, p.at(4));
    // A category that is missing, or that IsAllDomains matches, is refused with the same message.
    if (found.isEmpty() || IsAllDomains(found))
        return fail(BadInput, QStringLiteral("\"%1\" is no category a domain can join").arg(p.at(4)));
    // FindDomainRow returns a negative row for a domain that is not in the project.
    const int row = t.FindDomainRow(domain);
    if (row < 0)
        return fail(BadInput, QStringLiteral("no domain \"%1\" in project \"%2\"").arg(domain, p.at(1)));
    // Acts on one domain and one category; the printed number is the count the edit function
    // returns.
    const int written = sub == QStringLiteral("set") ? AddDomainsToCategories(doc, {domain}, {found})
                                                     : RemoveDomainsFromCategories(doc, {domain}, {found});
    if (!saveChanged(doc, prompt, p.at(1)))
        return FileFailed;
    prompt.flush();
    printOut(QString::number(written) + QLatin1Char('\n'));
    return Success;
}

int runProjectImportColumns(Args args)
{
    CliPrompt prompt;
    const bool wait = args.takeFlag(QStringLiteral("--wait"));
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList &p = args.positional();
    if (p.size() != 3)
        return fail(BadInput, kImportUsage);
    const QString file = p.at(2);
    // Directories pass this check and are refused just below with the open error.
    if (const QString why = NotRegularFileReason(file); !why.isEmpty() && !QFileInfo(file).isDir())
        return fail(BadInput, QStringLiteral("cannot read %1").arg(why));
    // Opening the file once before locking means an unreadable file fails at once, without waiting
    // on the lock.
    QFile probe(file);
    if (QFileInfo(file).isDir() || !probe.open(QIODevice::ReadOnly))
        return fail(BadInput, QStringLiteral("cannot read %1: %2").arg(file, probe.errorString()));
    probe.close();

    QString error;
    ProjectLock lock(QStringLiteral("quintor-cli project import-columns"));
    if (const ExitCode status = lockForWriting(lock, p.at(1), wait, error); status != Success)
        return fail(status, error);
    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    ExitCode code = BadInput;
    if (!openByName(doc, prompt, p.at(1), code, error))
        return fail(code, error);
    const int written = ImportColumnData(&doc, file);
    // A negative count means the import failed; the message comes from prompt.take.
    if (written < 0)
        return fail(BadInput, prompt.take(file));
    if (!saveChanged(doc, prompt, p.at(1)))
        return FileFailed;
    prompt.flush();
    printOut(QString::number(written) + QLatin1Char('\n'));
    return Success;
}

} // namespace quintor::cli
