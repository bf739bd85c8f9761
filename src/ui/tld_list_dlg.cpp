#include "ui/tld_list_dlg.h"

#include "ui/text_entry_dlg.h"
#include "whois/whois_settings.h"

namespace quintor {

namespace {

// The editor works with plain line feeds; a stored text may carry CR LF from older setups.
QString normalisedLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

QString TldCheckListEditText()
{
    return normalisedLines(TldCheckListText());
}

bool ApplyTldCheckListEdit(const QString &shown, const QString &edited)
{
    const QString text = normalisedLines(edited).trimmed();
    if (text.compare(normalisedLines(shown).trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    SaveTldCheckList(text);
    return true;
}

bool EditTldCheckList(QWidget *parent)
{
    const QString shown = TldCheckListEditText();
    QString text = shown;
    // An empty list would silently bring back the built-in one: OK waits for a TLD.
    return AskMultiLineText(parent, kEditTldListCaption, kEditTldListPrompt, text, true) &&
           ApplyTldCheckListEdit(shown, text);
}

} // namespace quintor
