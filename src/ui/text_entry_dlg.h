#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

namespace quintor {

// A multi-line text entry with a prompt above it: notes, tokens, lists typed by hand.
class CTextEntryDlg : public QDialog
{
    Q_OBJECT

public:
    CTextEntryDlg(const QString &title, const QString &prompt, const QString &text, QWidget *parent = nullptr);

    QString text() const;
    QPlainTextEdit *editor() const { return m_edit; }

private:
    QPlainTextEdit *m_edit;
};

// Shows the dialog; on OK text holds what was typed and true is returned.
bool AskMultiLineText(QWidget *parent, const QString &title, const QString &prompt, QString &text);

} // namespace quintor
