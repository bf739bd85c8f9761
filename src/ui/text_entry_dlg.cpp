#include "ui/text_entry_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quintor {

CTextEntryDlg::CTextEntryDlg(const QString &title, const QString &prompt, const QString &text, QWidget *parent)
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
    resize(420, 300);
}

QString CTextEntryDlg::text() const
{
    return m_edit->toPlainText();
}

bool AskMultiLineText(QWidget *parent, const QString &title, const QString &prompt, QString &text)
{
    CTextEntryDlg dialog(title, prompt, text, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.text();
    return true;
}

} // namespace quintor
