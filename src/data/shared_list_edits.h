#pragma once

#include <QString>
#include <QStringList>

namespace quintor {

class CVelmarDoc;

// The editors of the two lists the projects share besides the domain pad: the tagged e-mail
// addresses (the owner's own, kept in copies and exports) and the invalid site IPs (ignored
// when deciding whether a name is registered).
namespace SharedListText {
inline const QString TaggedEmailsCaption = QStringLiteral("Tagged Emails");
inline const QString TaggedEmailsPrompt = QStringLiteral(
    "Please enter all email addresses that are likely to be used in the registrar records (one entry / line)");
inline const QString InvalidIpsCaption = QStringLiteral("Invalid Site IPs");
inline const QString InvalidIpsPrompt =
    QStringLiteral("Please enter all IP addresses that should be ignored when deciding if a domain is registered.");
} // namespace SharedListText

// The entries of an edited list text: cut at every CR, LF, tab, ";" and ","; empty pieces
// are dropped. Pieces are not trimmed: a blank after a comma belongs to the next entry.
QStringList SplitSharedListText(const QString &text);
// What the editor starts with: the entries one a line (CR LF between them).
QString SharedListEditText(const QStringList &entries);

// Replace the list with the entries of the edited text. The tagged e-mails refresh the views
// of the document (and leave the project unmodified); the invalid site IPs are replaced under
// their lock, so a lookup never sees the list half replaced.
void ReplaceTaggedEmails(CVelmarDoc &doc, const QString &editedText);
void ReplaceInvalidSiteIps(const QString &editedText);

} // namespace quintor
