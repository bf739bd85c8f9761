/*
 * Holds pending lookups as single "kind::domain::param" strings in order, with a set of their
 * case-insensitive keys beside them so an item that differs only in case is never queued twice.
 * Items go in at the front or back and leave from the front through takeFirst, or through removals
 * by prefix or predicate; each path that adds or drops an item updates the key set in step, so
 * every queued item has exactly one key.
 */
#include "lookup/lookup_queue.h"

#include <algorithm>

namespace quintor {

QString CLookupQueue::MakeItem(const QString &kind, const QString &domain, const QString &param)
{
    // The param may itself contain "::", since SplitItem cuts only at the first two separators.
    return kind + QStringLiteral("::") + domain + QStringLiteral("::") + param;
}

bool CLookupQueue::SplitItem(const QString &item, QString &kind, QString &domain, QString &param)
{
    // Example: "whois::a.com::x::y" gives kind "whois", domain "a.com", param "x::y"; with fewer
    // than two separators the outputs are left untouched and false returned.
    const qsizetype a = item.indexOf(QStringLiteral("::"));
    if (a < 0)
        return false;
    const qsizetype b = item.indexOf(QStringLiteral("::"), a + 2);
    if (b < 0)
        return false;
    kind = item.left(a);
    domain = item.mid(a + 2, b - a - 2);
    param = item.mid(b + 2);
    return true;
}

QString CLookupQueue::key(const QString &item)
{
    // Items are nearly always ASCII, and mostly lower case already: those need no copy.
    bool upper = false;
    for (const QChar c : item) {
        const char16_t u = c.unicode();
        // Any non-ASCII character sends the whole item through full case folding.
        if (u >= 0x80)
            return item.toCaseFolded();
        upper |= (u >= u'A' && u <= u'Z');
    }
    // No capital letters: the item itself serves as its key. Example: "Whois::A.com::" becomes
    // "whois::a.com::".
    if (!upper)
        return item;
    QString k = item;
    for (QChar &c : k) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return k;
}

bool CLookupQueue::AddToLookupQueue(const QString &kind, const QString &domain, const QString &param, bool front)
{
    return AddItem(MakeItem(kind, domain, param), front);
}

bool CLookupQueue::AddItem(const QString &item, bool front)
{
    const QString k = key(item);
    // A duplicate keeps its place and is reported as queued, so the result is true in every case.
    if (m_keys.contains(k))
        return true;
    m_keys.insert(k);
    if (front)
        m_items.push_front(item);
    else
        m_items.push_back(item);
    return true;
}

void CLookupQueue::RemoveFromLookupQueue(const QString &prefix)
{
    // "all", in any case, empties the queue; any other prefix matches with case, unlike the
    // duplicate check.
    if (prefix.compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0) {
        clear();
        return;
    }
    auto gone = std::remove_if(m_items.begin(), m_items.end(), [&](const QString &item) {
        if (!item.startsWith(prefix))
            return false;
        m_keys.remove(key(item));
        return true;
    });
    m_items.erase(gone, m_items.end());
}

int CLookupQueue::RemoveItems(const std::function<bool(QStringView kind, QStringView domain)> &drop)
{
    const qsizetype before = static_cast<qsizetype>(m_items.size());
    auto gone = std::remove_if(m_items.begin(), m_items.end(), [&](const QString &item) {
        const qsizetype first = item.indexOf(QStringLiteral("::"));
        // An item without a separator is kept; with only one, the domain is the rest of the item.
        if (first < 0)
            return false;
        const qsizetype second = item.indexOf(QStringLiteral("::"), first + 2);
        const QStringView view(item);
        const QStringView domain = second < 0 ? view.sliced(first + 2) : view.sliced(first + 2, second - first - 2);
        if (!drop(view.first(first), domain))
            return false;
        m_keys.remove(key(item));
        return true;
    });
    m_items.erase(gone, m_items.end());
    return static_cast<int>(before - static_cast<qsizetype>(m_items.size()));
}

bool CLookupQueue::IsQueued(const QString &prefix) const
{
    if (m_items.empty())
        return false;
    // "all" is true whenever anything is queued; other prefixes match with case.
    if (prefix.compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(m_items.begin(), m_items.end(), [&](const QString &item) { return item.startsWith(prefix); });
}

QString CLookupQueue::takeFirst()
{
    // An empty queue gives an empty string.
    if (m_items.empty())
        return {};
    QString item = std::move(m_items.front());
    m_items.pop_front();
    m_keys.remove(key(item));
    return item;
}

void CLookupQueue::clear()
{
    m_items.clear();
    m_keys.clear();
}

} // namespace quintor
