#pragma once

#include "ui/text_entry_dlg.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace quintor {

class CTldPicker;

// The TLD check-list editor is the multi-line text entry with these texts.
inline const QString kEditTldListCaption = QStringLiteral("Edit TLD List");
inline const QString kEditTldListPrompt =
    QStringLiteral("Please type in all the TLDs that should appear as check boxes. Separate each entry with a "
                   "space, comma, line-feed or semicolon.");

// The TLD check-list text as the editor shows it: the stored text, or the built-in one, with
// plain line feeds.
QString TldCheckListEditText();
// Saves the edited check-list text when it differs from the text shown, letter case and
// surrounding blanks aside. True when it was saved (the check lists are to be rebuilt).
bool ApplyTldCheckListEdit(const QString &shown, const QString &edited);
// The editor: the check-list text, and beside it every TLD of the table with a filter and the
// TLD sets, ticked where the text names them. Typing changes the ticks; a tick, a set or a
// cleared mark adds the TLD to the text or takes it out, leaving the rest as it was written.
class CTldListEditDlg : public CTextEntryDlg
{
    Q_OBJECT

public:
    explicit CTldListEditDlg(const QString &text, QWidget *parent = nullptr);

    CTldPicker *tldPicker() const { return m_picker; }

private:
    void followText();
    void takeTicks();

    CTldPicker *m_picker = nullptr;
    bool m_writing = false;
};

// The TLDs a check-list text names, in its order (separated by blanks, commas, semicolons or
// line ends).
QStringList TldCheckListTokens(const QString &text);

// Shows the editor; true when a changed text was saved.
bool EditTldCheckList(QWidget *parent);

} // namespace quintor
