/*
 * Turns TLD set names into lists of TLDs. The four built-in names map to a fixed list, the default
 * list, or the current TLD table filtered by kind. Any other name is looked up,
 * case-insensitively, in the profile's TLD Sets section, where user sets are stored as
 * space-joined strings under the name as typed. Saving normalises the entries and drops
 * duplicates. Built-in names can be neither saved nor deleted.
 */
#include "whois/tld_sets.h"

#include "net/tld_table.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <QRegularExpression>

#include <algorithm>

namespace quintor {

namespace {

// Returns the profile's own spelling of a name matched without regard to case, or an empty string
// when none matches. Reads and removals must use that spelling to reach the stored key.
QString storedNameOf(const QString &name)
{
    for (const QString &stored : profile().valueNames(kTldSetsSection)) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return {};
}

QStringList tldsOfKind(bool generic)
{
    QStringList out;
    for (const TldEntry &e : CurrentTldTable()->entries()) {
        const bool isGeneric = IsGenericKind(e.kind);
        // Entries whose kind is neither generic nor CountryCode fall into neither set.
        if (generic ? isGeneric : e.kind == TldKind::CountryCode)
            out << e.tld;
    }
    return out;
}

} // namespace

const QStringList &PopularTlds()
{
    static const QStringList tlds = QStringLiteral("com net org io ai co dev app xyz me tv info biz "
                                                   "de uk cn nl ru br au fr it ca eu jp in es ch pl us")
                                        .split(u' ');
    return tlds;
}

QStringList BuiltInTldSetNames()
{
    return {TldSetName::Popular, TldSetName::Default, TldSetName::AllGeneric, TldSetName::AllCountryCode};
}

QStringList UserTldSetNames()
{
    QStringList names = profile().valueNames(kTldSetsSection);
    // A profile key spelled like a built-in name is hidden here. TldsOfSet also resolves such a
    // name to the built-in set, because it tests built-in names before the profile.
    names.removeIf([](const QString &n) { return IsBuiltInTldSet(n); });
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList TldSetNames()
{
    return BuiltInTldSetNames() + UserTldSetNames();
}

bool IsBuiltInTldSet(const QString &name)
{
    const QStringList builtIn = BuiltInTldSetNames();
    return std::any_of(builtIn.begin(), builtIn.end(),
                       [&](const QString &b) { return b.compare(name.trimmed(), Qt::CaseInsensitive) == 0; });
}

bool TldsOfSet(const QString &name, QStringList &tlds)
{
    const QString n = name.trimmed();
    tlds.clear();
    if (n.compare(TldSetName::Popular, Qt::CaseInsensitive) == 0)
        tlds = PopularTlds();
    else if (n.compare(TldSetName::Default, Qt::CaseInsensitive) == 0)
        tlds = DefaultTlds();
    else if (n.compare(TldSetName::AllGeneric, Qt::CaseInsensitive) == 0)
        tlds = tldsOfKind(true);
    else if (n.compare(TldSetName::AllCountryCode, Qt::CaseInsensitive) == 0)
        tlds = tldsOfKind(false);
    else if (const QString stored = storedNameOf(n); !stored.isEmpty())
        tlds = profile().readString(kTldSetsSection, stored, QString()).split(u' ', Qt::SkipEmptyParts);
    else
        return false;
    return true;
}

bool SaveUserTldSet(const QString &name, const QStringList &tlds, QString *error)
{
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString n = name.trimmed();
    if (n.isEmpty())
        return refuse(QStringLiteral("a TLD set needs a name"));
    if (IsBuiltInTldSet(n))
        return refuse(QStringLiteral("\"%1\" is a built-in set; choose another name").arg(n));
    QStringList clean;
    // Lower-case labels of letters, digits and hyphens joined by single dots, as in "co.uk".
    // Leading dots are stripped before the match, so ".com" is accepted as "com".
    static const QRegularExpression tldPattern(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)*$"));
    for (const QString &t : tlds) {
        QString tld = t.trimmed().toLower();
        while (tld.startsWith(u'.'))
            tld.remove(0, 1);
        if (tld.isEmpty())
            continue;
        if (!tldPattern.match(tld).hasMatch())
            return refuse(QStringLiteral("\"%1\" is not a TLD (write it without a leading dot, e.g. co.uk)").arg(t));
        // Duplicates are dropped and first order is kept: "com", ".COM", "net" is saved as "com
        // net".
        if (!clean.contains(tld))
            clean << tld;
    }
    if (clean.isEmpty())
        return refuse(QStringLiteral("a TLD set needs at least one TLD"));
    const QString stored = storedNameOf(n);
    // Saved again in another letter case: the new spelling replaces the old.
    if (!stored.isEmpty() && stored != n)
        profile().removeValue(kTldSetsSection, stored);
    if (!profile().writeString(kTldSetsSection, n, clean.join(u' ')))
        return refuse(QStringLiteral("the profile was not saved: %1").arg(profile().lastWriteError()));
    return true;
}

bool DeleteUserTldSet(const QString &name)
{
    const QString stored = storedNameOf(name.trimmed());
    // The built-in check keeps a profile key spelled like a built-in name from being removed. The
    // result of removeValue becomes the return value.
    return !stored.isEmpty() && !IsBuiltInTldSet(stored) && profile().removeValue(kTldSetsSection, stored);
}

} // namespace quintor
