#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace quintor {

class CTldPicker;

// The "Add Domains" dialog: names typed or pasted, the TLD check list (every TLD, with a filter
// and TLD sets) that crosses the words without a dot, the IDN switch. It only collects; the
// caller adds the names.
class CAddDomainsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAddDomainsDlg(QWidget *parent = nullptr);

    QPlainTextEdit *namesEdit() const { return m_names; }
    CTldPicker *tldPicker() const { return m_tlds; }
    QCheckBox *checkAllBox() const { return m_checkAll; }
    QCheckBox *idnBox() const { return m_idn; }
    QPushButton *editTldListButton() const { return m_editTlds; }

    QString text() const;
    // The checked TLDs in list order (valid after OK).
    QStringList checkedTlds() const { return m_checked; }

    void accept() override;

public slots:
    // "Edit TLD List...": after a change the check list is rebuilt, keeping the marks given
    // here and not yet saved.
    void OnEditTldList();

private:
    QPlainTextEdit *m_names = nullptr;
    CTldPicker *m_tlds = nullptr;
    QCheckBox *m_checkAll = nullptr;
    QCheckBox *m_idn = nullptr;
    QPushButton *m_editTlds = nullptr;
    QStringList m_checked;
};

} // namespace quintor
