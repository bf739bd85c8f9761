/*
 * Turns the text of the two shared-list editors into entries and back; the tagged e-mails and the
 * invalid site IPs use the same splitter, so both lists accept the same separators.
 */
#include "data/shared_list_edits.h"

#include "data/document.h"
#include "whois/site_ips.h"

#include <QRegularExpression>

namespace quintor {

QStringList SplitSharedListText(const QString &text)
{
    // Static, so the pattern is built once; with SkipEmptyParts, "a,,b" gives two entries.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n\\t;,]"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QString SharedListEditText(const QStringList &entries)
{
    return entries.join(QStringLiteral("\r\n"));
}

void ReplaceTaggedEmails(CVelmarDoc &doc, const QString &editedText)
{
    doc.SetTaggedEmails(SplitSharedListText(editedText));
}

void ReplaceInvalidSiteIps(const QString &editedText)
{
    SiteIps::replace(SplitSharedListText(editedText));
}

} // namespace quintor
