#include "lookup/raw_whois.h"

#include "data/domain_table.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

namespace quintor {

QString GetRawWhois(const CDomainManagerData &table, int row, int form, bool cleanup)
{
    if (row < 0 || row >= table.GetSize())
        return {};
    QString registry = table.GetText(row, Col::RegistryWhois);
    QString registrar = table.GetText(row, Col::RegistrarWhois);
    if (cleanup) {
        const QString server = GetWhoisServerForDomain(table.GetText(row, Col::Domain));
        // The referral line is part of what the clean-up may cut away, so it is read first.
        const QString registrarServer = ExtractReferralServer(registry, server);
        registry = CleanupWhoisText(registry, server);
        registrar = CleanupWhoisText(registrar, registrarServer);
    }
    switch (form) {
    case RawWhoisForm::Joined:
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

} // namespace quintor
