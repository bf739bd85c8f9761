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

constexpr QueryRow kQuery[] = {
    {kCom, "domain", "No match for"},
    {"whois.pir.org", "", "NOT FOUND"},
    {"whois.nic.uk", "", "No match for"},
    {"whois.auda.org.au", "", "No Data Found"},
    {"whois.registry.in", "", "NOT FOUND"},
    {"whois.nic.info", "", "NOT FOUND"},
    {"whois.nic.biz", "", "Not found"},
    {"whois.aero", "", "NOT FOUND"},
    {"whois.nic.coop", "", "No Objects Found|No domain records were found to match"},
    {"whois.nic.name", "", "No match."},
    {"whois.website.ws", "", "No match for"},
    {"whois.domain-registry.nl", "", "is not a registered domain|is free"},
    {"whois.iis.nu", "", "NO MATCH for domain"},
    {"whois.denic.de", "-T dn", "not found in database|free"},
    {"whois.cira.ca", "", "Domain status:         available"},
    {"whois.irs.net.nz", "", "220 Available"},
    {"whois.nic.us", "", "Not found"},
    {"whois.nic.fr", "", "No entries found"},
    {"whois.twnic.net.tw", "", "No Found"},
    {"whois.nic.tv", "", "No match for"},
    {"whois.nic.ch", "", "do not have an entry"},
    {"whois.eu", "", "FREE"},
    {"whois.nic.it", "", "No entries found"},
    {"whois.cnnic.cn", "", "no matching record"},
    {"whois.nic.mobi", "", "NOT FOUND"},
    {"ccwhois.verisign-grs.com", "", "No match for"},
    {"whois.nic.asia", "", "NOT FOUND"},
    {"whois.nic.pro", "", "Unknown domain"},
    {"whois.hkirc.hk", "", "Domain Not Found"},
    {"whois.nic.me", "", "NOT FOUND"},
    {"whois.dns.be", "", "Status:      FREE"},
    {"whois.iis.se", "", "not found."},
    {"whois.weare.ie", "", "Not Registered"},
    {"whois.aeda.net.ae", "", "No Data Found"},
    {"whois.kr", "", "Above domain name is not registered"},
    {"whois.nic.tel", "", "Not found"},
    {"whois.ja.net", "", "No such domain"},
    {"whois.mx", "", "Object_Not_Found"},
    {"whois.nic.co", "", "Not found:"},
    {"whois.jprs.jp", "{D} /e", "No match!!"},
    {"whois.tcinet.ru", "", "No entries found for"},
};
static_assert(std::size(kQuery) == 41);

constexpr ReferralRow kReferral[] = {
    {kCom, "Whois Server:"},
    {"whois.nic.tv", "Whois Server:"},
    {"ccwhois.verisign-grs.com", "Whois Server:"},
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

const char *const kDefaultTldCheckList = "com net org edu co.uk com.au ca co.in in\n"
                                         "de fr info biz aero coop name ws nl nu nz\n"
                                         "us tw se eu asia mobi cn it hk be ch tv ie";

} // namespace quintor::whois_defaults
