#include "lookup/tld_selftest.h"

#include "platform/clock.h"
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

QString WhoisSelftestSource::serverFor(const QString &tld)
{
    return GetWhoisServerForDomain(QStringLiteral("x.") + tld);
}

SelftestAnswer WhoisSelftestSource::ask(const QString &domain)
{
    const QString server = GetWhoisServerForDomain(domain);
    const QString key = server.toLower();
    const int global = GlobalWhoisIntervalSecs();
    const qint64 intervalMs = 1000LL * (global > 0 ? global : GetIntervalSecs(server));
    if (const auto last = m_lastQueryMs.constFind(key); last != m_lastQueryMs.cend()) {
        const qint64 wait = *last + intervalMs - Clock::currentMSecsSinceEpoch();
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
    }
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
