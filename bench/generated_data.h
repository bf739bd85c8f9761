// Generated data the benchmarks share: a portfolio of domains with twenty filled columns
// and a Domain Finder list. The same seed gives the same data on every run.

#pragma once

#include "data/domain_table.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <vector>

namespace quintor::benchdata {

// QUINTOR_BENCH_ROWS, or a million.
inline int rowCount()
{
    const QByteArray env = qgetenv("QUINTOR_BENCH_ROWS");
    // Unset or empty gives 1,000,000; QUINTOR_BENCH_ROWS=50000 gives 50,000, and text that is not
    // a number converts to 0.
    return env.isEmpty() ? 1'000'000 : env.toInt();
}

// A column's name and a one-letter kind; the kind picks both the heading argument and the cell
// constructor in fillPortfolio.
struct Column
{
    QString name;
    char kind; // t text, d date, i integer, b byte
};

// Twenty columns in a fixed order, which is the order of each row's cells and of c0 to c19 in the
// SQLite reference table: ten text, five date, four integer and one byte.
inline const std::vector<Column> &columns()
{
    static const std::vector<Column> cols = {
        {Col::Domain, 't'},
        {Col::SID, 'i'},
        {Col::Registrar, 't'},
        {Col::Status, 't'},
        {Col::NS1, 't'},
        {Col::NS2, 't'},
        {Col::RegistryExpiry, 'd'},
        {Col::CreatedOn, 'd'},
        {Col::LastUpdate, 'd'},
        {Col::Lookedup, 'd'},
        {Col::IP, 't'},
        {QStringLiteral("Ping Time"), 'i'},
        {QStringLiteral("Alexa Rank"), 'i'},
        {QStringLiteral("Home Page Size"), 'i'},
        {QStringLiteral("Home Page Title"), 't'},
        {Col::Owner, 't'},
        {Col::WriteProtect, 'b'},
        {Col::WhoisServer, 't'},
        {QStringLiteral("IP Checked At"), 'd'},
        {Col::NotesA, 't'},
    };
    return cols;
}

// A name depends only on i, and the number makes each one unique: domainName(7) is
// portfolio-name-7.net, since 7 % 6 picks net. Benchmarks call it again to pick names already in
// the table.
inline QString domainName(int i)
{
    static const char *const tlds[] = {"com", "net", "org", "info", "co.uk", "de"};
    return QStringLiteral("portfolio-name-%1.%2").arg(i).arg(QLatin1String(tlds[i % 6]));
}

// Text by column name; any text column not named here gets the home-page line, and among the text
// columns that is only Home Page Title. Only the IP and NotesA columns draw from rng.
inline QString textFor(const Column &c, int i, QRandomGenerator &rng)
{
    if (c.name == Col::Domain)
        return domainName(i);
    if (c.name == Col::Registrar)
        return QStringLiteral("Registrar Number %1, LLC").arg(i % 250);
    // Two rows in three, those where i % 3 is not 0, get clientTransferProhibited.
    if (c.name == Col::Status)
        return i % 3 ? QStringLiteral("clientTransferProhibited") : QStringLiteral("ok");
    if (c.name == Col::NS1 || c.name == Col::NS2)
        return QStringLiteral("ns%1.dns-host-%2.net").arg(c.name == Col::NS1 ? 1 : 2).arg(i % 5000);
    if (c.name == Col::IP)
        return QStringLiteral("10.%1.%2.%3").arg(i % 256).arg((i / 256) % 256).arg(rng.bounded(256));
    if (c.name == Col::WhoisServer)
        return QStringLiteral("whois.registrar-%1.example").arg(i % 250);
    if (c.name == Col::Owner)
        return QStringLiteral("Owner Company %1").arg(i % 10000);
    if (c.name == Col::NotesA)
        return QStringLiteral("note %1").arg(rng.bounded(100000));
    return QStringLiteral("Welcome to site number %1").arg(i);
}

// n rows with serial numbers 1 to n, the display list showing all of them.
inline void fillPortfolio(CDomainManagerData &t, int n)
{
    // Seed 42 is fixed, and values are drawn in column order, so adding or moving a column changes
    // every later random value.
    QRandomGenerator rng(42);
    CGenericDataRow::Builder b;
    // Headings first, then rows built directly: the generator is not what is measured.
    for (const Column &c : columns())
        t.AddHeading(c.name, c.kind == 't' ? 8 : c.kind == 'd' ? 7 : c.kind == 'i' ? 3 : 17);
    for (int i = 0; i < n; ++i) {
        for (const Column &c : columns()) {
            switch (c.kind) {
            case 't':
                b.addText(textFor(c, i, rng));
                break;
            case 'd':
                // Dates range from 38,000 to 49,999.
                b.add(CGenericData::fromDate(38000.0 + rng.bounded(12000)));
                break;
            case 'i':
                // SID is i + 1, so serials run 1 to n; the other integer columns draw from 0 to
                // 999,999.
                b.add(CGenericData::fromLong(c.name == Col::SID ? i + 1 : static_cast<qint32>(rng.bounded(1000000))));
                break;
            default:
                // The byte column is 0 or 1.
                b.add(CGenericData::fromByte(static_cast<quint8>(rng.bounded(2))));
            }
        }
        t.AddRow() = b.take();
    }
    // The next serial follows the last one given, n.
    t.nextSid = static_cast<quint32>(n) + 1;
    // Rows were appended directly rather than through the table's adding methods, so the index is
    // rebuilt once, after all of them.
    t.RebuildIndex();
}

// n Domain Finder records: every other one a bare name never looked up, the others full
// records as a finished lookup writes them (status, times, server, a cleaned whois text of
// a few hundred characters, name servers, address, registrar).
inline QStringList finderRecords(int n)
{
    // Seed 4242 is fixed, so the same n gives the same records on every run.
    QRandomGenerator rng(4242);
    static const char *const words[] = {"blue",  "river", "stone", "cloud", "maple", "swift", "harbor", "pixel",
                                        "lumen", "cedar", "orbit", "quill", "amber", "delta", "fable",  "grove"};
    static const char *const tlds[] = {"com", "net", "org", "io", "co", "info"};
    static const char *const registrars[] = {"Example Registrar, LLC", "Names Direct Inc.", "Domain Works GmbH",
                                             "Registry Partners Ltd", "Hostname Services SAS"};
    const QString sep = QStringLiteral(";;;");
    QStringList records;
    records.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Two random words, then i and a TLD picked by i % 6; i keeps each name unique, so i = 3
        // with blue and river gives blueriver-3.io.
        const QString name = QStringLiteral("%1%2-%3.%4")
                                 .arg(QLatin1String(words[rng.bounded(16)]), QLatin1String(words[rng.bounded(16)]))
                                 .arg(i)
                                 .arg(QLatin1String(tlds[i % 6]));
        if (i % 2 == 0) {
            records << name;
            continue;
        }
        // roll 0–29 gives Available (30%), 30–89 NA (60%), 90–97 NA [Resolves] (8%), and 98–99
        // Setup Error (2%).
        const quint32 roll = rng.bounded(100);
        const qint64 lookedUp = 1'700'000'000 + rng.bounded(30'000'000);
        QString status, raw, ns1 = QStringLiteral("-"), ns2 = QStringLiteral("-"), ip = QStringLiteral("-"), registrar;
        // Available records keep zero dates, an empty registrar and "-" for both name servers and
        // the address.
        qint64 expiry = 0, created = 0, updated = 0;
        if (roll < 30) {
            status = QStringLiteral("Available");
            raw = QStringLiteral("No match for \"%1\".\n>>> Last update of whois database: 2024-05-01T10:00:00Z <<<\n")
                      .arg(name.toUpper());
        } else {
            status = roll < 90 ? QStringLiteral("NA")
                               : (roll < 98 ? QStringLiteral("NA [Resolves]") : QStringLiteral("Setup Error"));
            // Each step adds a non-negative draw, so created ≤ updated ≤ expiry.
            created = 900'000'000 + rng.bounded(800'000'000);
            updated = created + rng.bounded(100'000'000);
            expiry = updated + rng.bounded(200'000'000);
            registrar = QLatin1String(registrars[rng.bounded(5)]);
            ns1 = QStringLiteral("ns1.host-%1.example").arg(rng.bounded(5000));
            ns2 = QStringLiteral("ns2.host-%1.example").arg(rng.bounded(5000));
            // Only NA [Resolves] records get an address; the others keep "-".
            if (status == QStringLiteral("NA [Resolves]"))
                ip = QStringLiteral("192.0.2.%1").arg(rng.bounded(256));
            raw = QStringLiteral("Domain Name: %1\nRegistry Domain ID: %2_DOMAIN_COM-VRSN\n"
                                 "Registrar WHOIS Server: whois.registrar.example\n"
                                 "Updated Date: 2024-08-14T07:01:34Z\nCreation Date: 2001-03-05T04:00:00Z\n"
                                 "Registry Expiry Date: 2027-03-05T04:00:00Z\nRegistrar: %3\n"
                                 "Registrar IANA ID: %4\nDomain Status: clientTransferProhibited\n"
                                 "Name Server: %5\nName Server: %6\nDNSSEC: unsigned\n")
                      .arg(name.toUpper())
                      .arg(rng.bounded(1'000'000'000))
                      .arg(registrar)
                      .arg(rng.bounded(3000))
                      .arg(ns1.toUpper(), ns2.toUpper());
        }
        // Twelve fields joined by ";;;" in this order: name, status, lookup time, server, text,
        // expiry, created, updated, ns1, ns2, address, registrar. The text holds newlines but
        // never the separator.
        records << name + sep + status + sep + QString::number(lookedUp) + sep +
                       QStringLiteral("whois.verisign-grs.com") + sep + raw + sep + QString::number(expiry) + sep +
                       QString::number(created) + sep + QString::number(updated) + sep + ns1 + sep + ns2 + sep + ip +
                       sep + registrar;
    }
    return records;
}

} // namespace quintor::benchdata
