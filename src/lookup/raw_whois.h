#pragma once

#include <QString>

namespace quintor {

class CDomainManagerData;

// The line that heads the raw whois text when the setting above is on; %1 is the domain.
inline const QString kRawWhoisDomainPrefix = QStringLiteral("[Raw Whois Data For: %1]\n\n");

// What the raw whois pane shows while the domain table has no rows.
inline const QString kRawWhoisEmptyTableText =
    QStringLiteral("\n\n****\n\nUse the 'Add Domains' or 'Import Domains' buttons to add domain names to the list.\n\n"
                   "Then use one of the 'Lookup' options to check the domains.");

// Joins the registry and the registrar answer in the joined form.
inline const QString kRawWhoisJoiner = QStringLiteral("\r\n\r\n------\r\n\r\n");

// The forms GetRawWhois can give.
namespace RawWhoisForm {
inline constexpr int Joined = 0;         // registry text, joiner, registrar text
inline constexpr int Registry = 1;       // registry text only
inline constexpr int Registrar = 2;      // registrar text only
inline constexpr int RegistrarFirst = 3; // registrar text, or the registry text when it is empty
inline constexpr int RegistryFirst = 4;  // registry text, or the registrar text when it is empty
} // namespace RawWhoisForm

// The stored whois answers of one row of the domain table in the given form. With cleanup
// the registry answer loses the boilerplate of the TLD's whois server and the registrar
// answer that of the registrar's server named in the registry answer. An empty text for a
// row that does not exist or a form not listed above.
QString GetRawWhois(const CDomainManagerData &table, int row, int form, bool cleanup);

// "Read as: STATUS — 'line'": the stored status of a name with the line of its stored answer
// it was read from, to head the raw whois pane. server is the whois server that answered
// ("-" or "dns" for the DNS pre-check), domain the name. Empty when there is no status, or
// when the text already begins with such a line (it was stored with it).
QString ReadAsLineFor(const QString &status, const QString &text, const QString &server, const QString &domain);

// ReadAsLineFor of a portfolio row: its availability and its registry answer.
QString ReadAsLineOfRow(const CDomainManagerData &table, int row);

} // namespace quintor
