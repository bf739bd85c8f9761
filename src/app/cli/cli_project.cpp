// The project commands of quintor-cli.

#include "app/cli/cli_project.h"
#include "app/cli/cli.h"
#include "app/cli/cli_input_report.h"
#include "data/document.h"
#include "data/project_lock.h"
#include "data/project_store.h"
#include "lookup/domain_export.h"
#include "names/domain_input.h"
#include "platform/code_page.h"
#include "platform/file_set.h"
#include "platform/prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace quintor::cli {

// code starts as BadInput, so both name checks only set error; only a failed OpenProject turns it
// into FileFailed.
bool openByName(CVelmarDoc &doc, CliPrompt &prompt, const QString &name, ExitCode &code, QString &error)
{
    code = BadInput;
    if (!IsValidProjectName(name)) {
        error = QStringLiteral("\"%1\" is not a valid project name").arg(name);
        return false;
    }
    // FindProjectName resolves the stored project for the given name; the path below is built from
    // what it found, not from the typed text.
    const QString found = FindProjectName(name);
    if (found.isEmpty()) {
        error = QStringLiteral("no project named \"%1\" in %2").arg(name, GetDataDirectory());
        return false;
    }
    const QString path = BuildProjectPath(found, QString(), false);
    if (!doc.OpenProject(path)) {
        code = FileFailed;
        // take joins the core's held-back messages onto the error and clears them, so the
        // CliPrompt's flush does not print them a second time.
        error = prompt.take(QStringLiteral("cannot open project \"%1\"").arg(name));
        return false;
    }
    return true;
}

int runProject(Args args)
{
    // These take options of their own; a value given to an option is not a subcommand.
    const QString first = args.positional().value(0);
    // export, category and import-columns are handed the untouched Args before any option is taken
    // here, since they parse options of their own.
    if (first == QStringLiteral("export"))
        return runProjectExport(std::move(args));
    if (first == QStringLiteral("category"))
        return runProjectCategory(std::move(args));
    if (first == QStringLiteral("import-columns"))
        return runProjectImportColumns(std::move(args));
    // While prompt lives it is the process's prompt, so messages from the core during open, import
    // or save are held back and questions are answered without waiting on the user.
    CliPrompt prompt;
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool wait = args.takeFlag(QStringLiteral("--wait"));
    QString columns, error;
    ExitCode code = BadInput;
    // A malformed --columns fails with takeOption's own error text.
    if (!args.takeOption(QStringLiteral("--columns"), columns, error))
        return fail(BadInput, error);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList &p = args.positional();
    const QString sub = p.value(0);

    // With --json, the names are printed as one compact array on one line, so an empty list prints
    // "[]"; without it, one name per line, so an empty list prints nothing.
    if (sub == QStringLiteral("list") && p.size() == 1) {
        const QStringList names = ListProjects(QString());
        if (json)
            printOut(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact)) +
                     QLatin1Char('\n'));
        else
            for (const QString &n : names)
                printOut(n + QLatin1Char('\n'));
        return Success;
    }
    if (sub == QStringLiteral("new") && p.size() == 2) {
        const QString name = p.at(1);
        if (!IsValidProjectName(name))
            return fail(BadInput, QStringLiteral("\"%1\" is not a valid project name (no slashes, no \"..\")").arg(name));
        // A name is refused if a project is found under it or a file already exists at the path
        // built from it, so a stray file at that path also blocks creation.
        if (!FindProjectName(name).isEmpty() || QFileInfo::exists(BuildProjectPath(name, QString(), false)))
            return fail(BadInput, QStringLiteral("a project named \"%1\" exists already").arg(name));
        CVelmarDoc doc;
        // Every document in this file has setRemembersProjects(false) before it is created or
        // opened.
        doc.setRemembersProjects(false);
        if (!doc.NewProject(name))
            return fail(FileFailed, prompt.take(QStringLiteral("could not create project \"%1\"").arg(name)));
        // On success only the path of the new project file is printed.
        printOut(doc.pathName() + QLatin1Char('\n'));
        return Success;
    }
    if (sub == QStringLiteral("info") && p.size() == 2) {
        CVelmarDoc doc;
        doc.setRemembersProjects(false);
        if (!openByName(doc, prompt, p.at(1), code, error))
            return fail(code, error);
        const CDomainManagerData &t = doc.domains();
        if (json) {
            // The counts and lists go into one JSON object printed as a single line; next_sid is
            // cast so that it is stored as a 64-bit integer.
            QJsonObject o{{QStringLiteral("rows"), t.GetSize()},
                          {QStringLiteral("headings"), QJsonArray::fromStringList(t.headings().names())},
                          {QStringLiteral("categories"), QJsonArray::fromStringList(t.categories)},
                          {QStringLiteral("finder_records"), doc.finder().size()},
                          {QStringLiteral("next_sid"), static_cast<qint64>(t.nextSid)},
                          {QStringLiteral("pivot"), t.GetPivotText()}};
            printOut(toJsonLine(o));
        } else {
            printOut(QStringLiteral("Project: %1\nFile: %2\nRows: %3\nHeadings: %4\nCategories: %5\nFinder records: "
                                    "%6\nNext SID: %7\nSelected domain: %8\n")
                         .arg(doc.GetProjectName(), doc.pathName())
                         .arg(t.GetSize())
                         .arg(t.headings().names().join(QStringLiteral(", ")), t.categories.join(QStringLiteral(", ")))
                         .arg(doc.finder().size())
                         .arg(t.nextSid)
                         .arg(t.GetPivotText()));
        }
        // What could be read is shown; the status says that it is not the whole project.
        return doc.lastLoadErrors().isEmpty() ? Success : FileFailed;
    }
    if (sub == QStringLiteral("import") && p.size() == 3) {
        // The lock is taken before the project is opened and lives until this branch returns,
        // through the save; --wait decides what lockForWriting does when the lock is held
        // elsewhere.
        ProjectLock lock(QStringLiteral("quintor-cli project import"));
        if (const ExitCode status = lockForWriting(lock, p.at(1), wait, error); status != Success)
            return fail(status, error);
        CVelmarDoc doc;
        doc.setRemembersProjects(false);
        if (!openByName(doc, prompt, p.at(1), code, error))
            return fail(code, error);
        const QString file = p.at(2);
        // A non-empty reason means the path is not a regular file, for example a directory, and
        // nothing is read.
        if (const QString why = NotRegularFileReason(file); !why.isEmpty())
            return fail(BadInput, QStringLiteral("cannot read %1").arg(why));
        // The file is opened only to prove that it can be read; it is closed again before either
        // import, which read it by path.
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return fail(BadInput, QStringLiteral("cannot read %1: %2").arg(file, f.errorString()));
        int added = 0;
        std::optional<AddNamesResult> report;
        // A ".zur" suffix in any case selects the legacy import, which returns the count added;
        // report stays empty on this path.
        if (file.endsWith(QStringLiteral(".zur"), Qt::CaseInsensitive)) {
            f.close();
            added = doc.ImportLegacy(file);
        } else {
            // A text file goes through the input rules with no TLDs ticked: names that
            // carry a dot are added, bare words are not.
            f.close();
            {
                // The inner braces end the Edit before the error check and the save; when nothing
                // was added, setUnchanged keeps the edit from counting as a change.
                CVelmarDoc::Edit edit = doc.edit();
                report = ImportNamesFile(file, edit.domains());
                if (report->added == 0)
                    edit.setUnchanged();
            }
            // A read error from the text import fails the command only after the edit has ended.
            if (!report->error.isEmpty())
                return fail(BadInput, report->error);
            added = report->added;
        }
        // The project is saved only when rows were added, so an import that adds nothing writes
        // nothing and still ends with Success.
        if (added > 0 && doc.SaveProject() != CVelmarDoc::SaveResult::Saved)
            return fail(FileFailed, prompt.take(QStringLiteral("could not save project \"%1\"").arg(p.at(1))));
        // Held-back core messages go to stderr before the result is printed.
        prompt.flush();
        // The JSON report exists only for a text import; a legacy import always prints just its
        // count.
        if (report && json)
            printOut(toJsonLine(addReportJson(*report)));
        else
            printOut(QString::number(added) + QLatin1Char('\n'));
        if (report)
            printAddReport(*report);
        return Success;
    }
    if (sub == QStringLiteral("rows") && p.size() == 2) {
        CVelmarDoc doc;
        doc.setRemembersProjects(false);
        if (!openByName(doc, prompt, p.at(1), code, error))
            return fail(code, error);
        const CDomainManagerData &t = doc.domains();
        // Without --columns every heading is shown, joined with commas; a given spec is checked
        // first, and any unknown name fails the command.
        if (columns.isEmpty())
            columns = t.headings().names().join(QLatin1Char(','));
        else if (const QStringList unknown = UnknownColumnNames(t, ColumnNamesOfSpec(columns)); !unknown.isEmpty())
            return fail(BadInput, UnknownColumnsMessage(t, unknown));
        QList<int> order;
        order.reserve(static_cast<qsizetype>(t.displayList.size()));
        // Rows follow displayList, mapped from SID to row index; a SID that has no row
        // (FindRowBySid below 0) is skipped.
        for (quint32 sid : t.displayList) {
            const int row = t.FindRowBySid(sid);
            if (row >= 0)
                order << row;
        }
        QString text;
        // The split below takes CopySelectedRowsAsText's text as CRLF-separated lines of
        // tab-separated cells.
        t.CopySelectedRowsAsText(order, columns, text);
        // Cell by cell, so that what a server put into a cell cannot pass for a separator.
        QString safe;
        // Empty lines are dropped, and each line is rebuilt cell by cell through TabSeparatedLine.
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            safe += TabSeparatedLine(line.split(QLatin1Char('\t')));
        printOut(safe);
        return Success;
    }
    return fail(BadInput, QStringLiteral("usage: project new NAME | list | info NAME [--json] | import NAME FILE [--wait] | rows NAME "
                                         "[--columns \"#,Domain,...\"] | export NAME ... | category NAME ... | "
                                         "import-columns NAME FILE.csv"));
}

} // namespace quintor::cli
