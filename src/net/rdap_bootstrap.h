#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace quintor {

// Which RDAP service answers for which TLD, in the form of the registry's bootstrap file
// (dns.json): {"services": [[["com", "net"], ["https://rdap.verisign.com/com/v1/"]], ...]}.
class RdapBootstrap
{
public:
    // False, with the reason, when bytes are not such a file; the object is then unchanged.
    bool parse(const QByteArray &bytes, QString &error);
    // The base URL (ending with "/") of the service for domain's TLD: the longest listed
    // suffix of the name. Empty when no service is listed for it.
    QString baseUrlFor(const QString &domain) const;
    int size() const { return static_cast<int>(m_baseByTld.size()); }
    void insert(const QString &tld, const QString &baseUrl);

private:
    QHash<QString, QString> m_baseByTld; // lower-case TLD -> base URL
};

// The bootstrap that ships with the program: the RDAP services of the built-in TLD table.
const QByteArray &BundledRdapBootstrap();
// Adds the services that registries run outside IANA's bootstrap (the TLD table names where
// each is known from); they take the place of what the bootstrap says for their TLDs.
void AddRdapServicesOutsideBootstrap(RdapBootstrap &bootstrap);
// Where the user's copy lives; it replaces the bundled one while it parses.
QString UserRdapBootstrapPath();
// The user's copy when there is one that parses, else the bundled one. Read again when the
// file changes.
RdapBootstrap CurrentRdapBootstrap();

struct RdapBootstrapUpdate
{
    bool ok = false;
    int tlds = 0;    // TLDs of the new file
    QString message; // why nothing was replaced
};
// Replaces the user's copy with bytes after checking they parse; the old copy stays when
// they do not, or when the new one cannot be written whole.
RdapBootstrapUpdate ReplaceUserRdapBootstrap(const QByteArray &bytes);
// The same from a file or an http(s) address.
RdapBootstrapUpdate UpdateUserRdapBootstrapFrom(const QString &source);

} // namespace quintor
