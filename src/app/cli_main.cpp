// quintor-cli: the headless front end over the same core as the desktop program.

#include "app/cli/cli.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace quintor;
using namespace quintor::cli;

namespace {

// Besides --help, this text feeds commandUsage, which picks out a command's lines by their indent:
// two spaces before a command line and at least eight before its continuation lines. It is decoded
// as Latin-1, so it must stay within that character set.
const char *const kUsage =
    "Usage: quintor-cli [--config DIR] [--data DIR] [--verbose] COMMAND ...\n"
    "\n"
    "Global options:\n"
    "  --config DIR   settings root (also $QUINTOR_CONFIG_HOME); settings live in DIR/Tolvane Technologies/\n"
    "  --data DIR     data store path, where projects live (also $QUINTOR_DATA_HOME)\n"
    "  --verbose      say on stderr why lookups failed, what the queue did, what was saved\n"
    "\n"
    "Commands:\n"
    "  whois DOMAIN [--server HOST[:PORT]] [--timeout MS]\n"
    "        query the whois server of DOMAIN (or the one given); prints server, query and raw answer\n"
    "  server DOMAIN [--json]\n"
    "        the server, port, command line and query line a lookup of DOMAIN would use\n"
    "  parse --server HOST [--domain NAME] [FILE|-] [--json]\n"
    "        read a whois answer as the engine does: status, registrar, dates, name servers, referral, cleaned text\n"
    "        (--domain: an RDAP answer must be the domain object of NAME)\n"
    "  parse --server HOST [--domain NAME] --batch FILE|FOLDER...\n"
    "        read many saved answers (a folder: its files, sorted); one JSON line each, with \"file\"\n"
    "  whois-config tlds [--json]                the TLD list with servers\n"
    "  whois-config set-tld TLD SERVER           set (or add) the whois server of a TLD\n"
    "  whois-config set SERVER NAME VALUE        write one value of a server record\n"
    "  whois-config get SERVER NAME              read one value (built-in defaults fill missing ones)\n"
    "  whois-config set-selftest-name TLD NAME   the registered name the self-test asks about (default nic.TLD)\n"
    "  whois-config selftest [TLD... | --all | --tld-set NAME] [--json]\n"
    "        ask each TLD's server about a registered and a free name and tell whether its settings read both\n"
    "        right (exit 2: not); --all: every TLD of the list and the TLD table, --tld-set: those of a set;\n"
    "        many servers at once, each within its limits; a summary of passed, failed and no service\n"
    "  whois-config set-protocol TLD auto|rdap|whois  how lookups of TLD ask (auto: RDAP where the bootstrap\n"
    "                                            lists the TLD, whois otherwise and when RDAP cannot be reached)\n"
    "  whois-config get-protocol TLD             the protocol of TLD\n"
    "  whois-config update-tlds --from FILE      take the TLDs' whois hosts from a snapshot of IANA's data\n"
    "                                            (whoisserver-world's whoisservers.json or one TLD's file)\n"
    "  rdap-bootstrap update [--from FILE|URL]   replace the RDAP bootstrap (default: IANA's dns.json)\n"
    "  rdap-bootstrap url DOMAIN                 the RDAP address a lookup of DOMAIN asks, or \"whois\"\n"
    "  project new NAME                          create an empty project in the data store path\n"
    "  project list [--json]                     the projects of the data store path\n"
    "  project info NAME [--json]                rows, headings, categories, finder records, next SID\n"
    "  project import NAME FILE [--wait]         add the names of FILE (.zur portfolio or text) to the project\n"
    "  project rows NAME [--columns \"#,Domain,...\"]  the rows as tab-separated text, in display order\n"
    "  project export NAME --format csv|tsv|txt|xml [--columns \"#,Domain,...\"] [--category CATEGORY]\n"
    "        [--filter LETTER|#] [--selected DOMAIN...] [--out FILE]\n"
    "        the listed rows as the domain list shows them: csv (UTF-8 with BOM, column names first, formulas\n"
    "        guarded), tsv (the tab-separated copy), txt (names, UTF-16LE), xml (raw whois, UTF-16LE); to FILE\n"
    "        (replaced only after a complete write) or standard output\n"
    "  project category NAME list [--json]       the categories in order with their member counts\n"
    "  project category NAME set|clear DOMAIN CATEGORY [--wait]   add DOMAIN to CATEGORY or take it out\n"
    "  project category NAME move CATEGORY up|down [--wait]       move a category in the list\n"
    "  project import-columns NAME FILE.csv [--wait]   write the notes, home page token and default subdomain\n"
    "                                            columns of FILE into the rows of its domains\n"
    "  check NAME... [--file FILE] [--tld com,net | --tld-set NAME] [--project NAME [--wait]] [--full-whois]\n"
    "        [--recheck] [--json]\n"
    "        add names to the Domain Finder and check them; one line per finished name (--tld-set: the TLDs of\n"
    "        a set: Popular, Default, All generic, All country code, or one of your own)\n"
    "  lookup --project NAME [--kinds whois,whois-forced,dns,mx,ping] (--all | DOMAIN...) [--force] [--json] [--wait]\n"
    "        look up portfolio rows that are due (--force: whatever their age); one line per stored result\n"
    "  monitor --project NAME [--once [--wait]] [--json]\n"
    "        the automatic monitor without a window: the lookups switched on in the alert settings, alerts\n"
    "        delivered (mail, web script) and printed when the queue runs empty; runs until SIGTERM/SIGINT\n"
    "        (--once: every row once, deliver, exit; exit 2 when a delivery failed); saves the project. It takes\n"
    "        the project's lock for each run only, and skips runs while another program (the window) has it\n"
    "  fetch URL [--head] [--no-redirect] [--post FORM] [--max-bytes N] [--size] [--progress] [--json]\n"
    "        one web request as the program makes it: status, final URL, headers and the page as text\n"
    "        (--size: only its size); --progress tells the connection stages on stderr; exit 2 on failure\n"
    "  mail-test                                 send the alert test mail with the current settings; prints\n"
    "                                            the server's last reply (exit 2: not sent)\n"
    "  mail-password set [--store-in-profile]    keep the SMTP password (read from standard input) in the\n"
    "                                            desktop keyring, or with the option in the profile in the clear\n"
    "  mail-password status|clear                where the password is kept (keyring, profile, none); remove it\n"
    "  generate typos WORD... [--file FILE] [--kinds missing,swapped,duplicate,qwerty] [--limit N]\n"
    "        misspellings of each word (or each line of FILE, read as it goes), one per line, word by word\n"
    "  generate template TEMPLATE [--tld com,net] [--limit N]\n"
    "        every word of TEMPLATE (? a digit or letter, & a letter, # a digit), in order; --tld crosses them\n"
    "  generate combos [--left FILE] [--middle FILE] [--right FILE] [--hyphens] [--tld com,net] [--limit N]\n"
    "        the words of the lists alone, in pairs and in threes, each combination once, as they are made\n"
    "  generate ... --to-finder --project NAME [--tld com,net] [--wait]\n"
    "        add the names to the project's Domain Finder instead (TLDs: --tld or the ticked ones); at most\n"
    "        the \"Generator Finder Limit\" setting's number of names (1,000,000) go in one go\n"
    "  keywords --project NAME list [LIST] [--json]   the five keyword lists (A..E) and their sizes, or one list\n"
    "  keywords --project NAME add LIST WORD... | add LIST --file FILE | clear LIST | copy LIST TO_LIST\n"
    "  keywords --project NAME export LIST [--out FILE] [--csv | --tab]   one entry a line (a file: UTF-16, CR LF)\n"
    "  keywords --project NAME sort LIST [--by alpha|length|words] [--desc] | dedupe LIST\n"
    "  keywords --project NAME replace LIST FIND REPLACEMENT [--multiply] | case LIST lower|upper|first\n"
    "  keywords --project NAME clean LIST (--chars CHARS | --preset N) [--at POSITION] | clean-text LIST TEXT...\n"
    "  keywords --project NAME repeated LIST chars|spaces | delete-words LIST less|equal|more N\n"
    "  keywords --project NAME delete-containing LIST WORD... [--at POSITION] | recombine LIST\n"
    "  keywords --project NAME append LIST WORD... --at start|end [--multiply] | wrap LIST phrase|exact|broad [--multiply]\n"
    "        the keyword list toolkit; POSITION is start, end, middle, anywhere (the default) or start-or-end;\n"
    "        a command that changes the list saves the project (and takes --wait)\n"
    "  settings get SECTION KEY                  one entry of the application profile\n"
    "  settings set SECTION KEY VALUE            write one entry (a number is stored as a number)\n"
    "\n"
    "Projects in use:\n"
    "  A command that changes a project holds the project's lock while it runs, as the window does while the\n"
    "  project is open. When another program holds it, the command changes nothing and exits with status 2,\n"
    "  naming the holder (\"project P is open in Quintor (pid 1234) since 10:02\"); with --wait it waits until\n"
    "  the project is free and then goes ahead. Commands that only read a project never wait. A save that finds\n"
    "  the project's files changed by another program since they were read writes nothing (exit status 2).\n";

} // namespace

namespace {

// The usage of one command: its lines of the general usage, with their continuation lines.
QString commandUsage(const QString &command)
{
    const QStringList lines = QString::fromLatin1(kUsage).split(QLatin1Char('\n'));
    // The trailing space keeps "  whois " from matching the "  whois-config ..." lines.
    const QString head = QStringLiteral("  ") + command + QLatin1Char(' ');
    QString text = QStringLiteral("Usage: quintor-cli [--config DIR] [--data DIR] [--verbose] ") + command +
                   QStringLiteral(" ...\n\n");
    bool inCommand = false;
    for (const QString &line : lines) {
        // Each line starting with the head turns collection on, so all of a command's usage lines
        // are gathered, for example every "whois-config" form. A blank line or another command's
        // line turns it off.
        if (line.startsWith(head))
            inCommand = true;
        else if (!line.startsWith(QStringLiteral("        ")))
            inCommand = false; // continuation lines are indented further
        if (inCommand)
            text += line + QLatin1Char('\n');
    }
    return text;
}

int runCommandLine(const QStringList &arguments)
{
    QStringList words = arguments;
    // Global options come before the command.
    while (!words.isEmpty() && words.first().startsWith(QStringLiteral("--"))) {
        const QString opt = words.takeFirst();
        if (opt == QStringLiteral("--help") || opt == QStringLiteral("-h")) {
            printOut(QString::fromLatin1(kUsage));
            return Success;
        }
        if (opt == QStringLiteral("--verbose")) {
            setVerboseLogging(true);
            continue;
        }
        if (opt != QStringLiteral("--config") && opt != QStringLiteral("--data"))
            return fail(BadInput, QStringLiteral("unknown option %1 (see --help)").arg(opt));
        // A missing or empty directory value is refused rather than swallowing the command name.
        if (words.isEmpty() || words.first().isEmpty())
            return fail(BadInput, QStringLiteral("%1 needs a directory").arg(opt));
        const QString dir = words.takeFirst();
        if (opt == QStringLiteral("--config")) {
            // The directory is both exported in the environment and set as the config root, so any
            // code that reads QUINTOR_CONFIG_HOME sees the same root.
            qputenv("QUINTOR_CONFIG_HOME", dir.toLocal8Bit());
            setConfigRoot(dir);
        } else {
            setDataStoreOverride(dir);
        }
    }
    if (words.isEmpty()) {
        // With no command, the usage goes to stderr and the exit status is BadInput rather than
        // Success.
        printErr(QString::fromLatin1(kUsage).trimmed());
        return BadInput;
    }
    const QString command = words.takeFirst();
    // "--help" or "-h" anywhere after the command prints only that command's lines; "help --help"
    // instead falls through to the full usage below.
    if (command != QStringLiteral("help") &&
        (words.contains(QStringLiteral("--help")) || words.contains(QStringLiteral("-h")))) {
        const QString usage = commandUsage(command);
        // The header ends in "\n\n" and contains no "\n  ", so this finds "\n  " only when at
        // least one usage line matched; "frob --help" finds none and fails as an unknown command.
        if (!usage.contains(QStringLiteral("\n  ")))
            return fail(BadInput, QStringLiteral("unknown command \"%1\" (see --help)").arg(command));
        printOut(usage);
        return Success;
    }
    // Settings stored by an earlier version must not hold back today's defaults.
    UpgradeStoredWhoisDefaults();
    // Args is built from the words left after the global options and the command name have been
    // removed.
    Args args(words);
    if (command == QStringLiteral("whois"))
        return runWhois(std::move(args));
    if (command == QStringLiteral("server"))
        return runServer(std::move(args));
    if (command == QStringLiteral("parse"))
        return runParse(std::move(args));
    if (command == QStringLiteral("whois-config"))
        return runWhoisConfig(std::move(args));
    if (command == QStringLiteral("rdap-bootstrap"))
        return runRdapBootstrap(std::move(args));
    if (command == QStringLiteral("project"))
        return runProject(std::move(args));
    if (command == QStringLiteral("check"))
        return runCheck(std::move(args));
    if (command == QStringLiteral("lookup"))
        return runLookup(std::move(args));
    if (command == QStringLiteral("monitor"))
        return runMonitor(std::move(args));
    if (command == QStringLiteral("mail-test"))
        return runMailTest(std::move(args));
    if (command == QStringLiteral("mail-password"))
        return runMailPassword(std::move(args));
    if (command == QStringLiteral("settings"))
        return runSettings(std::move(args));
    if (command == QStringLiteral("fetch"))
        return runFetch(std::move(args));
    if (command == QStringLiteral("generate"))
        return runGenerate(std::move(args));
    if (command == QStringLiteral("keywords"))
        return runKeywords(std::move(args));
    if (command == QStringLiteral("help")) {
        printOut(QString::fromLatin1(kUsage));
        return Success;
    }
    // Any command not dispatched above fails here with BadInput.
    return fail(BadInput, QStringLiteral("unknown command \"%1\" (see --help)").arg(command));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quintor-cli"));
    // The application and organization names are set before any command runs, so anything that
    // reads them sees these values.
    QCoreApplication::setOrganizationName(QLatin1String(kCompanyKey));

    // mid(1) drops the program path, so the first word is a global option or the command.
    int status = runCommandLine(app.arguments().mid(1));
    // What a command printed counts only when it reached its reader: a full disk or a closed
    // pipe behind standard output is a failure, said with its cause.
    errno = 0;
    // A command that failed has said why already.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == Success) {
        const int error = errno;
        // A write error recorded earlier by standardOutputError takes precedence over errno from
        // this flush. When both are zero, the message says only "write error".
        const int cause = standardOutputError() ? standardOutputError() : error;
        printErr(QStringLiteral("quintor-cli: cannot write standard output: %1")
                     .arg(cause ? QString::fromLocal8Bit(std::strerror(cause)) : QStringLiteral("write error")));
        // Output that did not reach its reader turns an otherwise successful run into FileFailed.
        status = FileFailed;
    }
    return status;
}
