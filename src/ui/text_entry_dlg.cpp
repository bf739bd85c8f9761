/*
 * Builds a column with a wrapping prompt label, a stretching plain-text editor and OK/Cancel
 * buttons. AskMultiLineText runs the dialog modally and copies the text back only on OK.
 */
#include "ui/text_entry_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quintor {

CTextEntryDlg::CTextEntryDlg(const QString &title, const QString &prompt, const QString &text, QWidget *parent,
                             bool textRequired)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_edit = new QPlainTextEdit(this);
    m_edit->setPlainText(text);
    layout->addWidget(m_edit, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // With textRequired, OK is enabled only while the text holds something besides whitespace.
    // Calling update once sets the state for the initial text, so a blank start leaves OK disabled
    // until something is typed.
    if (textRequired) {
        const auto update = [this] { m_ok->setEnabled(!m_edit->toPlainText().trimmed().isEmpty()); };
        connect(m_edit, &QPlainTextEdit::textChanged, this, update);
        update();
    }
    resize(420, 300);
}

QString CTextEntryDlg::text() const
{
    return m_edit->toPlainText();
}

bool AskMultiLineText(QWidget *parent, const QString &title, const QString &prompt, QString &text, bool textRequired)
{
    CTextEntryDlg dialog(title, prompt, text, parent, textRequired);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's string is written only on OK; on Cancel it keeps the value it came in with.
    text = dialog.text();
    return true;
}

} // namespace quintor
