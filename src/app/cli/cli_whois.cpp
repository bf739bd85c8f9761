// The whois commands of quintor-cli: query, server, parse and the settings store.

#include "app/cli/cli.h"
#include "lookup/tld_selftest.h"
#include "net/rdap_bootstrap.h"
#include "net/tld_table.h"
#include "platform/code_page.h"
#include "platform/file_set.h"
#include "platform/settings_tree.h"
#include "whois/rdap_record.h"
#include "whois/whois_client.h"
#include "whois/whois_date.h"
#include "whois/whois_parser.h"
#include "whois/whois_record.h"
#include "whois/whois_settings.h"
#include "whois/whois_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace quintor::cli {

namespace {

// Shows CR and LF of a protocol line the way they are written in the code.
QString visibleLine(const QString &line)
{
    // Escapes each CR and LF as the two-character sequences backslash-r and backslash-n, so the
    // printed query line shows exactly which line ending is sent; for example "example.com"
    // followed by CR LF prints as example.com\r\n.
    QString out = line;
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out;
}

// Splits at the last colon, so "whois.example:4343" gives host "whois.example" and port 4343. Text
// without a colon becomes the host unchanged, and port is left as the caller set it. ":43",
// "host:" and "host:70000" all fail with error set.
bool parseHostPort(const QString &text, QString &host, int &port, QString &error)
{
    // Set before the colon search so that the no-colon return already holds the whole text as the
    // host.
    host = text;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    bool ok = false;
    const int p = text.mid(colon + 1).toInt(&ok);
    // An empty or non-numeric tail fails toInt, and colon == 0 means there is no host part before
    // the port.
    if (!ok || p <= 0 || p > 65535 || colon == 0) {
        error = QStringLiteral("bad server \"%1\": expected HOST or HOST:PORT").arg(text);
        return false;
    }
    // host and port change only after every check has passed.
    host = text.left(colon);
    port = p;
    return true;
}

QString isoDate(const OleDateTime &d)
{
    // An invalid date prints as an empty string, which callers turn into "-" for text output.
    return d.isValid() ? d.date().toString(Qt::ISODate) : QString();
}

QJsonValue jsonDate(const OleDateTime &d)
{
    // An invalid date becomes JSON null rather than an empty string, so JSON readers can test for
    // absence.
    return d.isValid() ? QJsonValue(d.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// Reads a value as the engine does, built-in defaults included.
QString readValueAsEngine(const QString &server, const QString &name)
{
    // Each named value goes through its own getter, which falls back to its built-in default when
    // the server record lacks it.
    if (name == WhoisValue::Port)
        return QString::number(GetWhoisPort(server));
    if (name == WhoisValue::MaxConnections)
        return QString::number(GetMaxConnections(server));
    if (name == WhoisValue::IntervalSecs)
        return QString::number(GetIntervalSecs(server));
    if (name == WhoisValue::CommandLine)
        return GetWhoisCommandLine(server);
    if (name == WhoisValue::SearchToken)
        return GetSearchToken(server);
    if (name == WhoisValue::WhoisServerToken)
        return GetReferralToken(server);
    // The two cleanup token names map to slots 0 and 1 of the same getter.
    if (name == WhoisValue::CleanupToken1)
        return GetCleanupToken(server, 0);
    if (name == WhoisValue::CleanupToken2)
        return GetCleanupToken(server, 1);
    if (name == WhoisValue::DateFormat)
        return GetDateFormat(server);
    if (name == WhoisValue::HttpProxy)
        return GetHttpProxy(server);
    // Any other name is read as an extraction-token list, with that name's built-in list as the
    // fallback.
    return GetExtractionTokens(server, name, BuiltInListForTokenName(name));
}

} // namespace

int runWhois(Args args)
{
    // takeOption consumes each option and its value before the unknown-option and positional
    // checks, so those checks see only what is left.
    QString serverText, timeoutText, error;
    if (!args.takeOption(QStringLiteral("--server"), serverText, error) ||
        !args.takeOption(QStringLiteral("--timeout"), timeoutText, error))
        return fail(BadInput, error);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    // Exactly one positional argument is accepted: the domain.
    if (args.positional().size() != 1)
        return fail(BadInput, QStringLiteral("usage: whois DOMAIN [--server HOST[:PORT]] [--timeout MS]"));
    const QString domain = args.positional().first().trimmed();
    if (domain.isEmpty())
        return fail(BadInput, QStringLiteral("empty domain"));

    int timeoutMs = kWhoisLookupTimeoutMs;
    if (!timeoutText.isEmpty()) {
        bool ok = false;
        // Text such as "abc" or "0" gives !ok or a non-positive value and is rejected, as is a
        // negative number.
        timeoutMs = timeoutText.toInt(&ok);
        if (!ok || timeoutMs <= 0)
            return fail(BadInput, QStringLiteral("bad --timeout \"%1\": expected milliseconds").arg(timeoutText));
    }

    QString server;
    // -1 means no port was given; parseHostPort leaves it unchanged for a bare host, so the stored
    // or default port of the server is taken below.
    int port = -1;
    if (!serverText.isEmpty()) {
        if (!parseHostPort(serverText, server, port, error))
            return fail(BadInput, error);
    } else {
        server = GetWhoisServerForDomain(domain);
        // Both an empty result and the literal "unknown" count as having no whois server.
        if (server.isEmpty() || server == QStringLiteral("unknown"))
            return fail(QueryFailed, QStringLiteral("no whois server is known for %1").arg(domain));
    }
    if (port < 0)
        port = GetWhoisPort(server);
    const QString commandLine = GetWhoisCommandLine(server);
    // The prepared request holds the host, port and line that will actually be sent, which the
    // printed header reports.
    const WhoisRequest req = PrepareWhoisRequest(domain, server, commandLine, port);

    // The server and query are printed before the query runs.
    printOut(QStringLiteral("%% server: %1:%2\n").arg(req.server).arg(req.port));
    printOut(QStringLiteral("%% query: %1\n\n").arg(visibleLine(req.line)));
    // Flushing here makes the header appear even if the query then blocks until the time-out, and
    // keeps it ahead of the stderr notes that follow.
    std::fflush(stdout);

    QString answer;
    WhoisQueryStats stats;
    // The query is given the domain, server and port from above, not the prepared request, and
    // fills stats with the error text and the truncation and time-out flags.
    if (!WhoisQuery(domain, server, commandLine, answer, port, timeoutMs, &stats))
        return fail(QueryFailed, QStringLiteral("whois query to %1:%2 failed: %3").arg(req.server).arg(req.port).arg(stats.error));
    printOut(answer);
    // Adds a final newline only when the answer lacks one, so the shell prompt starts on its own
    // line.
    if (!answer.endsWith(QLatin1Char('\n')))
        printOut(QStringLiteral("\n"));
    // Truncation is reported in preference to a time-out. A timed-out answer that holds some text
    // is printed with no note, and the exit status stays Success in every one of these cases.
    if (stats.truncated)
        printErr(QStringLiteral("quintor-cli: the answer was cut at %1 bytes").arg(kMaxWhoisAnswerBytes));
    else if (stats.timedOut && answer.isEmpty())
        printErr(QStringLiteral("quintor-cli: the server sent nothing before the time-out"));
    return Success;
}

int runServer(Args args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    // A blank domain gets the usage message rather than a lookup.
    if (args.positional().size() != 1 || args.positional().first().trimmed().isEmpty())
        return fail(BadInput, QStringLiteral("usage: server DOMAIN [--json]"));
    const QString domain = args.positional().first().trimmed();
    const QString server = GetWhoisServerForDomain(domain);
    // The stderr note is only a diagnosis; the report below is still printed for whatever server
    // value came back.
    if (server == kUnknownWhoisServer) {
        const qsizetype dot = domain.lastIndexOf(QLatin1Char('.'));
        // The TLD is the last label, lowercased, so "Foo.CO.UK" gives "uk". A domain with no dot
        // is used whole and is not lowercased.
        const QString tld = dot < 0 ? domain : domain.mid(dot + 1).toLower();
        const RdapPlan plan = PlanRdapLookup(domain);
        printErr(QStringLiteral("quintor-cli: ") +
                 (plan.url.isEmpty() ? NoServiceReason(tld)
                                     : QStringLiteral(".%1 has no whois server; lookups ask RDAP at %2").arg(tld, plan.url)));
    }
    const int port = GetWhoisPort(server);
    const QString commandLine = GetWhoisCommandLine(server);
    const WhoisRequest req = PrepareWhoisRequest(domain, server, commandLine, port);
    // viaScript is true only for an HTTP-mode request that goes to a different host or port than
    // the whois server itself.
    const bool viaScript = req.httpMode && (req.server != server || req.port != port);

    if (json) {
        // These four keys are always written; the web-script keys are added only when viaScript is
        // true.
        QJsonObject o{{QStringLiteral("server"), server},
                      {QStringLiteral("port"), port},
                      {QStringLiteral("command_line"), commandLine},
                      {QStringLiteral("query_line"), req.line}};
        if (viaScript) {
            o.insert(QStringLiteral("web_script_host"), req.server);
            o.insert(QStringLiteral("web_script_port"), req.port);
        }
        printOut(toJsonLine(o));
        return Success;
    }
    QString text = QStringLiteral("server: %1\nport: %2\ncommand line: %3\nquery line: %4\n")
                       .arg(server)
                       .arg(port)
                       .arg(commandLine, visibleLine(req.line));
    if (viaScript)
        text += QStringLiteral("web script: %1:%2\n").arg(req.server).arg(req.port);
    printOut(text);
    return Success;
}

namespace {

// The saved answer at path ("-": standard input), decoded as the engine decodes answers.
bool readAnswer(const QString &path, QString &answer, QString &error)
{
    QFile file;
    bool opened = false;
    // "-" reads standard input and skips the regular-file check, because stdin can be a pipe.
    if (path == QStringLiteral("-"))
        opened = file.open(stdin, QIODevice::ReadOnly);
    else {
        // Anything that is not a regular file, such as a folder, is refused before it is opened.
        if (const QString why = NotRegularFileReason(path); !why.isEmpty()) {
            error = QStringLiteral("cannot read %1").arg(why);
            return false;
        }
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // One byte more than the limit is read, so a file of exactly kMaxWhoisAnswerBytes passes and
    // one byte more fails.
    const QByteArray bytes = file.read(kMaxWhoisAnswerBytes + 1);
    if (bytes.size() > kMaxWhoisAnswerBytes) {
        error = QStringLiteral("%1 is larger than a whois answer can be (%2 bytes)").arg(path).arg(kMaxWhoisAnswerBytes);
        return false;
    }
    // Answers are UTF-8; a saved answer from elsewhere may not be.
    answer = decodeImportedText(bytes);
    return true;
}

QString shownDateFormat(const QString &format)
{
    // Only "ddmm" and "mmdd" are shown, in any letter case and always lowercased, so "DDMM" shows
    // as "ddmm". Every other value, including an empty one, shows as "auto".
    return (format.compare(QStringLiteral("ddmm"), Qt::CaseInsensitive) == 0 ||
            format.compare(QStringLiteral("mmdd"), Qt::CaseInsensitive) == 0)
               ? format.toLower()
               : QStringLiteral("auto");
}

QJsonObject recordJson(const WhoisRecord &record)
{
    // The keys in this list are always present; invalid dates are written as null.
    QJsonObject o{{QStringLiteral("status"), record.availability},
                  {QStringLiteral("registrar"), record.registrar},
                  {QStringLiteral("registrar_alias"), record.registrarAlias},
                  {QStringLiteral("expiry"), jsonDate(record.expiry)},
                  {QStringLiteral("created"), jsonDate(record.created)},
                  {QStringLiteral("updated"), jsonDate(record.updated)},
                  {QStringLiteral("date_format"), shownDateFormat(record.dateFormatUsed)},
                  {QStringLiteral("nameservers"), QJsonArray::fromStringList(record.nameServers)},
                  {QStringLiteral("referral"), record.referral},
                  {QStringLiteral("cleaned"), record.cleaned},
                  {QStringLiteral("evidence"), record.evidence},
                  {QStringLiteral("release"), jsonDate(record.releaseDate)}};
    // An address of "-" or an empty one is left out entirely rather than written as a placeholder.
    if (record.address != QStringLiteral("-") && !record.address.isEmpty())
        o.insert(QStringLiteral("address"), record.address);
    if (!record.registrarIanaId.isEmpty())
        o.insert(QStringLiteral("registrar_iana_id"), record.registrarIanaId);
    return o;
}

// A saved answer: an RDAP answer (anything that begins as JSON does) as the RDAP lookup reads
// it, for domain when one is named, anything else as the server's whois answer. Any answer
// given here is read as the registry's: its referral is shown too.
WhoisRecord readSavedAnswer(const QString &answer, const QString &server, const QString &domain)
{
    WhoisRecord record;
    // The RDAP reader is tried first; when it does not accept the bytes, the text is parsed as a
    // whois answer, with the given server passed as both server arguments.
    if (ReadSavedRdapAnswer(answer.toUtf8(), record, domain))
        return record;
    return ReadWhoisRecord(answer, server, server);
}

// The files a batch names: each file as given, each folder as its regular files sorted by name.
QStringList batchFiles(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        // A path that is not a folder, including one that does not exist, is passed on as given so
        // that readAnswer reports its error in the batch output.
        const QFileInfo info(path);
        if (!info.isDir()) {
            files << path;
            continue;
        }
        const QDir dir(path);
        // Hidden files are included, subfolders are not descended into, and names are sorted so
        // that the output order is repeatable.
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &name : names)
            files << dir.filePath(name);
    }
    return files;
}

// One JSON line per answer, with the file it came from; a file that cannot be read gets a
// line with its error, and the run ends with status 1.
int runParseBatch(const QString &server, const QString &domain, const QStringList &paths)
{
    bool allRead = true;
    for (const QString &path : batchFiles(paths)) {
        // Each file starts with empty answer and error strings, so nothing carries over from the
        // previous file.
        QString answer, error;
        if (!readAnswer(path, answer, error)) {
            allRead = false;
            // A failed file gets a JSON line on stdout and a message on stderr, and the loop
            // continues, so one bad file does not stop the batch.
            printOut(toJsonLine(QJsonObject{{QStringLiteral("file"), path}, {QStringLiteral("error"), error}}));
            printErr(QStringLiteral("quintor-cli: %1").arg(error));
            continue;
        }
        QJsonObject o = recordJson(readSavedAnswer(answer, server, domain));
        // The "file" key is inserted after the record fields.
        o.insert(QStringLiteral("file"), path);
        printOut(toJsonLine(o));
    }
    return allRead ? Success : BadInput;
}

} // namespace

int runParse(Args args)
{
    // Flags are taken before options and before the unknown-option check, so they are not reported
    // as unknown.
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool batch = args.takeFlag(QStringLiteral("--batch"));
    QString server, domain, error;
    if (!args.takeOption(QStringLiteral("--server"), server, error) ||
        !args.takeOption(QStringLiteral("--domain"), domain, error))
        return fail(BadInput, error);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    // Batch mode always prints JSON lines, so --json changes nothing here, and a "-" among the
    // paths reads standard input.
    if (batch) {
        if (server.isEmpty() || args.positional().isEmpty())
            return fail(BadInput, QStringLiteral("usage: parse --server HOST [--domain NAME] --batch FILE|FOLDER..."));
        return runParseBatch(server, domain, args.positional());
    }
    // In single mode there is at most one input, and with none the answer is read from standard
    // input.
    if (server.isEmpty() || args.positional().size() > 1)
        return fail(BadInput, QStringLiteral("usage: parse --server HOST [--domain NAME] [FILE|-] [--json]"));
    const QString path = args.positional().isEmpty() ? QStringLiteral("-") : args.positional().first();

    QString answer;
    if (!readAnswer(path, answer, error))
        return fail(BadInput, error);

    const WhoisRecord record = readSavedAnswer(answer, server, domain);
    if (json) {
        printOut(toJsonLine(recordJson(record)));
        return Success;
    }
    const QString &address = record.address;
    // Empty fields print as "-" so every heading line always carries a value.
    auto orDash = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    QString text;
    text += QStringLiteral("Status: %1\n").arg(record.availability);
    // The Failure line appears only in text output; recordJson has no such field.
    if (!record.failure.isEmpty())
        text += QStringLiteral("Failure: %1\n").arg(record.failure);
    if (address != QStringLiteral("-") && !address.isEmpty())
        text += QStringLiteral("Address: %1\n").arg(address);
    text += QStringLiteral("Registrar: %1\n").arg(orDash(record.registrar));
    text += QStringLiteral("Registrar alias: %1\n").arg(orDash(record.registrarAlias));
    if (!record.registrarIanaId.isEmpty())
        text += QStringLiteral("Registrar IANA id: %1\n").arg(record.registrarIanaId);
    text += QStringLiteral("Expiry date: %1\n").arg(orDash(isoDate(record.expiry)));
    text += QStringLiteral("Created date: %1\n").arg(orDash(isoDate(record.created)));
    text += QStringLiteral("Updated date: %1\n").arg(orDash(isoDate(record.updated)));
    text += QStringLiteral("Date format: %1\n").arg(shownDateFormat(record.dateFormatUsed));
    text += QStringLiteral("Name servers: %1\n").arg(orDash(record.nameServers.join(QStringLiteral(", "))));
    text += QStringLiteral("Referral: %1\n").arg(orDash(record.referral));
    // The cleaned text is printed whole under its own heading, without the dash substitution.
    text += QStringLiteral("Cleaned:\n%1\n").arg(record.cleaned);
    printOut(text);
    return Success;
}

int runWhoisConfig(Args args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool all = args.takeFlag(QStringLiteral("--all"));
    QString from, tldSet, optionError;
    if (!args.takeOption(QStringLiteral("--from"), from, optionError) ||
        !args.takeOption(QStringLiteral("--tld-set"), tldSet, optionError))
        return fail(BadInput, optionError);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList &p = args.positional();
    // value(0) returns an empty string when there are no positionals, and that falls through to
    // the usage failure at the end.
    const QString sub = p.value(0);
    // Rejects the selftest-only flags for every other subcommand, including a missing one.
    if (sub != QStringLiteral("selftest") && (all || !tldSet.isEmpty()))
        return fail(BadInput, QStringLiteral("--all and --tld-set go with selftest only"));

    if (sub == QStringLiteral("tlds") && p.size() == 1) {
        QStringList tlds, servers;
        LoadTldServerList(tlds, servers);
        if (json) {
            QJsonArray rows;
            // The TLD and server lists are read in step by index.
            for (qsizetype i = 0; i < tlds.size(); ++i)
                rows.append(QJsonObject{{QStringLiteral("tld"), tlds.at(i)}, {QStringLiteral("server"), servers.at(i)}});
            // The whole table is printed as one compact JSON array on a single line.
            printOut(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
            return Success;
        }
        QString text;
        for (qsizetype i = 0; i < tlds.size(); ++i)
            text += tlds.at(i) + QLatin1Char('\t') + servers.at(i) + QLatin1Char('\n');
        printOut(text);
        return Success;
    }
    if (sub == QStringLiteral("update-tlds") && p.size() == 1) {
        if (from.isEmpty())
            return fail(BadInput, QStringLiteral("usage: whois-config update-tlds --from FILE"));
        // The result gives the total TLD count and how many now have a whois host different from
        // before, both printed with the path of the user table.
        const TldTableUpdate result = UpdateUserTldTableFrom(from);
        if (!result.ok)
            return fail(FileFailed, result.message);
        printOut(QStringLiteral("%1: %2 TLDs, %3 with a whois host other than before\n")
                     .arg(UserTldTablePath())
                     .arg(result.tlds)
                     .arg(result.changed));
        return Success;
    }
    // This check sits after the update-tlds handler, so reaching it with --from set means --from
    // was given to some other subcommand.
    if (!from.isEmpty())
        return fail(BadInput, QStringLiteral("--from goes with update-tlds only"));
    if (sub == QStringLiteral("selftest"))
        return runSelftest(p.mid(1), all, tldSet, json);
    if (sub == QStringLiteral("set-tld") && p.size() == 3) {
        const QString tld = p.at(1).trimmed();
        // ".uk", "co uk" and a blank TLD are refused; "co.uk" is accepted.
        if (tld.isEmpty() || tld.startsWith(QLatin1Char('.')) || tld.contains(QLatin1Char(' ')))
            return fail(BadInput, QStringLiteral("bad TLD \"%1\": write it without a leading dot, e.g. co.uk").arg(p.at(1)));
        if (!SetTldWhoisServer(tld, p.at(2).trimmed()))
            return fail(BadInput, QStringLiteral("could not set the server of %1").arg(tld));
        // A set that is accepted in memory can still fail to reach the file, so the store's last
        // write error is checked separately.
        if (const QString error = whoisTree().lastWriteError(); !error.isEmpty())
            return fail(FileFailed, QStringLiteral("the whois settings were not saved: %1").arg(error));
        return Success;
    }
    if (sub == QStringLiteral("set") && p.size() == 4) {
        const QString server = p.at(1).trimmed();
        // An unknown name canonicalizes to empty, which is rejected below.
        const QString name = CanonicalWhoisValueName(p.at(2));
        // Token lists are one token per line; "\n" typed on a command line stands for a line end.
        QString value = p.at(3);
        if (WhoisValueKindOf(name) == WhoisValueKind::Text)
            value.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        if (name.isEmpty())
            return fail(BadInput, QStringLiteral("unknown value name \"%1\"").arg(p.at(2)));
        const WhoisValueResult result = SetWhoisValue(server, name, value);
        if (!result.ok)
            return fail(FileFailed, result.message);
        return Success;
    }
    if (sub == QStringLiteral("get") && p.size() == 3) {
        const QString server = p.at(1).trimmed();
        const QString name = CanonicalWhoisValueName(p.at(2));
        if (name.isEmpty())
            return fail(BadInput, QStringLiteral("unknown value name \"%1\"").arg(p.at(2)));
        // The value is read through the engine's getters, so a missing entry prints its built-in
        // default.
        printOut(readValueAsEngine(server, name) + QLatin1Char('\n'));
        return Success;
    }
    if (sub == QStringLiteral("set-selftest-name") && p.size() == 3) {
        // The key is the lowercased, trimmed TLD, so "UK" and "uk" share one entry.
        if (!WriteWhoisString(kSelftestNameKey, p.at(1).trimmed().toLower(), p.at(2).trimmed()))
            return fail(FileFailed, QStringLiteral("the whois settings were not saved"));
        return Success;
    }
    if (sub == QStringLiteral("set-protocol") && p.size() == 3) {
        const WhoisValueResult result = SetTldProtocolText(p.at(1), p.at(2));
        if (!result.ok)
            return fail(result.message.startsWith(QStringLiteral("The whois settings")) ? FileFailed : BadInput,
                        result.message);
        return Success;
    }
    if (sub == QStringLiteral("get-protocol") && p.size() == 2) {
        printOut(LookupProtocolName(GetTldProtocol(p.at(1))) + QLatin1Char('\n'));
        return Success;
    }
    return fail(BadInput, QStringLiteral("usage: whois-config tlds | set-tld TLD SERVER | set SERVER NAME VALUE | get "
                                         "SERVER NAME | set-protocol TLD auto|rdap|whois | get-protocol TLD | "
                                         "set-selftest-name TLD NAME | selftest [TLD... | --all | --tld-set NAME] | "
                                         "update-tlds --from FILE"));
}

int runRdapBootstrap(Args args)
{
    QString from, error;
    if (!args.takeOption(QStringLiteral("--from"), from, error))
        return fail(BadInput, error);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList &p = args.positional();
    // "url DOMAIN" does not accept --from; with --from present it falls through to the usage
    // failure.
    if (p.size() == 2 && p.at(0) == QStringLiteral("url") && from.isEmpty()) {
        const RdapPlan plan = PlanRdapLookup(p.at(1).trimmed());
        if (!plan.failure.isEmpty())
            return fail(QueryFailed, plan.failure);
        // An empty URL with no failure means the lookup would use whois, so the word "whois" is
        // printed in place of an address.
        printOut((plan.url.isEmpty() ? QStringLiteral("whois") : plan.url) + QLatin1Char('\n'));
        return Success;
    }
    if (p.size() != 1 || p.at(0) != QStringLiteral("update"))
        return fail(BadInput, QStringLiteral("usage: rdap-bootstrap update [--from FILE|URL] | url DOMAIN"));
    if (from.isEmpty())
        from = QStringLiteral("https://data.iana.org/rdap/dns.json");
    const RdapBootstrapUpdate result = UpdateUserRdapBootstrapFrom(from);
    if (!result.ok)
        return fail(FileFailed, result.message);
    printOut(QStringLiteral("%1: %2 TLDs\n").arg(UserRdapBootstrapPath()).arg(result.tlds));
    return Success;
}

} // namespace quintor::cli
