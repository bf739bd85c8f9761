#include "whois/whois_defaults.h"

namespace quintor::whois_defaults {

namespace {

// One whois host per registry of the default TLD list; com, net and edu share the
// InterNIC service, which answers for all three.
constexpr const char *kCom = "whois.internic.net";

constexpr TldRow kTlds[] = {
    {"com", kCom},
    {"net", kCom},
    {"org", "whois.pir.org"},
    {"edu", kCom},
    {"uk", "whois.nic.uk"},
    {"au", "whois.auda.org.au"},
    {"in", "whois.registry.in"},
    {"info", "whois.nic.info"},
    {"biz", "whois.nic.biz"},
    {"aero", "whois.aero"},
    {"coop", "whois.nic.coop"},
    {"name", "whois.nic.name"},
    {"ws", "whois.website.ws"},
    {"nl", "whois.domain-registry.nl"},
    {"nu", "whois.iis.nu"},
    {"de", "whois.denic.de"},
    {"ca", "whois.cira.ca"},
    {"nz", "whois.irs.net.nz"},
    {"us", "whois.nic.us"},
    {"fr", "whois.nic.fr"},
    {"tw", "whois.twnic.net.tw"},
    {"tv", "whois.nic.tv"},
    {"ch", "whois.nic.ch"},
    {"eu", "whois.eu"},
    {"it", "whois.nic.it"},
    {"cn", "whois.cnnic.cn"},
    {"mobi", "whois.nic.mobi"},
    {"cc", "ccwhois.verisign-grs.com"},
    {"asia", "whois.nic.asia"},
    {"pro", "whois.nic.pro"},
    {"hk", "whois.hkirc.hk"},
    {"me", "whois.nic.me"},
    {"be", "whois.dns.be"},
    {"se", "whois.iis.se"},
    {"ie", "whois.weare.ie"},
    {"ae", "whois.aeda.net.ae"},
    {"kr", "whois.kr"},
    {"tel", "whois.nic.tel"},
    {"gov.uk", "whois.ja.net"},
    {"mx", "whois.mx"},
    {"co", "whois.nic.co"},
    {"jp", "whois.jprs.jp"},
    {"ru", "whois.tcinet.ru"},
};
static_assert(std::size(kTlds) == 43);

// Not-found phrases: what each registry says today, then what it said before, so answers kept
// from earlier years still read right. Each is a whole phrase (with its quote, colon or line
// start where the grammar allows) that no registered answer carries, not even in its terms of
// use: a registered name read as free is the worst mistake a name hunter can be shown.
constexpr QueryRow kQuery[] = {
    {kCom, "domain", "No match for \"|NO MATCH:"},
    {"whois.pir.org", "", "Domain not found.|NOT FOUND"},
    {"whois.nic.uk", "", "No match for \"|This domain name has not been registered."},
    {"whois.auda.org.au", "", "Domain not found.|NOT FOUND|No Data Found"},
    {"whois.registry.in", "", "No Data Found|Domain not found.|NOT FOUND"},
    {"whois.nic.info", "", "Domain not found.|NOT FOUND"},
    {"whois.nic.biz", "", "No Data Found|Not found:"},
    {"whois.aero", "", "Domain not found.|NOT FOUND"},
    {"whois.nic.coop", "", "The queried object does not exist:|No Objects Found|No domain records were found to match"},
    // Reserved second-level names are not registered either.
    {"whois.nic.name", "",
     "No match for \"|{lf}Not available for registration.|{lf}Not available for second level registration.|No match."},
    {"whois.website.ws", "", "The queried object does not exist:|No match for \""},
    {"whois.domain-registry.nl", "", ".nl is free|is not a registered domain"},
    {"whois.iis.nu", "", "\" not found.|NO MATCH for domain"},
    {"whois.denic.de", "-T dn", "{lf}Status: free|not found in database"},
    {"whois.cira.ca", "", "Not found:|Domain status:         available"},
    // 510: a name under a level the registry does not run; nobody holds it.
    {"whois.irs.net.nz", "", "220 Available|510 Domain is not managed by this register"},
    {"whois.nic.us", "", "No Data Found|Not found:"},
    {"whois.nic.fr", "", "No entries found"},
    {"whois.twnic.net.tw", "", "No Found"},
    {"whois.nic.tv", "", "No match for \""},
    {"whois.nic.ch", "", "The domain name is not registered.|do not have an entry"},
    {"whois.eu", "", "{lf}Status: AVAILABLE|{lf}Status: FREE|Status:      FREE"},
    {"whois.nic.it", "", "{lf}Status:             AVAILABLE|No entries found"},
    {"whois.cnnic.cn", "", "No matching record|no matching record"},
    {"whois.nic.mobi", "", "Domain not found.|NOT FOUND"},
    {"ccwhois.verisign-grs.com", "", "No match for \""},
    {"whois.nic.asia", "", "Domain not found.|NOT FOUND"},
    {"whois.nic.pro", "", "Domain not found.|NOT FOUND|Unknown domain"},
    {"whois.hkirc.hk", "", "The domain has not been registered.|Domain Not Found"},
    {"whois.nic.me", "", "Domain not found.|NOT FOUND"},
    // "NOT AVAILABLE" is the registered status: the tab keeps the two apart.
    {"whois.dns.be", "", "Status:\tAVAILABLE|Status:      FREE"},
    {"whois.iis.se", "", "\" not found."},
    {"whois.weare.ie", "", "Not Registered"},
    {"whois.aeda.net.ae", "", "No Data Found"},
    {"whois.kr", "", "The requested domain was not found in the Registry|Above domain name is not registered"},
    {"whois.nic.tel", "", "No Data Found|Not found:"},
    {"whois.ja.net", "", "No such domain"},
    {"whois.mx", "", "Object_Not_Found"},
    {"whois.nic.co", "", "No Data Found|Not found:"},
    {"whois.jprs.jp", "{D} /e", "No match!!"},
    {"whois.tcinet.ru", "", "No entries found for"},
};
static_assert(std::size(kQuery) == 41);

// A stored whois string longer than 254 characters reads as missing, and a missing search
// token would be written again and again without ever being read back.
constexpr bool fitsStoredString(const char *s)
{
    int n = 0;
    while (s[n])
        ++n;
    return n <= 254;
}
static_assert([] {
    for (const QueryRow &r : kQuery) {
        if (!fitsStoredString(r.searchToken) || !fitsStoredString(r.commandLine))
            return false;
    }
    return true;
}());

// Today's registry answers name the registrar's server as "Registrar WHOIS Server:"; older ones
// wrote "Whois Server:".
constexpr const char *kReferralLabels = "Registrar WHOIS Server:|Whois Server:";

constexpr ReferralRow kReferral[] = {
    {kCom, kReferralLabels},
    {"whois.nic.tv", kReferralLabels},
    {"ccwhois.verisign-grs.com", kReferralLabels},
};

// Registrar answers in the ICANN layout end with the database time stamp line, followed by
// the registrar's terms; regional registries frame their answers with "%" or "#" notices.
constexpr const char *kIcannTail = ">>> Last update of WHOIS database";

constexpr CleanupRow kCleanup[] = {
    {kCom, "for detailed information.", "NOTICE: The expiration date displayed"},
    {"whois.nic.info", "you agree to abide by this policy.", ""},
    {"whois.pir.org", "you agree to abide by this policy.", ""},
    {"whois.aero", "you agree to abide by this policy.", ""},
    {"whois.registry.in", "you agree to abide by this policy. ", ""},
    {"whois.nic.biz", "", "NeuLevel, Inc., the Registry Operator"},
    {"whois.nic.uk", "", "This WHOIS information is provided"},
    {"whois.nic.coop", "see http://www.nic.coop/terms for the terms of use.", "The .coop registry WHOIS database"},
    {"whois.nic.name", "commercial purpose whatsoever.", "For information about the output"},
    {"whois.website.ws", "prohibited.", ""},
    {"whois.domain-registry.nl", "Terms and conditions of use: https://www.sidn.nl/en/terms-and-conditions", ""},
    {"whois.denic.de", "bar you from using its whois query.", "If you would like to search on"},
    {"whois.iis.nu", ".NU Domain Ltd Whois service", "Copyright (c) The Internet Infrastructure Foundation"},
    {"whois.cira.ca", "", ""},
    {"whois.cnnic.cn", "", ""},
    {"whois.irs.net.nz", "to all published Terms", "% Users are advised that"},
    {"whois.nic.us", "", "NeuStar, Inc., the Registry Administrator"},
    {"whois.nic.fr", "%% See https://www.afnic.fr/en/products-and-services/services/whois/whois-special-notice/", ""},
    {"whois.eu", "% of the database.", ""},
    {"whois.nic.mobi", "integrity of the database.", ""},
    {"whois.nic.asia", "integrity of the database.", ""},
    {"whois.nic.pro", "All rights reserved.  RegistryPro.", ""},
    {"whois.hkirc.hk", "", "WHOIS Terms of Use"},
    {"whois.nic.me", "policy.", ""},
    {"whois.iis.se", "# printed with eight bits.", ""},
    // Registrar and regional registry servers reached through referrals.
    {"whois.godaddy.com", "", kIcannTail},
    {"whois.networksolutions.com", "", kIcannTail},
    {"whois.enom.com", "", kIcannTail},
    {"whois.tucows.com", "", kIcannTail},
    {"whois.namecheap.com", "", kIcannTail},
    {"whois.markmonitor.com", "", kIcannTail},
    {"whois.publicdomainregistry.com", "", kIcannTail},
    {"whois.gandi.net", "", kIcannTail},
    {"whois.ionos.com", "", kIcannTail},
    {"whois.name.com", "", kIcannTail},
    {"whois.dynadot.com", "", kIcannTail},
    {"whois.register.com", "", kIcannTail},
    {"whois.domain.com", "", kIcannTail},
    {"whois.namesilo.com", "", kIcannTail},
    {"whois.porkbun.com", "", kIcannTail},
    {"whois.cloudflare.com", "", kIcannTail},
    {"whois.ovh.com", "", kIcannTail},
    {"whois.registrar.amazon.com", "", kIcannTail},
    {"whois.hostinger.com", "", kIcannTail},
    {"whois.epik.com", "", kIcannTail},
    {"whois.wildwestdomains.com", "", kIcannTail},
    {"whois.corporatedomains.com", "", kIcannTail},
    {"whois.key-systems.net", "", kIcannTail},
    {"whois.arin.net", "https://www.arin.net/resources/registry/whois/inaccuracy_reporting/", ""},
    {"whois.ripe.net", "% Note: this output has been filtered.", "% This query was served by the RIPE Database Query Service"},
    {"whois.apnic.net", "% Note: this output has been filtered.", "% This query was served by the APNIC Whois Service"},
    {"whois.afrinic.net", "% Note: this output has been filtered.", "% This query was served by the AfriNIC Whois Service"},
    {"whois.lacnic.net", "% Joint Whois - whois.lacnic.net", "% whois.lacnic.net accepts only direct match queries."},
};
static_assert(std::size(kCleanup) == 53);

constexpr DateFormatRow kDateFormats[] = {
    {"whois.hkirc.hk", "ddmm"},
    {"whois.nic.fr", "ddmm"},
    {"whois.domain-registry.nl", "ddmm"},
    {"whois.irs.net.nz", "mmdd"},
    {"whois.twnic.net.tw", "mmdd"},
    {"whois.website.ws", "mmdd"},
    {"whois.nic.it", "mmdd"},
    {"whois.cira.ca", "mmdd"},
    {"whois.iis.se", "mmdd"},
    {"whois.kr", "mmdd"},
    {"whois.tcinet.ru", "mmdd"},
    {"whois.register.com", "mmdd"},
    {"whois.networksolutions.com", "mmdd"},
};
static_assert(std::size(kDateFormats) == 13);

// Values the built-in tables held before, by the defaults version that last wrote them. A user
// of an earlier version has them stored (a default is written when first read), so they look
// like edits; the upgrade replaces exactly these and nothing else.
constexpr PreviousDefault kPrevious[] = {
    {0, kCom, "Search Token", "No match for"},
    {0, "whois.pir.org", "Search Token", "NOT FOUND"},
    {0, "whois.nic.uk", "Search Token", "No match for"},
    {0, "whois.auda.org.au", "Search Token", "No Data Found"},
    {0, "whois.registry.in", "Search Token", "NOT FOUND"},
    {0, "whois.nic.info", "Search Token", "NOT FOUND"},
    {0, "whois.nic.biz", "Search Token", "Not found"},
    {0, "whois.aero", "Search Token", "NOT FOUND"},
    {0, "whois.nic.coop", "Search Token", "No Objects Found|No domain records were found to match"},
    {0, "whois.nic.name", "Search Token", "No match."},
    {0, "whois.website.ws", "Search Token", "No match for"},
    {0, "whois.domain-registry.nl", "Search Token", "is not a registered domain|is free"},
    {0, "whois.iis.nu", "Search Token", "NO MATCH for domain"},
    {0, "whois.denic.de", "Search Token", "not found in database|free"},
    {0, "whois.cira.ca", "Search Token", "Domain status:         available"},
    {0, "whois.irs.net.nz", "Search Token", "220 Available"},
    {0, "whois.nic.us", "Search Token", "Not found"},
    {0, "whois.nic.tv", "Search Token", "No match for"},
    {0, "whois.nic.ch", "Search Token", "do not have an entry"},
    {0, "whois.eu", "Search Token", "FREE"},
    {0, "whois.nic.it", "Search Token", "No entries found"},
    {0, "whois.cnnic.cn", "Search Token", "no matching record"},
    {0, "whois.nic.mobi", "Search Token", "NOT FOUND"},
    {0, "ccwhois.verisign-grs.com", "Search Token", "No match for"},
    {0, "whois.nic.asia", "Search Token", "NOT FOUND"},
    {0, "whois.nic.pro", "Search Token", "Unknown domain"},
    {0, "whois.hkirc.hk", "Search Token", "Domain Not Found"},
    {0, "whois.nic.me", "Search Token", "NOT FOUND"},
    {0, "whois.dns.be", "Search Token", "Status:      FREE"},
    {0, "whois.iis.se", "Search Token", "not found."},
    {0, "whois.kr", "Search Token", "Above domain name is not registered"},
    {0, "whois.nic.tel", "Search Token", "Not found"},
    {0, "whois.nic.co", "Search Token", "Not found:"},
    {0, kCom, "Whois Server Token", "Whois Server:"},
    {0, "whois.nic.tv", "Whois Server Token", "Whois Server:"},
    {0, "ccwhois.verisign-grs.com", "Whois Server Token", "Whois Server:"},
};

constexpr ConnectionRow kConnections[] = {
    {kCom, 4, 10},
    {"dns", 10, 0},
};

} // namespace

std::span<const TldRow> tldRows() { return kTlds; }
std::span<const QueryRow> queryRows() { return kQuery; }
std::span<const ReferralRow> referralRows() { return kReferral; }
std::span<const CleanupRow> cleanupRows() { return kCleanup; }
std::span<const DateFormatRow> dateFormatRows() { return kDateFormats; }
std::span<const ConnectionRow> connectionRows() { return kConnections; }
std::span<const PreviousDefault> previousDefaults() { return kPrevious; }

const char *const kDefaultTldCheckList = "com net org edu co.uk com.au ca co.in in\n"
                                         "de fr info biz aero coop name ws nl nu nz\n"
                                         "us tw se eu asia mobi cn it hk be ch tv ie";

} // namespace quintor::whois_defaults
