#include "net/public_suffix.h"

#include <QStringList>
#include <QUrl>

#include <libpsl.h>

namespace quintor {

namespace {

// Loaded once: the system's list when it is newer than the one built into the library.
const psl_ctx_t *suffixList()
{
    static const psl_ctx_t *const list = [] {
        const psl_ctx_t *latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

bool isIcannSuffix(const QString &lowerName)
{
    // libpsl takes UTF-8 in lower case; an xn-- label it knows in both forms.
    const QByteArray utf8 = lowerName.toUtf8();
    return psl_is_public_suffix2(suffixList(), utf8.constData(), PSL_TYPE_ICANN) != 0;
}

} // namespace

RegistrableName ClassifyRegistrableName(QStringView name)
{
    RegistrableName result;
    while (name.endsWith(u'.'))
        name.chop(1);
    const QList<QStringView> labels = name.split(u'.');
    // Unicode labels are asked in their xn-- form too, since the list may hold either.
    const QString lower = name.toString().toLower();
    const QString ace = QString::fromLatin1(QUrl::toAce(lower));
    const QStringList lowerLabels = lower.split(u'.');
    const QStringList aceLabels = ace.isEmpty() ? lowerLabels : ace.split(u'.');
    const qsizetype n = labels.size();
    qsizetype suffixStart = n - 1;
    for (qsizetype i = 0; i < n; ++i) {
        const QString suffix = lowerLabels.mid(i).join(u'.');
        const QString aceSuffix = aceLabels.size() == n ? aceLabels.mid(i).join(u'.') : suffix;
        if (isIcannSuffix(suffix) || (aceSuffix != suffix && isIcannSuffix(aceSuffix))) {
            suffixStart = i;
            break;
        }
    }
    result.publicSuffix = lowerLabels.mid(suffixStart).join(u'.');
    if (suffixStart == 0) {
        result.kind = RegistrableName::Kind::PublicSuffix;
        return result;
    }
    const qsizetype first = suffixStart - 1;
    QString registrable;
    for (qsizetype i = first; i < n; ++i) {
        if (i > first)
            registrable += u'.';
        registrable += labels.at(i);
    }
    result.registrable = registrable;
    result.kind = first == 0 ? RegistrableName::Kind::Registrable : RegistrableName::Kind::SubDomain;
    return result;
}

QString PublicSuffixListSource()
{
    const psl_ctx_t *list = suffixList();
    if (list == psl_builtin())
        return QStringLiteral("the list built into libpsl (%1 suffixes)").arg(psl_suffix_count(list));
    return QStringLiteral("%1 (%2 suffixes)").arg(QString::fromUtf8(psl_dist_filename())).arg(psl_suffix_count(list));
}

} // namespace quintor
