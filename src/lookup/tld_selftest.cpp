#include "lookup/tld_selftest.h"

#include "net/rdap_http.h"
#include "platform/clock.h"
#include "whois/rdap_record.h"
#include "whois/whois_client.h"
#include "whois/whois_lookup.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace quintor {

QString SelftestRegisteredName(const QString &tld)
{
    const QString stored = ReadWhoisString(kSelftestNameKey, tld).trimmed();
    return stored.isEmpty() ? QStringLiteral("nic.") + tld : stored;
}

QString RandomFreeLabel()
{
    QString label;
    for (int i = 0; i < 20; ++i)
        label += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return label;
}

namespace {

// Waits until the host's interval since its last query (by the program's clock) has passed.
void waitOutInterval(const QHash<QString, qint64> &last, const QString &key, int intervalSecs)
{
    const auto it = last.constFind(key);
    if (it == last.cend())
        return;
    const qint64 wait = *it + 1000LL * intervalSecs - Clock::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
}

// A lookup that said nothing about the name: never read as free.
WhoisRecord failedRecord(const QString &why)
{
    WhoisRecord r = ReadWhoisRecord(kLookupFailedText, WhoisParseSettings{}, true);
    r.outcome = WhoisRecord::Outcome::Failed;
    r.availability = kStatusTaken;
    r.failure = why;
    r.evidence = why;
    return r;
}

} // namespace

QString WhoisSelftestSource::serverFor(const QString &tld)
{
    return GetWhoisServerForDomain(QStringLiteral("x.") + tld);
}

SelftestAnswer WhoisSelftestSource::ask(const QString &domain)
{
    const QString server = GetWhoisServerForDomain(domain);
    const QString key = server.toLower();
    const int global = GlobalWhoisIntervalSecs();
    waitOutInterval(m_lastQueryMs, key, global > 0 ? global : GetIntervalSecs(server));
    const WhoisRequest request = PrepareWhoisRequest(domain, server, GetWhoisCommandLine(server), GetWhoisPort(server));
    QString text;
    WhoisQueryStats stats;
    QElapsedTimer timer;
    timer.start();
    const bool ok =
        RunWhoisRequest(request, text, kWhoisLookupTimeoutMs, &stats, nullptr, WhoisQueryDeadlineSecs() * 1000);
    SelftestAnswer a;
    a.elapsedMs = timer.elapsed();
    m_lastQueryMs.insert(key, Clock::currentMSecsSinceEpoch());
    // A server silent until the deadline said nothing; a refused connection is a failure.
    const bool silent = !ok && stats.deadlinePassed && stats.bytesReceived == 0;
    a.record = ReadWhoisRecord(ok || silent ? text : kLookupFailedText, server, server);
    a.record.failure = DescribeQueryProblem(ok, stats);
    if (!ok && !silent)
        a.record.outcome = WhoisRecord::Outcome::Failed;
    return a;
}

QString LookupSelftestSource::serverFor(const QString &tld)
{
    const RdapPlan plan = PlanRdapLookup(QStringLiteral("x.") + tld);
    return plan.url.isEmpty() ? WhoisSelftestSource::serverFor(tld) : plan.host;
}

SelftestAnswer LookupSelftestSource::ask(const QString &domain)
{
    const RdapPlan plan = PlanRdapLookup(domain);
    SelftestAnswer a;
    if (!plan.failure.isEmpty()) {
        a.record = failedRecord(plan.failure);
        return a;
    }
    if (plan.url.isEmpty())
        return WhoisSelftestSource::ask(domain);

    const QString key = plan.host.toLower();
    const int global = GlobalWhoisIntervalSecs();
    waitOutInterval(m_lastRdapMs, key, global > 0 ? global : GetIntervalSecs(plan.host));
    HttpGetRequest request;
    request.url = plan.url;
    request.receiveTimeoutMs = kWhoisLookupTimeoutMs;
    request.deadlineMs = WhoisQueryDeadlineSecs() * 1000;
    QElapsedTimer timer;
    timer.start();
    const HttpGetResult got = HttpGet(request);
    a.elapsedMs = timer.elapsed();
    m_lastRdapMs.insert(key, Clock::currentMSecsSinceEpoch());
    RdapAnswer answer = ReadRdapAnswer(got, request.url, domain);
    switch (answer.kind) {
    case RdapAnswer::Kind::Registered:
    case RdapAnswer::Kind::NotFound:
        a.record = std::move(answer.record);
        return a;
    case RdapAnswer::Kind::Failed:
        break;
    case RdapAnswer::Kind::Unreachable:
        if (plan.protocol == LookupProtocol::Auto) {
            SelftestAnswer whois = WhoisSelftestSource::ask(domain);
            const QString note = answer.failure + QStringLiteral("; whois asked instead");
            whois.record.failure =
                whois.record.failure.isEmpty() ? note : note + QStringLiteral("; ") + whois.record.failure;
            whois.elapsedMs += a.elapsedMs;
            return whois;
        }
        break;
    }
    a.record = std::move(answer.record);
    return a;
}

TldSelftestResult RunTldSelftest(const QString &tld, SelftestSource &source)
{
    TldSelftestResult r;
    r.tld = tld;
    r.server = source.serverFor(tld);
    r.registeredName = SelftestRegisteredName(tld);
    r.freeName = RandomFreeLabel() + QLatin1Char('.') + tld;
    r.registered = source.ask(r.registeredName);
    r.free = source.ask(r.freeName);
    const WhoisRecord &taken = r.registered.record;
    const bool answered = taken.outcome == WhoisRecord::Outcome::Answered;
    // Any form of "taken" is right for the registered name; a registry may also hold its own
    // name back as reserved.
    r.registeredReadRight =
        answered && (taken.availability.startsWith(kStatusTaken) || taken.availability == kStatusReserved);
    r.freeReadRight =
        r.free.record.outcome == WhoisRecord::Outcome::Answered && r.free.record.availability == kStatusAvailable;
    r.hasExpiry = answered && taken.expiry.isValid();
    r.hasCreated = answered && taken.created.isValid();
    r.hasRegistrar = answered && !taken.registrar.isEmpty();
    r.hasNameServers = answered && !taken.nameServers.isEmpty();
    return r;
}

} // namespace quintor
