#include "whois/whois_registrar.h"

namespace quintor {

namespace {

bool isDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A registry's handle of a registrar: one word of letters and digits joined by hyphens, with a
// digit in it ("R151-LRMS", "R84-AFIN"). A word without a digit ("TLDs", "AGIP") is more
// likely a part of the name.
bool isHandle(QStringView s)
{
    if (s.size() < 3 || s.size() > 32)
        return false;
    bool digit = false;
    bool hyphen = false;
    for (const QChar c : s) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'-')
            hyphen = true;
        else if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return digit && hyphen;
}

// The sub-labels of a registrar block ("Registrar:" alone on its line, the name below it)
// that a value read from the next line may still carry.
bool isNameSubLabel(QStringView label)
{
    for (const char16_t *known : {u"name", u"organization", u"organisation", u"org", u"registrar name"}) {
        if (label.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

RegistrarName SplitRegistrarName(QStringView value)
{
    QStringView v = value.trimmed();
    RegistrarName out;
    const qsizetype colon = v.indexOf(u':');
    if (colon > 0 && isNameSubLabel(v.first(colon).trimmed())) {
        const QStringView rest = v.sliced(colon + 1).trimmed();
        if (!rest.isEmpty())
            v = rest;
    }
    // "Name Ltd t/a Brand [Tag = BRAND]", "Name Inc. (R151-LRMS)", "Name (292)"; a value
    // that ends in both gives up both, the first one taken off (the last one written) wins.
    for (int pass = 0; pass < 2 && !v.isEmpty(); ++pass) {
        const QChar last = v.back();
        const qsizetype open = last == u']' ? v.lastIndexOf(u'[') : last == u')' ? v.lastIndexOf(u'(') : -1;
        if (open <= 0)
            break;
        const QStringView inner = v.sliced(open + 1, v.size() - open - 2).trimmed();
        QStringView id;
        if (last == u']') {
            const qsizetype eq = inner.indexOf(u'=');
            if (!inner.startsWith(u"Tag", Qt::CaseInsensitive) || eq < 0)
                break;
            id = inner.sliced(eq + 1).trimmed();
        } else if (isDigits(inner) || isHandle(inner)) {
            id = inner;
        } else {
            break;
        }
        const QStringView name = v.first(open).trimmed();
        if (name.isEmpty())
            break;
        if (out.id.isEmpty() && !id.isEmpty())
            out.id = id.toString();
        v = name;
    }
    out.name = v.toString();
    return out;
}

QString RegistrarIanaIdOf(QStringView answer)
{
    static constexpr QStringView label = u"IANA ID";
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = answer.indexOf(label, from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        from = at + label.size();
        qsizetype lineStart = at;
        while (lineStart > 0 && answer[lineStart - 1] != u'\n' && answer[lineStart - 1] != u'\r')
            --lineStart;
        qsizetype lineEnd = from;
        while (lineEnd < answer.size() && answer[lineEnd] != u'\n' && answer[lineEnd] != u'\r')
            ++lineEnd;
        if (!answer.sliced(lineStart, at - lineStart).contains(u"registrar", Qt::CaseInsensitive))
            continue;
        const QStringView rest = answer.sliced(from, lineEnd - from).trimmed();
        if (!rest.startsWith(u':'))
            continue;
        const QStringView number = rest.sliced(1).trimmed();
        if (isDigits(number))
            return number.toString();
    }
}

} // namespace quintor
