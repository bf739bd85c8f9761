/*
 * Builds the Add Domains dialog: a text box for names beside a TLD check list, a check-all box, a
 * button to edit the TLD list and an IDN switch. OK stays disabled until the text holds a
 * non-blank character. On accept, the IDN switch and the TLD checks are saved first, then the text
 * and the checked TLDs go to CheckAddDomainsInput. Only an empty problem string closes the dialog;
 * callers then read text() and checkedTlds().
 */
#include "ui/add_domains_dlg.h"

#include "names/domain_input.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/dialog_placement.h"
#include "ui/tld_list_dlg.h"
#include "ui/tld_picker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quintor {

namespace {
// text() returns at most this many characters, so anything pasted beyond it is dropped.
constexpr int kMaxTextLength = 1048576;
}

CAddDomainsDlg::CAddDomainsDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Domains"));
    setObjectName(QStringLiteral("AddDomainsDlg"));
    m_names = new QPlainTextEdit(this);
    m_names->setObjectName(QStringLiteral("Names"));
    m_names->setPlaceholderText(QStringLiteral("One name per line; words without a dot get the ticked TLDs"));
    m_tlds = new CTldPicker(this);
    m_checkAll = new QCheckBox(QStringLiteral("Check / Uncheck All"), this);
    m_checkAll->setToolTip(QStringLiteral("Ticks or clears every TLD the filter shows"));
    m_editTlds = new QPushButton(QStringLiteral("Edit TLD List..."), this);
    m_editTlds->setAutoDefault(false);
    m_idn = new QCheckBox(QStringLiteral("Enable IDN (International Domain Names)"), this);
    m_idn->setChecked(Setting::EnableIdnSupport.isOn());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *grid = new QGridLayout(this);
    // The names box spans rows 0 to 2 of column 0, beside the picker and its two controls; row 0
    // and column 0 take the extra space, and columns share it 3 to 2.
    grid->addWidget(m_names, 0, 0, 3, 1);
    grid->addWidget(m_tlds, 0, 1);
    grid->addWidget(m_checkAll, 1, 1);
    grid->addWidget(m_editTlds, 2, 1);
    grid->addWidget(m_idn, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    resize(760, 520);

    m_tlds->loadSavedChecks();
    // Toggling the box passes its new state straight to the picker's setShownChecked.
    connect(m_checkAll, &QCheckBox::toggled, m_tlds, &CTldPicker::setShownChecked);
    connect(m_editTlds, &QPushButton::clicked, this, &CAddDomainsDlg::OnEditTldList);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddDomainsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddDomainsDlg::reject);
    // OK waits for a name.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // Trimming keeps OK disabled for text made only of spaces or line breaks; the direct call
    // below sets the initial state.
    const auto update = [this, ok] { ok->setEnabled(!m_names->toPlainText().trimmed().isEmpty()); };
    connect(m_names, &QPlainTextEdit::textChanged, this, update);
    update();
    AcceptOnCtrlReturn(this, buttons);
}

void CAddDomainsDlg::OnEditTldList()
{
    // The picker is rebuilt only when EditTldCheckList reports a change.
    if (EditTldCheckList(this))
        m_tlds->reloadKeepingChecks();
}

QString CAddDomainsDlg::text() const
{
    return m_names->toPlainText().left(kMaxTextLength);
}

void CAddDomainsDlg::accept()
{
    // Both are saved before the check, so they persist even when a warning keeps the dialog open.
    Setting::EnableIdnSupport.set(m_idn->isChecked() ? 1 : 0);
    m_checked = m_tlds->saveChecks();
    const QString problem = CheckAddDomainsInput(text(), m_checked);
    // Returning without QDialog::accept keeps the dialog open with the text as typed, so it can be
    // corrected.
    if (!problem.isEmpty()) {
        showMessage(problem, Prompt::Warning);
        return;
    }
    QDialog::accept();
}

} // namespace quintor
