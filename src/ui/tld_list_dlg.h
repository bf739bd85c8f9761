#pragma once

#include <QString>

class QWidget;

namespace quintor {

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
// Shows the editor; true when a changed text was saved.
bool EditTldCheckList(QWidget *parent);

} // namespace quintor
