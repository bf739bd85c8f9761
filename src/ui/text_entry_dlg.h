#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quintor {

// A multi-line text entry with a prompt above it: notes, tokens, lists typed by hand.
class CTextEntryDlg : public QDialog
{
    Q_OBJECT

public:
    // With textRequired, OK waits for some text other than blanks.
    CTextEntryDlg(const QString &title, const QString &prompt, const QString &text, QWidget *parent = nullptr,
                  bool textRequired = false);

    QString text() const;
    QPlainTextEdit *editor() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }

private:
    QPlainTextEdit *m_edit;
    QPushButton *m_ok;
};

// Shows the dialog; on OK text holds what was typed and true is returned.
bool AskMultiLineText(QWidget *parent, const QString &title, const QString &prompt, QString &text,
                      bool textRequired = false);

} // namespace quintor
