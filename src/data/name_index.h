#pragma once

#include <QStringView>

#include <algorithm>
#include <vector>

namespace quintor {

// An index from names (compared with A-Z folded) to positions in a list kept elsewhere.
// It stores only a hash and a position per name: no copies of the names, and a probe
// compares the text only when the hashes agree, so a list of a million names is searched
// and grown without touching most of their memory.
class FoldedNameIndex
{
public:
    static quint32 hashOf(QStringView name)
    {
        quint64 h = 1469598103934665603ULL; // FNV-1a over the folded units
        for (const QChar c : name) {
            char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z')
                u += 32;
            h = (h ^ u) * 1099511628211ULL;
        }
        return static_cast<quint32>(h ^ (h >> 32));
    }

    void clear()
    {
        m_slots.clear();
        m_used = 0;
    }
    void reserve(int names)
    {
        size_t want = 16;
        while (want < static_cast<size_t>(names) * 2)
            want *= 2;
        if (want > m_slots.size())
            rehash(want);
    }
    int size() const { return m_used; }

    // at(position) gives the name stored at a position.
    template <typename At> int find(QStringView name, At at) const
    {
        if (m_slots.empty())
            return -1;
        const quint32 h = hashOf(name);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.position < 0)
                return -1;
            if (s.hash == h && equalFolded(at(s.position), name))
                return s.position;
        }
    }

    // Adds name at position unless the name is present; false when it was.
    template <typename At> bool insert(QStringView name, int position, At at)
    {
        if ((m_used + 1) * 2 > static_cast<int>(m_slots.size()))
            rehash(std::max<size_t>(16, m_slots.size() * 2));
        const quint32 h = hashOf(name);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (s.position < 0) {
                s = {h, position};
                ++m_used;
                return true;
            }
            if (s.hash == h && equalFolded(at(s.position), name))
                return false;
        }
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        qint32 position = -1;
    };

    static bool equalFolded(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            char16_t x = a[i].unicode(), y = b[i].unicode();
            if (x >= u'A' && x <= u'Z')
                x += 32;
            if (y >= u'A' && y <= u'Z')
                y += 32;
            if (x != y)
                return false;
        }
        return true;
    }

    void rehash(size_t count)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(count, Slot{});
        const size_t mask = count - 1;
        for (const Slot &s : old) {
            if (s.position < 0)
                continue;
            size_t i = s.hash & mask;
            while (m_slots[i].position >= 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    int m_used = 0;
};

} // namespace quintor
