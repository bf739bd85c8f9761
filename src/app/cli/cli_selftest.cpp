// "whois-config selftest": asks each TLD's server about a registered and a free name and
// tells whether the stored settings read both right.

#include "app/cli/cli.h"
#include "lookup/tld_selftest.h"
#include "whois/whois_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quintor::cli {

namespace {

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

QString answerText(const QString &name, const SelftestAnswer &a, bool right)
{
    QString text = QStringLiteral("  %1 %2: %3 (%4 ms)")
                       .arg(right ? QStringLiteral("ok   ") : QStringLiteral("WRONG"), name, a.record.availability)
                       .arg(a.elapsedMs);
    if (!a.record.evidence.isEmpty())
        text += QStringLiteral(" — '%1'").arg(a.record.evidence);
    if (!a.record.failure.isEmpty())
        text += QStringLiteral(" [%1]").arg(a.record.failure);
    return text + QLatin1Char('\n');
}

} // namespace

int runSelftest(QStringList tlds, bool json)
{
    if (tlds.isEmpty())
        LoadTldList(tlds);
    for (QString &tld : tlds) {
        tld = tld.trimmed().toLower();
        if (tld.startsWith(QLatin1Char('.')))
            tld.remove(0, 1);
        if (tld.isEmpty() || FindTldIndex(tld) < 0)
            return fail(BadInput, QStringLiteral("no whois server is set for the TLD \"%1\"").arg(tld));
    }
    LookupSelftestSource source;
    QJsonArray rows;
    bool allPassed = true;
    for (const QString &tld : tlds) {
        printErr(QStringLiteral("testing %1").arg(tld));
        const TldSelftestResult r = RunTldSelftest(tld, source);
        allPassed = allPassed && r.passed();
        if (json) {
            rows.append(QJsonObject{
                {QStringLiteral("tld"), r.tld},
                {QStringLiteral("server"), r.server},
                {QStringLiteral("passed"), r.passed()},
                {QStringLiteral("registered"), answerJson(r.registeredName, r.registered, r.registeredReadRight)},
                {QStringLiteral("free"), answerJson(r.freeName, r.free, r.freeReadRight)},
                {QStringLiteral("fields"), QJsonArray::fromStringList(foundFields(r))}});
            continue;
        }
        const QStringList fields = foundFields(r);
        printOut(QStringLiteral("%1\t%2\t%3\n")
                     .arg(r.tld, r.server, r.passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL")) +
                 answerText(r.registeredName, r.registered, r.registeredReadRight) +
                 answerText(r.freeName, r.free, r.freeReadRight) +
                 QStringLiteral("  fields found: %1\n")
                     .arg(fields.isEmpty() ? QStringLiteral("none") : fields.join(QStringLiteral(", "))));
    }
    if (json)
        printOut(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
    return allPassed ? Success : QueryFailed;
}

} // namespace quintor::cli
