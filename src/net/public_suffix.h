#pragma once

#include <QString>
#include <QStringView>

namespace quintor {

// Which part of a host name is registrable, by the ICANN section of the Public Suffix List:
// "shop.example.co.uk" is registered as "example.co.uk" at the .uk registry. The private
// section (blogspot.com, github.io, ...) is left out on purpose: names under it are given out
// by a company, not registered, and must not look registrable.
struct RegistrableName
{
    enum class Kind {
        Registrable,  // name is registrable as it stands
        SubDomain,    // name lies under a registrable name, given in registrable
        PublicSuffix, // name is a suffix names are registered under ("co.uk", "com")
    };
    Kind kind = Kind::Registrable;
    QString registrable;  // the registrable name, in the letter case it was written in
    QString publicSuffix; // the longest public suffix of the name, lower case
};

// name: a host name without a trailing dot, in ASCII (xn-- labels) or Unicode, any letter case.
// A TLD the list does not know counts as a public suffix of one label, as the list's own
// default rule says.
RegistrableName ClassifyRegistrableName(QStringView name);

// Where the list in use comes from: the system's copy (the publicsuffix package) when it is
// newer than the library's built-in one.
QString PublicSuffixListSource();

} // namespace quintor
