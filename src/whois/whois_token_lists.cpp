/*
 * Holds the record parser's built-in label lists, one per extraction field, and serves them as
 * text plus a lookup from an extraction token name to its list. Each list is a static array of
 * UTF-16 literals. joinLines turns an array into the same one-token-per-line CR LF text that a
 * server's stored list uses. BuiltInListText builds all fifteen texts on its first call and hands
 * out references to them. BuiltInListForTokenName maps a settings value name to the enum that
 * BuiltInListText takes, so the two chain from name to enum to text. Markers such as {lf}, #ML#
 * and @@ stay literal here, and nothing in this file expands them.
 */
#include "whois/whois_settings.h"

namespace quintor {

namespace {

// The built-in lists keep one token per line with CR LF line ends, the form a server's own
// stored list takes, so both go through the same reader. Runs of spaces inside a token are
// part of the label and must stay exactly as written. One token per line here, as the
// settings editor shows them.
// clang-format off

const char16_t *const kExpiry[] = {
    u"Record will be expiring on date",
    u"domain_datebilleduntil",
    u"domain_date billed until",
    u"registration-expiration",
    u"Record expires on date",
    u"Record will expire on",
    u"Record expiring date",
    u"Domain expiring date",
    u"domain:Expiration",
    u"Record expired on",
    u"Record expires on",
    u"Record expiring on",
    u"Expiration Date",
    u"Expiration date",
    u"expiration date",
    u"Renewal-Date",
    u"Renewal date:{lf}",
    u"Renewal Date",
    u"Renewal date",
    u"Expiry Date",
    u"Expiry date",
    u"Expire Date",
    u"Expires on",
    u"Expires On",
    u"Expires:",
    u"expires",
    u"Expires",
    u"Registered through",
    u"{lf}expire:",
    u"registration-expiration-date:",
    u"{lf}renewal:",
    u"[Record Expired]",
    u"paid-till:",
    u"Expiration Time:",
};

// Longer labels stand ahead of the shorter ones they contain, as "Record created date on", "Record
// created date", "Record created"; keep that order when adding a label.
const char16_t *const kCreated[] = {
    u"Domain Registration Date",
    u"Domain record activated",
    u"Record created date on",
    u"Start of registration",
    u"Start of Registration",
    u"start of registration",
    u"Date first registered",
    u"Date of last registration",
    u"domain_dateregistered",
    u"domain:Registration",
    u"Record created date",
    u"Record create date",
    u"Domain created on",
    u"Record Created on",
    u"Record created",
    u"Date-Approved",
    u"Registered on",
    u"Creation Date",
    u"Creation date",
    u"creation date",
    u"Created On",
    u"Created on",
    u"Entry created:{lf}",
    u"{lf}created:",
    u"{lf}Created:",
    u"{lf}Registered:",
    u"{lf}Registered Date",
    u"Date registered",
    u"Domain Create Date:",
    u"Domain Name Commencement Date:",
    u"Approval date:",
    u"Approval Date:",
    u"[Record Created]",
    u"Registration Date:",
    u"Registration Time:",
    u"First registration date",
    u"[Registered Date]",
    u"{lf}registration:",
};

// Case variants such as "Last updated:" and "Last Updated:" are separate entries, since the list
// itself holds each spelling as written.
const char16_t *const kUpdated[] = {
    u"Domain Last Updated Date",
    u"domain_datelastmodified",
    u"Record last updated on",
    u"Domain last updated on",
    u"Record updated date on",
    u"Date of last modification",
    u"Record Last Updated",
    u"Record last updated",
    u"Last Updated On",
    u"Last Modified",
    u"Date-Modified",
    u"Last updated:",
    u"Last Updated:",
    u"Last updated",
    u"last-update:",
    u"Updated Date",
    u"Last Updated",
    u"Last Update:",
    u"Entry updated:{lf}",
    u"{lf}Updated On:",
    u"{lf}changed",
    u"{lf}Changed:",
    u"Domain record last updated",
    u"[Last Update]",
    u"{lf}modified:",
};

// The numbered NS1 to NS4 and ns_name_01 to 04 labels come before the generic "Name Server"
// family, in the same longer-first order as the other lists.
const char16_t *const kNameServers[] = {
    u"Domain servers in listed order",
    u"Name servers listed in order",
    u"Name Servers Listed In Order",
    u"NS1-Hostname",
    u"NS2-Hostname",
    u"NS3-Hostname",
    u"NS4-Hostname",
    u"NS1-HostName",
    u"NS2-HostName",
    u"NS3-HostName",
    u"NS4-HostName",
    u"ns_name_01",
    u"ns_name_02",
    u"ns_name_03",
    u"ns_name_04",
    // The .kr layout labels each server "Host Name" under a "Primary Name Server" header, which
    // the shorter labels below would take for the server itself.
    u"   Host Name",
    u"Domain name servers",
    u"Domain nameservers",
    u"Domain Nameservers",
    u"Domain Name Servers",
    u"Name Servers:",
    u"Name servers:",
    u"Name servers-",
    u"Name Servers-",
    u"Name Servers Information:",
    u"Name servers",
    u"Name Servers",
    u"Name Server:",
    u"Name Server-",
    u"Name Server",
    u"Name server",
    u"name server",
    u"nserver:",
    u"Nserver:",
    u"Nameservers:",
    u"Name Servers Information:{lf}",
    u"Servers:{lf}",
    u"{lf}   DNS:",
    u"{lf}Nameservers",
};

// Several entries differ only in leading indent after {lf}; those spaces sit inside the joined
// text, so trimming leaves them intact.
const char16_t *const kRegistrar[] = {
    u"Registrar:{lf}   Name:",
    u"Registrar:{lf}\tName:",
    u"Registrar:{lf}        Name:",
    u"{lf}Registrar{lf}  Organization:",
    u"{lf}registrar name:",
    u"{lf}Registrar Name:",
    u"{lf}sponsoring registrar:",
    u"{lf}Sponsoring registrar:",
    u"{lf}Sponsoring Registrar:",
    u"{lf}registrar:",
    u"{lf}Registrar:",
    u"{lf}   registrar:",
    u"{lf}   Registrar:",
    u"{lf}      Registrar:",
    u"{lf}registrar_name:",
    u"{lf}source:",
    u"Registrant's Agent:",
    u"Registrant's agent:",
    u"{lf}domain:Sponsor:",
    u"Record maintained by",
    u"record maintained by",
    u"Registrar of Record:",
    u"{lf}  Registrar:",
    u"Registrar:",
    u"Registered By:{lf}",
    // Not last: the list is trimmed as a whole, which would take the tab and leave a label that
    // matches "Registrar URL:" and every other line that starts with the word.
    u"{lf}Registrar\t",
    u"Registration Service Provider:",
    u"Authorized Agency",
};

// Most labels open with {lf}, so each one stands as its own line label rather than as text in the
// middle of a line.
const char16_t *const kStatus[] = {
    u"{lf}   Status:",
    u"{lf}status:",
    u"{lf}Status:",
    u"{lf}Record Status:",
    u"{lf}record status:",
    u"{lf}Record status:",
    u"{lf}Domain Status:",
    u"Registration Status:",
    u"Registration status:",
    u"Domain statuses:",
    u"{lf}[Status]",
    u"{lf}Domain status:",
    u"{lf}[Domain Status]",
    u"{lf}[Domain status]",
};

// Only three labels; a server whose answers use another label needs its own Domain ID Token value.
const char16_t *const kDomainId[] = {
    u"Domain ID:",
    u"Record ID:",
    u"Domain ROID:",
};

// "Registrant" with a following marker or punctuation comes before bare "Registrant", which would
// also match every longer form.
const char16_t *const kOwner[] = {
    u"Domain Owner:{lf}",
    u"registrant_contact_name",
    u"Registrant Contact Name",
    u"Registrant Name",
    u"Registrant Contact",
    u"Registrant Info:{lf}",
    u"Registrant Info-{lf}",
    u"Registrant:{lf}",
    u"Registrant-{lf}",
    u"Registrant:",
    u"Registrant-",
    u"Registrant{lf}",
    u"Registrant",
    u"{lf}owner",
    u"{lf}Organization",
    u"{lf}organization",
};

// The first three combined-role labels also open the technical list, and the billing list shares
// two of them, so one combined contact block can match under each field.
const char16_t *const kAdminEmail[] = {
    u"Administrative, Technical & Billing Contact",
    u"Administrative, Technical Contact",
    u"Administrative, Technical, Billing Contact",
    u"Administrative Contact Email",
    u"Administrative Contact",
    u"Administrative contact",
    u"administrative contact",
    u"[admin-c]",
    u"admin-c",
    u"Admin Email",
    u"Admin-Mailbox",
    u"admin_contact_email",
    u"{lf}Administrative",
    u"Admin E-mail:",
};

// The repeated entries of the billing and technical lists are kept: the lists are data
// that users see and copy into their own server records.
const char16_t *const kBillingEmail[] = {
    u"Administrative, Technical & Billing Contact",
    u"Administrative, Billing Contact",
    u"Administrative, Technical, Billing Contact",
    u"Technical, Billing Contact",
    u"Billing Contact Email",
    u"billing_contact_email",
    u"Billing Contact",
    u"Billing contact",
    u"Billing contact",
    u"[billing-c]",
    u"billing-c",
    u"Billing Email",
    u"billing-Mailbox",
    u"billing_contact_email",
    u"{lf}Billing",
};

// "Technical contact" appears twice on purpose, for the reason given above the billing list.
const char16_t *const kTechEmail[] = {
    u"Administrative, Technical & Billing Contact",
    u"Administrative, Technical Contact",
    u"Administrative, Technical, Billing Contact",
    u"Technical Contact Email",
    u"technical_contact_email",
    u"Technical Contact",
    u"Technical contact",
    u"Technical contact",
    u"[tech-c]",
    u"tech-c",
    u"Tech Email",
    u"Tech-Mailbox",
    u"tech_contact_email",
    u"{lf}Technical",
    u"Tech E-mail:",
};

// "Registrant Organization:" precedes the bare "Organization:", which it contains.
const char16_t *const kOrganization[] = {
    u"Registrant Organization:",
    u"Organization:",
};

// Two labels only; other country layouts need a server's own Country Token value.
const char16_t *const kCountry[] = {
    u"Registrant Country:",
    u"Registrant Country/Economy:",
};

// Adjacent literals such as u"...Registrant " u"State/Province:..." join into a single token at
// compile time, so the trailing space of the first piece belongs to the label "Registrant
// State/Province:" and must stay.
const char16_t *const kRegistrantAddress[] = {
    u"#ML#registrant-street1:#registrant-street2:#registrant-pcode:#registrant-state:#registrant-city:#registrant-ccode:#",
    u"#ML#Registrant Address:#Registrant Address2:#Registrant Address3:#Registrant City:#Registrant "
    u"State/Province:#Registrant Country/Economy:#Registrant Postal Code:#",
    u"#ML#Registrant Address1:#Registrant City:#Registrant State/Province:#Registrant Postal Code:#Registrant "
    u"Country:#",
    u"#ML#Registrant Street1:#Registrant Street2:#Registrant Street3:#Registrant City:#Registrant "
    u"State/Province:#Registrant Postal Code:#Registrant Country:#",
    u"nic-hdl:@@#ML#contact:#address:#country:#",
    u"#ML#Organisation Address.#",
    u"Registrant@@Address:",
    u"Registrant:",
    u"Registrant Contact:",
};

// The generic "Phone:" and "Tel:" forms come last, after every admin-specific label that contains
// them.
const char16_t *const kAdminPhone[] = {
    u"Administrative Phone:",
    u"Admin Phone:",
    u"admin_contact_phone:",
    u"Administrative Contact Phone Number:",
    u"{lf}Tel.",
    u"{lf}Phone",
    u"{lf}    Tel.",
    u"admin-c-phone:",
    u"admin-contact-phone:",
    u"admin contact phone:",
    u"Admin Contact Phone:",
    u"Admin Contact Phone Number:",
    u"Admin Phone.",
    u"Admin Telephone",
    u"Admin Phone No",
    u"Admin Phone Number",
    u"Administrative Phone Number",
    u"Administrative Phone No",
    u"Admin Tel:",
    u"Administrative Tel:",
    u"Admin Tel.",
    u"Administrative Tel.",
    u"Phone:",
    u"Tel:",
    u"TEL:",
    u"PHONE:",
    u"phone:",
};

// clang-format on

template <std::size_t N> QString joinLines(const char16_t *const (&tokens)[N])
{
    // N is deduced from the array reference, so adding or removing a token needs no count kept
    // anywhere else.
    QString text;
    for (std::size_t i = 0; i < N; ++i) {
        // The separator goes before every token but the first, so the text has no leading or
        // trailing CR LF; a three-token array gives "a\r\nb\r\nc".
        if (i)
            text += QLatin1String("\r\n");
        // Each literal is null-terminated, so fromUtf16 reads it up to its terminator.
        text += QString::fromUtf16(tokens[i]);
    }
    // trimmed() strips whitespace only at the two ends of the whole text: leading spaces of the
    // first token and trailing whitespace of the last are lost, while inner tokens such as "
    // Host Name" keep theirs.
    return text.trimmed();
}

// Pairs a settings value name with its built-in list for the name lookup below.
struct NamedList
{
    // A reference, so each table row refers to a namespace-scope WhoisValue constant instead of
    // holding its own copy.
    const QString &tokenName;
    BuiltInList list;
};

} // namespace

const QString &BuiltInListText(BuiltInList list)
{
    // Function-local statics are built once, on the first call of any list; the language makes
    // that initialization run only once even if several threads call first. The references
    // returned stay valid until the program ends.
    static const QString empty;
    static const QString expiry = joinLines(kExpiry);
    static const QString created = joinLines(kCreated);
    static const QString updated = joinLines(kUpdated);
    static const QString nameServers = joinLines(kNameServers);
    static const QString registrar = joinLines(kRegistrar);
    static const QString status = joinLines(kStatus);
    static const QString domainId = joinLines(kDomainId);
    static const QString owner = joinLines(kOwner);
    static const QString adminEmail = joinLines(kAdminEmail);
    static const QString billingEmail = joinLines(kBillingEmail);
    static const QString techEmail = joinLines(kTechEmail);
    static const QString organization = joinLines(kOrganization);
    static const QString country = joinLines(kCountry);
    static const QString registrantAddress = joinLines(kRegistrantAddress);
    static const QString adminPhone = joinLines(kAdminPhone);

    // The switch names every enumerator, so a list added to BuiltInList needs its own static and
    // case here, or it falls through to the empty text.
    switch (list) {
    case BuiltInList::None:
        return empty;
    case BuiltInList::Expiry:
        return expiry;
    case BuiltInList::Created:
        return created;
    case BuiltInList::Updated:
        return updated;
    case BuiltInList::NameServers:
        return nameServers;
    case BuiltInList::Registrar:
        return registrar;
    case BuiltInList::Status:
        return status;
    case BuiltInList::DomainId:
        return domainId;
    case BuiltInList::Owner:
        return owner;
    case BuiltInList::AdminEmail:
        return adminEmail;
    case BuiltInList::BillingEmail:
        return billingEmail;
    case BuiltInList::TechEmail:
        return techEmail;
    case BuiltInList::Organization:
        return organization;
    case BuiltInList::Country:
        return country;
    case BuiltInList::RegistrantAddress:
        return registrantAddress;
    case BuiltInList::AdminPhone:
        return adminPhone;
    }
    // Reached only by a value outside the enumerators, for example an integer cast to BuiltInList;
    // it gets the same empty text as None.
    return empty;
}

BuiltInList BuiltInListForTokenName(const QString &tokenName)
{
    // Value names of the settings tree compare without regard to case.
    static const NamedList names[] = {
        {WhoisValue::ExpiryDateToken, BuiltInList::Expiry},
        {WhoisValue::CreatedDateToken, BuiltInList::Created},
        {WhoisValue::UpdatedDateToken, BuiltInList::Updated},
        {WhoisValue::NameServerToken, BuiltInList::NameServers},
        {WhoisValue::RegistrarToken, BuiltInList::Registrar},
        {WhoisValue::StatusToken, BuiltInList::Status},
        {WhoisValue::DomainIdToken, BuiltInList::DomainId},
        {WhoisValue::OwnerToken, BuiltInList::Owner},
        {WhoisValue::AdminEmailToken, BuiltInList::AdminEmail},
        {WhoisValue::BillingEmailToken, BuiltInList::BillingEmail},
        {WhoisValue::TechEmailToken, BuiltInList::TechEmail},
        {WhoisValue::OrganizationToken, BuiltInList::Organization},
        {WhoisValue::CountryToken, BuiltInList::Country},
        {WhoisValue::RegistrantAddressToken, BuiltInList::RegistrantAddress},
        {WhoisValue::AdminPhoneToken, BuiltInList::AdminPhone},
    };
    // Linear scan of fifteen rows; each name appears once, so the first match is the only one.
    for (const NamedList &n : names) {
        // Case-insensitive, so "NAME SERVER TOKEN" gives NameServers just as "Name Server Token"
        // does.
        if (n.tokenName.compare(tokenName, Qt::CaseInsensitive) == 0)
            return n.list;
    }
    // Value names with no built-in list, such as Port or Date Format, and any unknown name come
    // back as None, for which BuiltInListText returns empty text.
    return BuiltInList::None;
}

} // namespace quintor
