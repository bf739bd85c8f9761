// The lookup commands of quintor-cli: check names in the Domain Finder, look up portfolio
// rows. Both run the same engine as the desktop program until the queue is empty.

#include "app/cli/cli.h"
#include "app/cli/cli_input_report.h"
#include "net/net_text.h"
#include "data/document.h"
#include "data/project_lock.h"
#include "data/project_store.h"
#include "lookup/domain_finder.h"
#include "lookup/lookup_engine.h"
#include "lookup/lookup_status.h"
#include "lookup/web_lookups.h"
#include "names/domain_input.h"
#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "whois/tld_sets.h"
#include "whois/whois_settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace quintor::cli {

namespace {

// The prompt for a run without a window. Messages go to stderr, and questions are answered at once
// without waiting for anyone.
class CliPrompt : public Prompt
{
public:
    void message(const QString &text) override
    {
        // Line breaks become spaces so that one message stays one stderr line.
        printErr(QStringLiteral("quintor-cli: ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    Answer question(const QString &, Buttons buttons) override
    {
        // YesNo and YesNoCancel are both answered No. Any other set of buttons is answered Cancel.
        return buttons == YesNo || buttons == YesNoCancel ? No : Cancel;
    }
};

// The socket pair between the signal handler and the event loop: onSignal writes to [1] and the
// notifier watches [0]. It is global because a signal handler can reach nothing else, and -1 marks
// a closed end.
int g_signalPipe[2] = {-1, -1};

// Writing one byte is all the handler does, since write(2) may be called from a signal handler and
// Qt code may not. The loop does the real work when the byte arrives. A failed write is ignored.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// Ctrl+C and SIGTERM end the run cleanly: the loop learns of them through a pipe.
class StopOnSignal
{
public:
    explicit StopOnSignal(std::function<void()> stop)
    {
        // If socketpair fails, neither the notifier nor the handlers are installed, so Ctrl+C and
        // SIGTERM keep their default effect and end the program.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        // The byte is read so the notifier does not fire again for the same signal. stop then runs
        // in the event loop, outside the handler.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [stop = std::move(stop)] {
            char c;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
            stop();
        });
        // The handlers are installed only after the pair and its notifier exist, so a signal
        // always has a descriptor to write to.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // The teardown order matters. The default handlers come back first, then the notifier goes,
    // then both descriptors are closed and reset to -1. A later signal ends the program instead of
    // writing into a closed descriptor.
    ~StopOnSignal()
    {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        m_notifier.reset();
        for (int &fd : g_signalPipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Turns a text of seconds since the epoch into local ISO 8601 time. Text that is not a number, a
// value of 0 or less, or a local year before 1971 gives null.
QJsonValue isoTime(const QString &secondsText)
{
    bool ok = false;
    const qint64 secs = secondsText.toLongLong(&ok);
    if (!ok || secs <= 0)
        return QJsonValue(QJsonValue::Null);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secs);
    if (local.date().year() < 1971)
        return QJsonValue(QJsonValue::Null);
    // Converting to a fixed offset equal to the local one makes the ISO text carry that offset,
    // e.g. "+01:00".
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// Absent fields become null rather than empty text, so JSON output tells "not looked up" apart
// from "looked up, empty".
QJsonValue optionalText(bool present, const QString &text)
{
    return present ? QJsonValue(text) : QJsonValue(QJsonValue::Null);
}

// The record's fields by column name (a bare record has only its name).
QJsonObject recordJson(const QString &text)
{
    const FinderRecord r = FinderRecord::parse(text);
    // A record not looked up gives null for every time field, because a default QJsonValue is
    // null. A looked-up record with a bad or zero stamp gives null through isoTime.
    auto time = [&r](qint64 seconds) { return r.lookedUp ? isoTime(QString::number(seconds)) : QJsonValue(); };
    // The name is always present, even for a bare record.
    QJsonObject o{{QStringLiteral("Domain"), r.name}};
    o.insert(QStringLiteral("Status"), optionalText(r.lookedUp, r.status));
    o.insert(QStringLiteral("Lookedup"), time(r.lookedUpSeconds));
    o.insert(QStringLiteral("Whois Server"), optionalText(r.lookedUp, r.whoisServer));
    o.insert(QStringLiteral("Expiry Date"), time(r.expirySeconds));
    o.insert(QStringLiteral("Created On"), time(r.createdSeconds));
    o.insert(QStringLiteral("Last Update"), time(r.updatedSeconds));
    o.insert(QStringLiteral("NS1"), optionalText(r.lookedUp, r.ns1));
    o.insert(QStringLiteral("NS2"), optionalText(r.lookedUp, r.ns2));
    o.insert(QStringLiteral("IP"), optionalText(r.lookedUp, r.address));
    o.insert(QStringLiteral("Registrar"), optionalText(r.lookedUp, r.registrar));
    return o;
}

QString recordLine(const CDomainFinderData &finder, int index)
{
    // Six tab-separated fields: name, status, expiry day, registrar, name servers and whois
    // server. An empty field is shown as "-".
    const FinderRecord r = FinderRecord::parse(finder.at(index));
    auto orDash = [](const QString &v) { return v.isEmpty() ? QStringLiteral("-") : v; };
    QString expiry = QStringLiteral("-");
    const QJsonValue e = r.lookedUp ? isoTime(QString::number(r.expirySeconds)) : QJsonValue();
    // The first 10 characters of the ISO text are the date alone, YYYY-MM-DD. A null expiry keeps
    // "-".
    if (e.isString())
        expiry = e.toString().left(10);
    QStringList ns;
    // NS1 and NS2 are joined with a comma, leaving out empty ones and "-". For example, ns1 "a.ns"
    // and ns2 "-" give "a.ns", and neither gives "-".
    for (const QString &v : {r.ns1, r.ns2}) {
        if (!v.isEmpty() && v != QStringLiteral("-"))
            ns << v;
    }
    return TabSeparatedLine({orDash(r.name), orDash(r.status), expiry, orDash(r.registrar),
                             ns.isEmpty() ? QStringLiteral("-") : ns.join(QLatin1Char(',')), orDash(r.whoisServer)});
}

} // namespace

// The name is resolved first. An empty result means no project has that name, which is bad input,
// and the message names the data folder. A name that resolves but does not open is a file failure.
ExitCode openProject(CVelmarDoc &doc, const QString &name, QString &error)
{
    const QString found = FindProjectName(name);
    if (found.isEmpty()) {
        error = QStringLiteral("no project named \"%1\" in %2").arg(name, GetDataDirectory());
        return BadInput;
    }
    if (!doc.OpenProject(BuildProjectPath(found, QString(), false))) {
        error = QStringLiteral("cannot open project \"%1\"").arg(name);
        return FileFailed;
    }
    return Success;
}

namespace {

// In JSON an alert is one object holding the trimmed text. The flush makes each alert appear at
// once even when stdout is a pipe.
void printAlert(const QString &text, bool json)
{
    const QString line = text.trimmed();
    if (json) {
        printOut(toJsonLine(QJsonObject{{QStringLiteral("alert"), line}}));
    } else {
        // Line by line: what a server put into the alert cannot move the cursor or forge a line.
        QString safe;
        for (const QString &part : line.split(QLatin1Char('\n')))
            safe += PrintableText(QString(part).remove(QLatin1Char('\r'))) + QLatin1Char('\n');
        printOut(safe);
    }
    std::fflush(stdout);
}

// The alerts of a run without a window, through the engine's own delivery (as the window's
// ticks deliver them): each batch printed as it goes out, delivery problems on stderr.
class AlertOutput
{
public:
    // Both connections use m_context as receiver, so they end when this object does. That matters
    // because the problem counter lambda captures this.
    AlertOutput(CLookupEngine &engine, bool json) : m_engine(engine)
    {
        QObject::connect(&engine.delivery(), &CAlertDelivery::alertsDelivered, &m_context,
                         [json](const QStringList &texts) {
                             for (const QString &t : texts)
                                 printAlert(t, json);
                         });
        QObject::connect(&engine.delivery(), &CAlertDelivery::deliveryProblem, &m_context, [this](const QString &text) {
            ++m_problems;
            printErr(QStringLiteral("quintor-cli: ") + text);
        });
    }
    // Delivers what is still undelivered and waits for its mail and post to end; the number of
    // delivery problems of the whole run.
    int Finish()
    {
        // Delivery comes before the wait, so the batch still undelivered is part of what is waited
        // for. The count covers problems from the whole run, including batches printed earlier.
        m_engine.DeliverAlerts();
        m_engine.delivery().WaitForDelivery();
        return m_problems;
    }

private:
    CLookupEngine &m_engine;
    QObject m_context;
    int m_problems = 0;
};

// Runs the engine until the queue is empty and no lookup runs, or until a signal.
bool runEngine(CLookupEngine &engine, const std::function<void()> &progress)
{
    // interrupted is set only by the signal callback, which also shuts the engine down before
    // leaving the loop. The result is therefore false only for a run stopped by Ctrl+C or SIGTERM.
    bool interrupted = false;
    QEventLoop loop;
    StopOnSignal stop([&] {
        interrupted = true;
        engine.Shutdown();
        loop.quit();
    });
    // Progress is printed on every tick and finished lookup. The loop ends only when nothing is
    // queued and nothing is running, so a lookup still in flight keeps it alive.
    const auto checkDone = [&] {
        progress();
        if (engine.queue().isEmpty() && !engine.AreLookupsRunning())
            loop.quit();
    };
    QObject::connect(&engine, &CLookupEngine::tickHandled, &loop, checkDone);
    // The last lookup usually ends between ticks: no need to wait for the next one.
    QObject::connect(&engine, &CLookupEngine::lookupsDone, &loop, checkDone);
    engine.startTimer();
    // A 0 ms single shot runs the first tick as soon as the loop starts, instead of after a full
    // timer interval. A queue that is empty from the start thus ends the loop at once.
    QTimer::singleShot(0, &engine, &CLookupEngine::OnLookupTick);
    loop.exec();
    // The timer is stopped after the loop so no tick fires while results are saved and printed.
    engine.stopTimer();
    return !interrupted;
}

} // namespace

// Names come from the arguments and --file and are crossed with the TLDs. Each is queued as a
// Domain Finder lookup, and each result is printed as it is stored. With --project the project is
// locked, opened and saved afterwards; without it, the results stay in a document that is never
// saved.
int runCheck(Args args)
{
    CliPrompt prompt;
    setPrompt(&prompt);
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool fullWhois = args.takeFlag(QStringLiteral("--full-whois"));
    const bool recheck = args.takeFlag(QStringLiteral("--recheck"));
    const bool wait = args.takeFlag(QStringLiteral("--wait"));
    QString file, tldText, tldSet, projectName, error;
    // A failing takeOption has already put the reason in error.
    if (!args.takeOption(QStringLiteral("--file"), file, error) || !args.takeOption(QStringLiteral("--tld"), tldText, error) ||
        !args.takeOption(QStringLiteral("--tld-set"), tldSet, error) ||
        !args.takeOption(QStringLiteral("--project"), projectName, error))
        return fail(BadInput, error);
    // This check comes after every known flag and option has been taken, so only unknown ones are
    // left.
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    // Positional names are one per line, and the file's text is appended after a newline, so both
    // sources reach the same input rules.
    QString text = args.positional().join(QLatin1Char('\n'));
    if (!file.isEmpty()) {
        if (!QFileInfo(file).isFile())
            return fail(BadInput, QStringLiteral("cannot read %1").arg(file));
        const NamesFile names = ReadNamesFile(file);
        if (!names.error.isEmpty())
            return fail(BadInput, names.error);
        text += QLatin1Char('\n') + names.text;
    }
    if (text.trimmed().isEmpty())
        return fail(BadInput, QStringLiteral("usage: check NAME... [--file FILE] [--tld com,net | --tld-set NAME] "
                                             "[--project NAME] [--full-whois] [--recheck] [--json] [--wait]"));
    QStringList tlds;
    // Leading dots are stripped and empty entries dropped: ".com" becomes "com" and "..net"
    // becomes "net".
    for (const QString &t : SplitTextList(tldText)) {
        QString tld = t.trimmed();
        while (tld.startsWith(QLatin1Char('.')))
            tld.remove(0, 1);
        if (!tld.isEmpty())
            tlds << tld;
    }
    // --tld-set and --tld exclude each other. With neither given, the checked TLDs of the settings
    // are used.
    if (!tldSet.isEmpty()) {
        if (!tldText.isEmpty())
            return fail(BadInput, QStringLiteral("give --tld or --tld-set, not both"));
        if (!TldsOfSet(tldSet, tlds))
            return fail(BadInput, QStringLiteral("no TLD set \"%1\"; the sets are: %2")
                                      .arg(PrintableText(tldSet), TldSetNames().join(QStringLiteral(", "))));
    } else if (tldText.isEmpty()) {
        tlds = CheckedTlds();
    }

    // The check writes its results into the project's Domain Finder.
    ProjectLock lock(QStringLiteral("quintor-cli check"));
    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    if (!projectName.isEmpty()) {
        if (const ExitCode status = lockForWriting(lock, projectName, wait, error); status != Success)
            return fail(status, error);
        if (const ExitCode status = openProject(doc, projectName, error); status != Success)
            return fail(status, error);
    }

    // The names as the input rules give them: cut, cleaned, crossed with the TLDs.
    CDomainFinderData scratch;
    // The scratch list applies the input rules once. What it refused is reported, and what it kept
    // is the exact list of names to check.
    printRefusedNames(AddNamesFromText(text, tlds, scratch));
    QStringList names;
    for (const QString &r : scratch.records())
        names << r;
    if (names.isEmpty())
        return fail(BadInput, QStringLiteral("no domain names in the input (a word without a dot needs --tld)"));
    // The names are already complete, so no TLDs are added when they go into the document's
    // finder.
    AddDomainsText(names.join(QLatin1Char('\n')), {}, doc.edit().finder());

    CLookupEngine engine(&doc);
    QSet<QString> pending;
    // --full-whois asks again whatever the record says, as --recheck does.
    const FinderCheckOptions options{fullWhois, recheck || fullWhois};
    for (const QString &name : names) {
        // A false return means the name was looked up recently and is not queued. Its stored
        // record is printed at once instead. pending is keyed by foldAZ, as the finder compares
        // names.
        if (engine.QueueFinderLookup(name, false, options)) {
            pending.insert(foldAZ(name));
            continue;
        }
        printErr(QStringLiteral("quintor-cli: %1 was looked up recently; shown as stored (--recheck asks again)").arg(name));
        const int index = doc.finder().FindRecord(name);
        if (index >= 0)
            printOut(json ? toJsonLine(recordJson(doc.finder().at(index))) : recordLine(doc.finder(), index));
    }

    int finished = 0;
    // A result is counted and printed only for a name still pending. remove returns false for a
    // second result of the same name or for one never asked, so each name prints once.
    QObject::connect(&engine, &CLookupEngine::whoisResultStored, [&](const QString &domain, const QString &, const QString &,
                                                                     int index) {
        if (index < 0 || !pending.remove(foldAZ(domain)))
            return;
        ++finished;
        printOut(json ? toJsonLine(recordJson(doc.finder().at(index))) : recordLine(doc.finder(), index));
        std::fflush(stdout);
    });
    // Why a name could not be read, once its retries are spent (the line above says only its status).
    QSet<QString> asked = pending;
    QObject::connect(&engine, &CLookupEngine::lookupFailed, [&](const QString &domain, const QString &reason) {
        if (asked.contains(foldAZ(domain)))
            printErr(QStringLiteral("quintor-cli: %1: %2").arg(PrintableText(domain), PrintableText(reason)));
    });
    // The total is fixed before the run; names answered from storage above are not part of it.
    const int total = static_cast<int>(pending.size());
    const bool completed = runEngine(engine, [&] {
        const LookupStatus status = CurrentLookupStatus(engine, &doc, true);
        printErr(StatusText::Queue(status) + QStringLiteral("  ") + StatusText::Connections(status) +
                 QStringLiteral("  done: %1/%2").arg(finished).arg(total));
    });
    // The save also happens for an interrupted run, so what finished is kept. A failed save wins
    // over the 130 status.
    if (!projectName.isEmpty() && doc.isModified() && doc.SaveProject() != CVelmarDoc::SaveResult::Saved)
        return fail(FileFailed, QStringLiteral("could not save project \"%1\"").arg(projectName));
    if (!completed) {
        printErr(QStringLiteral("quintor-cli: stopped; %1 of %2 names were checked and kept").arg(finished).arg(total));
        // 130 is the usual status of a command ended by Ctrl+C (128 + SIGINT).
        return 130;
    }
    return Success;
}

} // namespace quintor::cli

namespace quintor::cli {

namespace {

// An invalid date gives null; a valid one gives local ISO time with an explicit offset, as isoTime
// does.
QJsonValue cellDate(const CDomainManagerData &t, int row, const QString &column)
{
    const OleDateTime d = t.GetValue(row, column).toDate();
    if (!d.isValid())
        return QJsonValue(QJsonValue::Null);
    const QDateTime local = d.toDateTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// A stored DNS, MX or ping check: the kind and the domain, then each column written.
QJsonObject networkCheckJson(const CDomainManagerData &t, const QString &kind, const QString &domain,
                             const QStringList &columns)
{
    // Each column's value kind picks its JSON type: dates as ISO text, VT_I4 and VT_UI1 as
    // numbers, and everything else as the cell's text.
    QJsonObject o{{QStringLiteral("Domain"), domain}, {QStringLiteral("Kind"), kind}};
    const int row = t.FindDomainRow(domain);
    for (const QString &column : columns) {
        const CGenericData value = t.GetValue(row, column);
        if (value.kind() == CGenericData::VT_DATE)
            o.insert(column, cellDate(t, row, column));
        else if (value.kind() == CGenericData::VT_I4 || value.kind() == CGenericData::VT_UI1)
            o.insert(column, value.toLong());
        else
            o.insert(column, t.GetText(row, column));
    }
    return o;
}

QString networkCheckLine(const CDomainManagerData &t, const QString &kind, const QString &domain,
                         const QStringList &columns)
{
    // Columns are written as name=value after the domain and kind. For example, columns {"DNS A",
    // "DNS Checked At"} give only the "DNS A=…" field. "(nothing stored)" appears only when no
    // columns came at all.
    QStringList fields{domain, kind};
    const int row = t.FindDomainRow(domain);
    for (const QString &column : columns) {
        // The stamps are the run's own time: the values are what the line is for.
        if (!column.endsWith(QStringLiteral(" Checked At")))
            fields << column + QLatin1Char('=') + t.GetText(row, column);
    }
    if (columns.isEmpty())
        fields << QStringLiteral("(nothing stored)");
    return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// The kinds the lookup command takes, for its error message.
QString lookupKindNames()
{
    // The six built-in kinds come first, then the CLI name of each web lookup kind, the same names
    // the parser below accepts.
    QStringList names{QStringLiteral("whois"), QStringLiteral("whois-forced"), QStringLiteral("dns"),
                      QStringLiteral("mx"),    QStringLiteral("ping"),         QStringLiteral("home-page")};
    for (const WebLookupKind &web : WebLookupKinds())
        names << web.cliName;
    return names.join(QStringLiteral(", "));
}

} // namespace

// Looks up rows of an existing project for the kinds asked, printing each stored result as a line.
// The project is locked and opened first and saved at the end, even after a signal. Exit 130 when
// stopped, QueryFailed when alert delivery had problems.
int runLookup(Args args)
{
    CliPrompt prompt;
    setPrompt(&prompt);
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool all = args.takeFlag(QStringLiteral("--all"));
    const bool force = args.takeFlag(QStringLiteral("--force"));
    const bool wait = args.takeFlag(QStringLiteral("--wait"));
    QString kindsText, projectName, error;
    if (!args.takeOption(QStringLiteral("--kinds"), kindsText, error) ||
        !args.takeOption(QStringLiteral("--project"), projectName, error))
        return fail(BadInput, error);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    // all equal to "there are positional names" means both or neither were given. Exactly one of
    // --all and DOMAIN is required, as is --project.
    if (projectName.isEmpty() || (all == !args.positional().isEmpty()))
        return fail(BadInput, QStringLiteral("usage: lookup --project NAME [--kinds whois,dns,mx,ping,home-page,...] "
                                             "(--all | DOMAIN...) [--force] [--json] [--wait]"));
    quint32 mask = 0;
    // Kinds default to whois and are compared in lower case. With --force, plain "whois" becomes
    // the forced lookup: "--kinds dns,whois --force" gives LOOKUP_DNS | LOOKUP_WHOIS_FORCED.
    for (const QString &k : SplitTextList(kindsText.isEmpty() ? QStringLiteral("whois") : kindsText)) {
        const QString kind = k.trimmed().toLower();
        if (kind == QStringLiteral("whois"))
            mask |= force ? LOOKUP_WHOIS_FORCED : LOOKUP_WHOIS;
        else if (kind == QStringLiteral("whois-forced"))
            mask |= LOOKUP_WHOIS_FORCED;
        else if (kind == QStringLiteral("dns"))
            mask |= LOOKUP_DNS;
        else if (kind == QStringLiteral("mx"))
            mask |= LOOKUP_MX;
        else if (kind == QStringLiteral("ping"))
            mask |= LOOKUP_PING;
        else if (kind == QStringLiteral("home-page") || kind == QStringLiteral("homepage"))
            mask |= LOOKUP_HOMEPAGE;
        else if (const WebLookupKind *web = FindWebLookupKindByCliName(kind))
            mask |= web->bit;
        else
            return fail(BadInput, QStringLiteral("unknown lookup kind \"%1\" (%2)").arg(k, lookupKindNames()));
    }
    // The lock is taken before the project is opened, so the state that is read is the one later
    // saved over.
    ProjectLock lock(QStringLiteral("quintor-cli lookup"));
    if (const ExitCode status = lockForWriting(lock, projectName, wait, error); status != Success)
        return fail(status, error);
    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    if (const ExitCode status = openProject(doc, projectName, error); status != Success)
        return fail(status, error);
    QStringList domains;
    if (all) {
        // --all takes the rows in display order. A sid with no row is skipped.
        for (quint32 sid : doc.domains().displayList) {
            const int row = doc.domains().FindRowBySid(sid);
            if (row >= 0)
                domains << doc.domains().GetText(row, Col::Domain);
        }
    } else {
        for (const QString &d : args.positional()) {
            // Every name must already be a row of the project. The first one that is not stops the
            // command before anything is queued.
            if (doc.domains().FindDomainRow(d.trimmed()) < 0)
                return fail(BadInput, QStringLiteral("%1 is not in project \"%2\"").arg(d, projectName));
            domains << d.trimmed();
        }
    }
    CLookupEngine engine(&doc);
    // --force also makes the network checks run regardless of when they last ran.
    engine.setForceNetworkChecks(force);
    // The alert output is connected before any lookup starts, so no batch delivered during the run
    // goes unprinted.
    AlertOutput alerts(engine, json);
    // A kind whose service has no address is left out, and the user told why.
    for (const WebLookupKind &web : WebLookupKinds()) {
        // A web kind the engine cannot serve is removed from the mask and reported with the
        // engine's reason; the other kinds still run.
        if ((mask & web.bit) && !(engine.SupportedLookupMask() & web.bit)) {
            printErr(QStringLiteral("quintor-cli: %1 skipped: %2").arg(web.cliName, engine.UnavailableReason(web.bit)));
            mask &= ~web.bit;
        }
    }
    engine.AddDomainsToLookupQueue(domains, mask);
    // The queue is counted after the rows were added. With 0 the run still starts and ends at its
    // first tick.
    const int queued = engine.queue().size();
    if (queued == 0)
        printErr(QStringLiteral("quintor-cli: nothing is due (write-protected, or looked up recently)"));
    int finished = 0;
    QObject::connect(&engine, &CLookupEngine::whoisResultStored,
                     [&](const QString &domain, const QString &server, const QString &status, int) {
                         ++finished;
                         const CDomainManagerData &t = doc.domains();
                         // The row is found again by name because the signal's index argument is
                         // not used here; the registrar and dates are read from the row the result
                         // was stored in.
                         const int row = t.FindDomainRow(domain);
                         if (json) {
                             QJsonObject o{{QStringLiteral("Domain"), domain},
                                           {QStringLiteral("Whois Server"), server},
                                           {QStringLiteral("Status"), status},
                                           {QStringLiteral("Registrar"), t.GetText(row, Col::Registrar)},
                                           {QStringLiteral("Registry Expiry"), cellDate(t, row, Col::RegistryExpiry)},
                                           {QStringLiteral("Registrar Expiry"), cellDate(t, row, Col::RegistrarExpiry)},
                                           {QStringLiteral("Lookedup"), cellDate(t, row, Col::Lookedup)}};
                             printOut(toJsonLine(o));
                         } else {
                             printOut(TabSeparatedLine({domain, status, server, t.GetText(row, Col::Registrar)}));
                         }
                         std::fflush(stdout);
                     });
    QObject::connect(&engine, &CLookupEngine::networkCheckStored,
                     [&](const QString &kind, const QString &domain, const QStringList &columns) {
                         ++finished;
                         printOut(json ? toJsonLine(networkCheckJson(doc.domains(), kind, domain, columns))
                                       : networkCheckLine(doc.domains(), kind, domain, columns));
                         std::fflush(stdout);
                     });
    const bool completed = runEngine(engine, [&] {
        const LookupStatus status = CurrentLookupStatus(engine, &doc, false);
        printErr(StatusText::Queue(status) + QStringLiteral("  ") + StatusText::Connections(status) +
                 QStringLiteral("  done: %1").arg(finished));
    });
    // The alerts the answers raised go out as the monitor's do, before the project is saved.
    const int problems = completed ? alerts.Finish() : 0;
    if (doc.isModified() && doc.SaveProject() != CVelmarDoc::SaveResult::Saved)
        return fail(FileFailed, QStringLiteral("could not save project \"%1\"").arg(projectName));
    if (!completed) {
        printErr(QStringLiteral("quintor-cli: stopped; %1 lookups finished and were kept").arg(finished));
        return 130;
    }
    // Delivery problems turn an otherwise finished run into QueryFailed.
    return problems > 0 ? QueryFailed : Success;
}

} // namespace quintor::cli

namespace quintor::cli {

namespace {

// The long-running monitor holds the project's lock only while it works: from the tick that
// feeds rows until the queue has run dry and the results are saved. While another program has
// the project (a window runs the same lookups itself), the monitor skips its runs and says so
// once; a project another program changed meanwhile is read again before the next run.
class MonitorRuns
{
public:
    // The path is taken from the opened document once, so each reopen and lock attempt uses that
    // path even if the document's own changes later.
    MonitorRuns(CVelmarDoc &doc, CLookupEngine &engine, QString name)
        : m_doc(doc), m_engine(engine), m_name(std::move(name)), m_path(doc.pathName())
    {
    }

    // The engine's question before it feeds rows: true when the run may go ahead.
    bool begin()
    {
        // A held lock means a run is already under way, so the engine may feed without checking
        // again.
        if (m_lock.isHeld())
            return true;
        if (m_lock.tryAcquire(m_path) != ProjectLock::Result::Acquired) {
            if (!std::exchange(m_skipping, true)) {
                const LockHolder &holder = m_lock.holder();
                printErr(m_lock.errorString().isEmpty()
                             ? QStringLiteral("quintor-cli: monitor: project %1 is %2; skipping runs until it is free%3")
                                   .arg(m_name, holder.describe(),
                                        holder.isWindow() ? QStringLiteral(" (the window runs the same lookups)")
                                                          : QString())
                             : QStringLiteral("quintor-cli: monitor: skipping runs: ") + m_lock.errorString());
            }
            return false;
        }
        if (std::exchange(m_skipping, false))
            printErr(QStringLiteral("quintor-cli: monitor: project %1 is free again; runs resume").arg(m_name));
        // An empty change and a known path mean the file on disk is the one in memory, so no
        // reread is needed.
        const QString change = m_doc.changeOnDisk();
        if (change.isEmpty() && !m_doc.pathName().isEmpty())
            return true;
        // Never saved over: what another program wrote wins, the monitor looks again later.
        if (m_doc.isModified())
            printErr(QStringLiteral("quintor-cli: monitor: project %1 was changed by another program (%2); results not "
                                    "saved yet are dropped")
                         .arg(m_name, change));
        // Unsaved results are dropped by clearing the modified flag before the reopen, so what
        // another program wrote replaces them.
        m_doc.setModified(false);
        if (!m_doc.OpenProject(m_path)) {
            printErr(QStringLiteral("quintor-cli: monitor: cannot read project %1 again; skipping this run").arg(m_name));
            // The lock is released when the reread fails, so a run that cannot start does not keep
            // the project from other programs.
            m_lock.release();
            return false;
        }
        return true;
    }

    // After a tick or the last lookup: once nothing is queued or running, the run's results
    // are saved and the lock goes.
    void finishWhenIdle()
    {
        // Only a monitor that holds the lock, with nothing queued and nothing running, ends a run
        // here. Earlier ticks and lookups return without effect.
        if (!m_lock.isHeld() || !m_engine.queue().isEmpty() || m_engine.AreLookupsRunning())
            return;
        if (!save())
            printErr(QStringLiteral("quintor-cli: could not save project \"%1\"").arg(m_name));
        // The lock is released even when the save failed, and the unsaved results stay in memory
        // for the next save.
        m_lock.release();
    }

    // Saves what is unsaved, taking the lock for it when the monitor does not hold it.
    bool save()
    {
        // Nothing unsaved, or no path, needs no lock. At shutdown the monitor may not hold the
        // lock, so it takes it just for this save.
        if (!m_doc.isModified() || m_doc.pathName().isEmpty())
            return true;
        if (!m_lock.isHeld() && m_lock.tryAcquire(m_path) != ProjectLock::Result::Acquired) {
            printErr(QStringLiteral("quintor-cli: ") + (m_lock.errorString().isEmpty()
                                                            ? heldMessage(m_name, m_lock.holder())
                                                            : m_lock.errorString()));
            return false;
        }
        return m_doc.SaveProject() == CVelmarDoc::SaveResult::Saved;
    }

private:
    CVelmarDoc &m_doc;
    CLookupEngine &m_engine;
    QString m_name;
    QString m_path;
    // This lock is the monitor's own, separate from the one runMonitor takes for --once.
    ProjectLock m_lock{QStringLiteral("quintor-cli monitor")};
    bool m_skipping = false;
};

} // namespace

// The monitor without a window: the automatic lookups the profile switches on, alerts
// delivered (and printed) whenever the queue runs empty. With --once every row is fed once and
// the run ends after the delivery, holding the project's lock throughout like any command that
// writes it; otherwise it runs until SIGTERM or SIGINT, taking the lock for each run only (see
// MonitorRuns). The project is saved at the end either way, and after each run while it runs.
int runMonitor(Args args)
{
    // Reads the profile's automatic lookup settings. With --once it queues every row once and
    // ends. Otherwise it runs until a signal, with MonitorRuns deciding each run.
    CliPrompt prompt;
    setPrompt(&prompt);
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool once = args.takeFlag(QStringLiteral("--once"));
    const bool wait = args.takeFlag(QStringLiteral("--wait"));
    QString projectName, error;
    if (!args.takeOption(QStringLiteral("--project"), projectName, error))
        return fail(BadInput, error);
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    if (projectName.isEmpty() || !args.positional().isEmpty())
        return fail(BadInput, QStringLiteral("usage: monitor --project NAME [--once [--wait]] [--json]"));
    // The command's own lock is taken only for --once; the long-running monitor locks per run
    // through MonitorRuns.
    ProjectLock lock(QStringLiteral("quintor-cli monitor --once"));
    if (once) {
        if (const ExitCode status = lockForWriting(lock, projectName, wait, error); status != Success)
            return fail(status, error);
    }
    CVelmarDoc doc;
    doc.setRemembersProjects(false);
    if (const ExitCode status = openProject(doc, projectName, error); status != Success)
        return fail(status, error);
    CLookupEngine engine(&doc);
    engine.LoadAutoLookupSettings();
    AlertOutput alerts(engine, json);
    if (once) {
        // An unmodified document counts as saved.
        const auto save = [&] { return !doc.isModified() || doc.SaveProject() == CVelmarDoc::SaveResult::Saved; };
        // Every row once, for the kinds switched on; the tick must not feed rows of its own.
        AutoLookupSettings automatic = engine.automatic();
        // The mask is kept for the one-time queue but cleared in the engine, so the tick feeds
        // nothing itself. With DNS and whois switched on, each row is queued once for those two
        // kinds.
        const quint32 mask = automatic.mask;
        automatic.mask = 0;
        engine.setAutomatic(automatic);
        QStringList domains;
        for (quint32 sid : doc.domains().displayList) {
            const int row = doc.domains().FindRowBySid(sid);
            if (row >= 0)
                domains << doc.domains().GetText(row, Col::Domain);
        }
        engine.AddDomainsToLookupQueue(domains, mask);
        // Expiry alerts are checked for every row in storage order, before the run, so they go out
        // with the run's delivery.
        for (int row = 0; row < doc.domains().GetSize(); ++row)
            engine.CheckExpiryAlert(row);
        const bool completed = runEngine(engine, [] {});
        const int problems = completed ? alerts.Finish() : 0;
        // The save also follows a stopped run. A failed save is reported before the 130 of an
        // interruption.
        if (!save())
            return fail(FileFailed, QStringLiteral("could not save project \"%1\"").arg(projectName));
        if (!completed)
            return 130;
        return problems > 0 ? QueryFailed : Success;
    }
    MonitorRuns runs(doc, engine, doc.GetProjectName());
    // The engine asks begin before it feeds rows, so a run starts only with the lock and a current
    // document.
    engine.mayFeedAutomatic = [&runs] { return runs.begin(); };
    QEventLoop loop;
    // The signal only ends the loop. Shutdown and the final save follow afterwards in order.
    StopOnSignal stop([&] { loop.quit(); });
    // Both the end of the last lookup and each tick may close a run. finishWhenIdle returns at
    // once unless this monitor holds the lock and nothing is left to do.
    QObject::connect(&engine, &CLookupEngine::lookupsDone, &loop, [&runs] { runs.finishWhenIdle(); });
    QObject::connect(&engine, &CLookupEngine::tickHandled, &loop, [&runs] { runs.finishWhenIdle(); });
    engine.startTimer();
    QTimer::singleShot(0, &engine, &CLookupEngine::OnLookupTick);
    loop.exec();
    engine.Shutdown();
    // The hook captures runs by reference, so it is cleared before runs goes out of scope.
    engine.mayFeedAutomatic = nullptr;
    // The final save may have to take the lock itself, since the monitor between runs holds none.
    if (!runs.save())
        return fail(FileFailed, QStringLiteral("could not save project \"%1\"").arg(projectName));
    return Success;
}

} // namespace quintor::cli
