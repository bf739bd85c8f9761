#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace quintor {

// Kinds of lookup items ("kind::domain::param").
namespace LookupKind {
inline const QString Whois = QStringLiteral("whois");
inline const QString Avail = QStringLiteral("avail");
inline const QString Dns = QStringLiteral("dns");
inline const QString Ping = QStringLiteral("ping");
inline const QString Mx = QStringLiteral("mx");
inline const QString HomePage = QStringLiteral("VELM_NOHCW");
inline const QString Alexa = QStringLiteral("alexa");
inline const QString GoogleLinks = QStringLiteral("googlink");
inline const QString GooglePr = QStringLiteral("googpr");
inline const QString YahooLinks = QStringLiteral("yahoolink");
inline const QString BingLinks = QStringLiteral("binglink");
inline const QString TessLogin = QStringLiteral("tesslogin");
inline const QString TessSearch = QStringLiteral("tessfreeform");
} // namespace LookupKind

// The bits that name lookup kinds for commands and the monitor.
enum LookupMask : quint32 {
    LOOKUP_WHOIS = 0x0001,
    LOOKUP_DNS = 0x0002,
    LOOKUP_PING = 0x0004,
    LOOKUP_MX = 0x0008,
    LOOKUP_TRADEMARK = 0x0010,
    LOOKUP_HOMEPAGE = 0x0020,
    LOOKUP_ALEXA = 0x0040,
    LOOKUP_GOOGLE_PR = 0x0080,
    LOOKUP_GOOGLE_LINKS = 0x0100,
    LOOKUP_YAHOO_LINKS = 0x0200,
    LOOKUP_WHOIS_FORCED = 0x0800,
    LOOKUP_BING_LINKS = 0x1000,
};

// The ordered queue of lookup items. No two items are equal as whole texts without regard
// to case; the check is an index, not a scan, so a million items queue quickly.
class CLookupQueue
{
public:
    static QString MakeItem(const QString &kind, const QString &domain, const QString &param);
    // Splits an item at its first two "::" separators; false when it has fewer.
    static bool SplitItem(const QString &item, QString &kind, QString &domain, QString &param);

    // Appends (or, with front, inserts first) unless an equal item is queued. Always true.
    bool AddToLookupQueue(const QString &kind, const QString &domain, const QString &param, bool front);
    bool AddItem(const QString &item, bool front);
    // "all" (any case) empties the queue; otherwise every item beginning with prefix
    // (case-sensitive) goes.
    void RemoveFromLookupQueue(const QString &prefix);
    bool IsQueued(const QString &prefix) const;
    // Removes, in one pass, every item for which drop(kind, domain) is true; the number removed.
    int RemoveItems(const std::function<bool(QStringView kind, QStringView domain)> &drop);

    bool isEmpty() const { return m_items.empty(); }
    int size() const { return static_cast<int>(m_items.size()); }
    const QString &at(int i) const { return m_items[static_cast<size_t>(i)]; }
    QString takeFirst();
    void reserve(int items) { m_keys.reserve(items); }
    void clear();

private:
    static QString key(const QString &item);

    std::deque<QString> m_items;
    QSet<QString> m_keys; // folded items
};

} // namespace quintor
