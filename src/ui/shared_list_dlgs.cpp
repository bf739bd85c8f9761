/*
 * Edits the tagged e-mail list and the invalid site IP list through one shared helper. The helper
 * fills a multiple row entry dialog with the list as text and returns the edited text only on OK.
 * Each public editor hands that text to its own replace function, so a cancelled dialog leaves its
 * list untouched and returns false.
 */
#include "ui/shared_list_dlgs.h"

#include "data/document.h"
#include "data/shared_list_edits.h"
#include "ui/keyword_dialogs.h"
#include "whois/site_ips.h"

#include <QPlainTextEdit>

#include <optional>

namespace quintor {

namespace {

// The edited text, or nothing when the dialog was cancelled.
std::optional<QString> editList(QWidget *parent, const QString &caption, const QString &prompt,
                                const QStringList &entries)
{
    CMultipleRowEntryDlg dialog(caption, prompt, {}, std::nullopt, parent);
    // An empty box is a valid answer that empties the list, so OK is not held back when every line
    // is cleared.
    dialog.setEmptyAllowed(true);
    // The box shows plain line feeds; the split takes either line end.
    dialog.textEdit()->setPlainText(SharedListEditText(entries).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

} // namespace

bool EditTaggedEmails(QWidget *parent, CVelmarDoc &doc)
{
    const std::optional<QString> text =
        editList(parent, SharedListText::TaggedEmailsCaption, SharedListText::TaggedEmailsPrompt, doc.taggedEmails());
    if (!text)
        return false;
    ReplaceTaggedEmails(doc, *text);
    return true;
}

bool EditInvalidSiteIps(QWidget *parent)
{
    const std::optional<QString> text =
        editList(parent, SharedListText::InvalidIpsCaption, SharedListText::InvalidIpsPrompt, SiteIps::list());
    if (!text)
        return false;
    ReplaceInvalidSiteIps(*text);
    return true;
}

} // namespace quintor
