// "whois-config selftest": asks each TLD's server about a registered and a free name and
// tells whether the stored settings read both right; with --all the whole TLD table, many
// servers at once.

#include "app/cli/cli.h"
#include "lookup/tld_selftest.h"
#include "net/net_text.h"
#include "net/tld_table.h"
#include "whois/tld_sets.h"
#include "whois/whois_settings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

#include <array>
#include <cstdio>

namespace quintor::cli {

namespace {

// One answer as a JSON object; "failure" is present only when the record holds a failure text.
QJsonObject answerJson(const QString &name, const SelftestAnswer &a, bool right)
{
    QJsonObject o{{QStringLiteral("name"), name},
                  {QStringLiteral("read"), a.record.availability},
                  {QStringLiteral("right"), right},
                  {QStringLiteral("evidence"), a.record.evidence},
                  {QStringLiteral("ms"), a.elapsedMs}};
    if (!a.record.failure.isEmpty())
        o.insert(QStringLiteral("failure"), a.record.failure);
    return o;
}

// The fields the registered name's answer had, always in the order expiry, created, registrar,
// name servers; empty when none were found.
QStringList foundFields(const TldSelftestResult &r)
{
    QStringList fields;
    if (r.hasExpiry)
        fields << QStringLiteral("expiry");
    if (r.hasCreated)
        fields << QStringLiteral("created");
    if (r.hasRegistrar)
        fields << QStringLiteral("registrar");
    if (r.hasNameServers)
        fields << QStringLiteral("name servers");
    return fields;
}

// What a server wrote is shown, never obeyed: its control characters cannot move the cursor.
QString answerText(const QString &name, const SelftestAnswer &a, bool right)
{
    // "ok   " is padded to the width of "WRONG", so the names line up; the name, evidence and
    // failure pass through PrintableText.
    QString text =
        QStringLiteral("  %1 %2: %3 (%4 ms)")
            .arg(right ? QStringLiteral("ok   ") : QStringLiteral("WRONG"), PrintableText(name), a.record.availability)
            .arg(a.elapsedMs);
    if (!a.record.evidence.isEmpty())
        text += QStringLiteral(" — '%1'").arg(PrintableText(a.record.evidence));
    if (!a.record.failure.isEmpty())
        text += QStringLiteral(" [%1]").arg(PrintableText(a.record.failure));
    return text + QLatin1Char('\n');
}

// A kind the table does not know becomes JSON null rather than a name.
QJsonValue kindJson(bool known, TldKind kind)
{
    return known ? QJsonValue(TldKindName(kind)) : QJsonValue(QJsonValue::Null);
}

QJsonObject resultJson(const TldSelftestResult &r)
{
    return QJsonObject{
        {QStringLiteral("tld"), r.tld},
        {QStringLiteral("kind"), kindJson(r.kindKnown, r.kind)},
        {QStringLiteral("server"), r.server},
        {QStringLiteral("passed"), r.passed()},
        {QStringLiteral("registered"), answerJson(r.registeredName, r.registered, r.registeredReadRight)},
        {QStringLiteral("free"), answerJson(r.freeName, r.free, r.freeReadRight)},
        {QStringLiteral("fields"), QJsonArray::fromStringList(foundFields(r))}};
}

QString resultText(const TldSelftestResult &r)
{
    const QStringList fields = foundFields(r);
    // One tab-separated head line with the TLD, server and PASS or FAIL, then a line for each
    // answer and one for the fields, where "none" stands for an empty list.
    return TabSeparatedLine({r.tld, r.server, r.passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL")}) +
           answerText(r.registeredName, r.registered, r.registeredReadRight) +
           answerText(r.freeName, r.free, r.freeReadRight) +
           QStringLiteral("  fields found: %1\n")
               .arg(fields.isEmpty() ? QStringLiteral("none") : fields.join(QStringLiteral(", ")));
}

// The summary's rows: a name hunter tells generic TLDs from country codes; the rest (arpa,
// names the table does not know) is "other".
enum KindRow { GenericRow, CountryCodeRow, OtherRow, KindRows };
// Indexed by KindRow, so the order of these names must match the enum.
const std::array<QString, KindRows> kKindRowNames{QStringLiteral("generic"), QStringLiteral("country-code"),
                                                  QStringLiteral("other")};

// A kind that is not known goes to "other"; any generic kind goes to "generic"; CountryCode goes
// to "country-code"; every other known kind goes to "other".
KindRow kindRow(bool known, TldKind kind)
{
    if (!known)
        return OtherRow;
    if (IsGenericKind(kind))
        return GenericRow;
    return kind == TldKind::CountryCode ? CountryCodeRow : OtherRow;
}

struct Tally
{
    int tlds = 0;
    int passed = 0;
    int failed = 0;
    int noService = 0;
    // Derived rather than counted: 10 TLDs with 6 passed, 2 failed and 1 without service leave 1
    // not tested.
    int notTested() const { return tlds - passed - failed - noService; }
    QJsonObject json() const
    {
        return QJsonObject{{QStringLiteral("tlds"), tlds},
                           {QStringLiteral("passed"), passed},
                           {QStringLiteral("failed"), failed},
                           {QStringLiteral("no_service"), noService},
                           {QStringLiteral("not_tested"), notTested()}};
    }
};

struct Summary
{
    Tally all;
    std::array<Tally, KindRows> byKind{};

    // The member pointer picks the same counter in the total and in the kind's row;
    // add(CountryCodeRow, &Tally::failed) raises all.failed and byKind[CountryCodeRow].failed.
    void add(KindRow row, int Tally::*field)
    {
        ++(all.*field);
        ++(byKind[row].*field);
    }
    QString progressLine() const
    {
        // The count done is tlds minus notTested, which equals passed plus failed plus no service.
        return QStringLiteral("selftest: %1/%2 TLDs, %3 passed, %4 failed, %5 no service")
            .arg(all.tlds - all.notTested())
            .arg(all.tlds)
            .arg(all.passed)
            .arg(all.failed)
            .arg(all.noService);
    }
    QString table() const
    {
        auto row = [](const QString &name, const Tally &t) {
            // The name is left-aligned in 14 characters and the counts are right-aligned in widths
            // that match the header's columns.
            return QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                .arg(name, -14)
                .arg(t.tlds, 6)
                .arg(t.passed, 7)
                .arg(t.failed, 7)
                .arg(t.noService, 11)
                .arg(t.notTested(), 11);
        };
        // The header's first column is an empty string padded to the same 14 characters as the row
        // names.
        QString text = QStringLiteral("%1   TLDs  passed  failed  no service  not tested\n").arg(QString(), -14);
        for (int k = 0; k < KindRows; ++k) {
            // Kinds with no TLDs are left out; the "all" row is always printed last.
            if (byKind[k].tlds > 0)
                text += row(kKindRowNames[k], byKind[k]);
        }
        return text + row(QStringLiteral("all"), all);
    }
    QJsonObject json(bool completed) const
    {
        QJsonObject o = all.json();
        o.insert(QStringLiteral("completed"), completed);
        QJsonObject kinds;
        for (int k = 0; k < KindRows; ++k) {
            if (byKind[k].tlds > 0)
                kinds.insert(kKindRowNames[k], byKind[k].json());
        }
        o.insert(QStringLiteral("by_kind"), kinds);
        return o;
    }
};

QString normalTld(QString tld)
{
    // ".COM " becomes "com" and "..de" becomes "de"; text made only of dots and spaces becomes
    // empty.
    tld = tld.trimmed().toLower();
    while (tld.startsWith(QLatin1Char('.')))
        tld.remove(0, 1);
    return tld;
}

// The TLDs the run takes, each once, in the order given; false with the exit status in status.
bool chooseTlds(QStringList given, bool all, const QString &tldSet, QStringList &chosen, int &status)
{
    const bool whole = all || !tldSet.isEmpty();
    // --all together with --tld-set, or either of them together with named TLDs, is a usage error.
    if ((all && !tldSet.isEmpty()) || (whole && !given.isEmpty())) {
        status =
            fail(BadInput, QStringLiteral("usage: whois-config selftest [TLD... | --all | --tld-set NAME] [--json]"));
        return false;
    }
    QStringList tlds;
    if (all) {
        // The TLD list and every entry of the table are put together here; duplicates are dropped
        // below.
        LoadTldList(tlds);
        for (const TldEntry &entry : CurrentTldTable()->entries())
            tlds << entry.tld;
    } else if (!tldSet.isEmpty()) {
        if (!TldsOfSet(tldSet, tlds)) {
            status = fail(BadInput, QStringLiteral("no TLD set \"%1\"; the sets are: %2")
                                        .arg(tldSet, TldSetNames().join(QStringLiteral(", "))));
            return false;
        }
    } else {
        // With no TLD named, the TLD list is used, and its entries go through the same check as
        // named ones.
        if (given.isEmpty())
            LoadTldList(given);
        const auto table = CurrentTldTable();
        for (const QString &text : std::as_const(given)) {
            const QString tld = normalTld(text);
            // A TLD is accepted when the TLD list or the TLD table knows it; the error quotes the
            // text as it was given.
            if (tld.isEmpty() || (FindTldIndex(tld) < 0 && !table->find(tld))) {
                status = fail(BadInput,
                              QStringLiteral("\"%1\" is a TLD of neither the TLD list nor the TLD table").arg(text));
                return false;
            }
            tlds << tld;
        }
    }
    // Each TLD is normalised again and kept only the first time it appears, so "com", ".COM",
    // "net" becomes com, net in that order.
    QSet<QString> seen;
    for (const QString &text : std::as_const(tlds)) {
        const QString tld = normalTld(text);
        if (!tld.isEmpty() && !seen.contains(tld)) {
            seen.insert(tld);
            chosen << tld;
        }
    }
    return true;
}

} // namespace

int runSelftest(QStringList tlds, bool all, const QString &tldSet, bool json)
{
    QStringList chosen;
    int status = Success;
    if (!chooseTlds(std::move(tlds), all, tldSet, chosen, status))
        return status;
    // The whole table (or a set) prints one JSON object with a summary; TLDs named one by one
    // keep their array.
    const bool whole = all || !tldSet.isEmpty();

    TldSelftestRun run;
    // Installed before the settings of 1,500 TLDs are read: a Ctrl+C meanwhile stops the run as
    // soon as it starts.
    StopOnSignals stop([&] { run.cancel(); });
    run.prepare(chosen);
    const QList<TldSelftestPlan> &plans = run.plans();
    // A TLD's place in plans is its place in the run, and its JSON row is sorted back into that
    // order.
    QHash<QString, qsizetype> order; // by TLD: its place in the run, for the JSON rows
    Summary summary;
    QJsonArray noService;
    // Every plan counts toward tlds; a plan that has a no-service reason is also counted and
    // reported now, since it will not be tested.
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const TldSelftestPlan &plan = plans.at(i);
        order.insert(plan.tld, i);
        const KindRow row = kindRow(plan.kindKnown, plan.kind);
        summary.add(row, &Tally::tlds);
        if (plan.noServiceReason.isEmpty())
            continue;
        summary.add(row, &Tally::noService);
        if (json)
            noService.append(QJsonObject{{QStringLiteral("tld"), plan.tld},
                                         {QStringLiteral("kind"), kindJson(plan.kindKnown, plan.kind)},
                                         {QStringLiteral("no_service"), plan.noServiceReason}});
        else
            printOut(TabSeparatedLine({plan.tld, QStringLiteral("-"), QStringLiteral("NO SERVICE")}) +
                     QStringLiteral("  %1\n").arg(PrintableText(plan.noServiceReason)));
    }
    // The no-service lines reach stdout before any results or progress lines follow.
    std::fflush(stdout);

    QList<QPair<qsizetype, QJsonObject>> rows;
    // Each tested TLD is tallied; JSON rows are kept with their plan index for sorting later,
    // while text results are printed and flushed at once.
    QObject::connect(&run, &TldSelftestRun::tldTested, [&](const TldSelftestResult &r) {
        summary.add(kindRow(r.kindKnown, r.kind), r.passed() ? &Tally::passed : &Tally::failed);
        if (json) {
            rows.append({order.value(r.tld), resultJson(r)});
            return;
        }
        printOut(resultText(r));
        std::fflush(stdout);
    });

    // Progress once a second while something changes, and now and then while a slow server
    // is waited for.
    QString lastProgress;
    QElapsedTimer sinceProgress;
    auto progress = [&](bool last) {
        const QString line = summary.progressLine();
        // An unchanged line is printed again only once 30 s have passed since the last one was
        // printed, and never by the final call, so a slow wait shows a line every 30 s.
        if (line == lastProgress && (last || sinceProgress.elapsed() < 30000))
            return;
        printErr(line);
        lastProgress = line;
        sinceProgress.start();
    };
    QTimer ticker;
    ticker.setInterval(1000);
    QObject::connect(&ticker, &QTimer::timeout, [&] { progress(false); });

    QEventLoop loop;
    bool completed = true;
    // finished carries whether the run completed, which decides the summary's "completed" flag and
    // the exit status; the loop ends on it.
    QObject::connect(&run, &TldSelftestRun::finished, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    // The handlers are connected before the run starts, so no tldTested or finished signal goes
    // unseen.
    run.start();
    ticker.start();
    loop.exec();
    ticker.stop();
    // The final call prints the progress line only if it changed since the last one printed.
    progress(true);

    if (json) {
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QJsonArray tested;
        for (const auto &row : std::as_const(rows))
            tested.append(row.second);
        // A whole-table or set run prints one object with results, no-service entries and a
        // summary; named TLDs print one array with the no-service entries appended after the
        // tested ones.
        if (whole) {
            printOut(toJsonLine(QJsonObject{{QStringLiteral("results"), tested},
                                            {QStringLiteral("no_service"), noService},
                                            {QStringLiteral("summary"), summary.json(completed)}}));
        } else {
            for (const QJsonValue &v : std::as_const(noService))
                tested.append(v);
            printOut(QString::fromUtf8(QJsonDocument(tested).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
        }
    } else if (whole || plans.size() > 1) {
        printOut(QStringLiteral("\n") + summary.table());
    }
    if (!completed) {
        // The tested count is passed plus failed, out of all TLDs that had a service.
        printErr(QStringLiteral("quintor-cli: stopped; %1 of %2 TLDs were tested")
                     .arg(summary.all.passed + summary.all.failed)
                     .arg(summary.all.tlds - summary.all.noService));
        // 130 is the usual exit status of a process stopped by Ctrl+C.
        return 130;
    }
    // Only failed TLDs make the status QueryFailed; TLDs without a service do not.
    return summary.all.failed == 0 ? Success : QueryFailed;
}

} // namespace quintor::cli
