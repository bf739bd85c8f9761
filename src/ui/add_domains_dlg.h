#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;

namespace quintor {

// The "Add Domains" dialog: names typed or pasted, the TLD check list that crosses the
// words without a dot, the IDN switch. It only collects; the caller adds the names.
class CAddDomainsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAddDomainsDlg(QWidget *parent = nullptr);

    QPlainTextEdit *namesEdit() const { return m_names; }
    QListWidget *tldList() const { return m_tlds; }
    QCheckBox *checkAllBox() const { return m_checkAll; }
    QCheckBox *idnBox() const { return m_idn; }

    QString text() const;
    // The checked TLDs in list order (valid after OK).
    QStringList checkedTlds() const { return m_checked; }

    void accept() override;

private:
    void fillTlds();

    QPlainTextEdit *m_names = nullptr;
    QListWidget *m_tlds = nullptr;
    QCheckBox *m_checkAll = nullptr;
    QCheckBox *m_idn = nullptr;
    QStringList m_checked;
};

} // namespace quintor
