/*
 * Builds the text of the raw whois pane for a row. It takes the stored registry and registrar
 * answers, can cut the boilerplate of each answering server from them, and arranges them in one of
 * five forms. It also builds the "Read as:" line, which explains a stored availability status by
 * reading the stored answer again under the present settings.
 */
#include "lookup/raw_whois.h"

#include "data/domain_table.h"
#include "whois/whois_outcome.h"
#include "whois/whois_parser.h"
#include "whois/whois_record.h"
#include "whois/whois_settings.h"

namespace quintor {

QString GetRawWhois(const CDomainManagerData &table, int row, int form, bool cleanup)
{
    if (row < 0 || row >= table.GetSize())
        return {};
    QString registry = table.GetText(row, Col::RegistryWhois);
    QString registrar = table.GetText(row, Col::RegistrarWhois);
    if (cleanup) {
        // The registry server comes from the domain's TLD, and the registrar server comes from the
        // referral inside the registry answer. Each answer is cleaned against its own server.
        const QString server = GetWhoisServerForDomain(table.GetText(row, Col::Domain));
        // The referral line is part of what the clean-up may cut away, so it is read first.
        const QString registrarServer = ExtractReferralServer(registry, server);
        registry = CleanupWhoisText(registry, server);
        registrar = CleanupWhoisText(registrar, registrarServer);
    }
    switch (form) {
    case RawWhoisForm::Joined:
        // The joiner is used only when both answers are present; otherwise the one that is present
        // stands alone, or the result is empty.
        if (!registry.isEmpty() && !registrar.isEmpty())
            return registry + kRawWhoisJoiner + registrar;
        return registry + registrar;
    case RawWhoisForm::Registry:
        return registry;
    case RawWhoisForm::Registrar:
        return registrar;
    case RawWhoisForm::RegistrarFirst:
        return registrar.isEmpty() ? registry : registrar;
    case RawWhoisForm::RegistryFirst:
        return registry.isEmpty() ? registrar : registry;
    default:
        return {};
    }
}

QString ReadAsLineFor(const QString &status, const QString &text, const QString &server, const QString &domain)
{
    if (status.isEmpty() || text.startsWith(QStringLiteral("Read as: ")))
        return {};
    // A failed lookup shows its own marker as the line, and no server settings are involved.
    if (text == kLookupFailedText)
        return ReadAsLine(status, kLookupFailedText, {});
    // The pre-check's answer is no server's: its settings are not read (nor created).
    if (server.isEmpty() || server == QStringLiteral("-") || server.compare(kDnsPseudoServer, Qt::CaseInsensitive) == 0)
        return ReadAsLine(status, LineOfSearchToken(text, kResolvesPhrase), {});
    // The stored text is parsed again with the answering server and the TLD's server. The line is
    // shown only if today's reading gives the same status that was stored.
    const WhoisRecord record = ReadWhoisRecord(text, server, GetWhoisServerForDomain(domain));
    // A status stored under other settings than today's has no line to show.
    if (record.availability != status)
        return ReadAsLine(status, {}, {});
    return record.readAsLine();
}

QString ReadAsLineOfRow(const CDomainManagerData &table, int row)
{
    if (row < 0 || row >= table.GetSize())
        return {};
    const QString domain = table.GetText(row, Col::Domain);
    // The server passed is the one for the domain's TLD, not a server stored with the row.
    return ReadAsLineFor(table.GetText(row, Col::Availability), table.GetText(row, Col::RegistryWhois),
                         GetWhoisServerForDomain(domain), domain);
}

} // namespace quintor
