#include "ui/add_domains_dlg.h"

#include "names/domain_input.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "ui/dialog_placement.h"
#include "ui/tld_list_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quintor {

namespace {
constexpr int kMaxTextLength = 1048576;
}

CAddDomainsDlg::CAddDomainsDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Domains"));
    setObjectName(QStringLiteral("AddDomainsDlg"));
    m_names = new QPlainTextEdit(this);
    m_names->setObjectName(QStringLiteral("Names"));
    m_names->setPlaceholderText(QStringLiteral("One name per line; words without a dot get the ticked TLDs"));
    m_tlds = new QListWidget(this);
    m_tlds->setObjectName(QStringLiteral("TldCheckList"));
    m_checkAll = new QCheckBox(QStringLiteral("Check / Uncheck All"), this);
    m_editTlds = new QPushButton(QStringLiteral("Edit TLD List..."), this);
    m_editTlds->setAutoDefault(false);
    m_idn = new QCheckBox(QStringLiteral("Enable IDN (International Domain Names)"), this);
    m_idn->setChecked(Setting::EnableIdnSupport.isOn());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_names, 0, 0, 3, 1);
    grid->addWidget(m_tlds, 0, 1);
    grid->addWidget(m_checkAll, 1, 1);
    grid->addWidget(m_editTlds, 2, 1);
    grid->addWidget(m_idn, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    resize(640, 420);

    fillTlds();
    connect(m_checkAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < m_tlds->count(); ++i)
            m_tlds->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    connect(m_editTlds, &QPushButton::clicked, this, &CAddDomainsDlg::OnEditTldList);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddDomainsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddDomainsDlg::reject);
    // OK waits for a name.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    const auto update = [this, ok] { ok->setEnabled(!m_names->toPlainText().trimmed().isEmpty()); };
    connect(m_names, &QPlainTextEdit::textChanged, this, update);
    update();
    AcceptOnCtrlReturn(this, buttons);
}

void CAddDomainsDlg::fillTlds()
{
    m_tlds->clear();
    for (const TldCheck &t : TldCheckStates()) {
        auto *item = new QListWidgetItem(t.tld, m_tlds);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(t.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CAddDomainsDlg::rebuildTlds()
{
    QHash<QString, Qt::CheckState> marks;
    for (int i = 0; i < m_tlds->count(); ++i)
        marks.insert(m_tlds->item(i)->text(), m_tlds->item(i)->checkState());
    fillTlds();
    for (int i = 0; i < m_tlds->count(); ++i) {
        QListWidgetItem *item = m_tlds->item(i);
        const auto mark = marks.constFind(item->text());
        if (mark != marks.cend())
            item->setCheckState(*mark);
    }
}

void CAddDomainsDlg::OnEditTldList()
{
    if (EditTldCheckList(this))
        rebuildTlds();
}

QString CAddDomainsDlg::text() const
{
    return m_names->toPlainText().left(kMaxTextLength);
}

void CAddDomainsDlg::accept()
{
    Setting::EnableIdnSupport.set(m_idn->isChecked() ? 1 : 0);
    QList<TldCheck> states;
    for (int i = 0; i < m_tlds->count(); ++i)
        states.append({m_tlds->item(i)->text(), m_tlds->item(i)->checkState() == Qt::Checked});
    m_checked = GetCheckedTlds(states);
    const QString problem = CheckAddDomainsInput(text(), m_checked);
    if (!problem.isEmpty()) {
        showMessage(problem, Prompt::Warning);
        return;
    }
    QDialog::accept();
}

} // namespace quintor
