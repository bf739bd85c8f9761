/*
 * Two project dialogs. CProjectOpenDlg lists the known projects and preselects one. Its Browse
 * button picks a file elsewhere and then closes the dialog as cancelled, leaving the path in
 * browsed(). CProjectSaveAsDlg takes a name from an editable box with a saved history, or from a
 * click in the project list. Its accept refuses an empty name, asks before reusing an existing one
 * and records the name in the history. Both dialogs store their placement in done.
 */
#include "ui/project_dialogs.h"

#include "data/project_store.h"
#include "platform/prompt.h"
#include "ui/dialog_placement.h"
#include "ui/pop_whois_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quintor {

namespace {

// This history keeps only 20 names, independent of the whois tool's limit.
constexpr int kProjectNameHistory = 20;
const QString kOpenPlacement = QStringLiteral("Project Open Dialog");
const QString kSaveAsPlacement = QStringLiteral("Project Save As Dialog");

} // namespace

CProjectOpenDlg::CProjectOpenDlg(const QStringList &projects, const QString &preselect, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Open Project"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Please select a project from the list below or use the browse "
                                           "button to look for more projects."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_list = new QListWidget(this);
    m_list->addItems(projects);
    // MatchFixedString compares without regard to case. With no match, the first row is selected;
    // an empty list has no current item.
    const auto found = m_list->findItems(preselect, Qt::MatchFixedString);
    m_list->setCurrentRow(found.isEmpty() ? 0 : m_list->row(found.first()));
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *browse = buttons->addButton(QStringLiteral("&Browse..."), QDialogButtonBox::ActionRole);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), GetDataDirectory(), kProjectFilter);
        if (!file.isEmpty()) {
            // Closing as cancelled lets the caller tell a browsed file from a list choice by
            // testing browsed().
            m_browsed = file;
            reject();
        }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    RestoreDialogPlacement(this, kOpenPlacement);
}

QString CProjectOpenDlg::selected() const
{
    // Null when the list is empty or nothing is current, which gives an empty string.
    return m_list->currentItem() ? m_list->currentItem()->text() : QString();
}

void CProjectOpenDlg::done(int result)
{
    SaveDialogPlacement(this, kOpenPlacement);
    QDialog::done(result);
}

CProjectSaveAsDlg::CProjectSaveAsDlg(const QStringList &projects, const QString &caption, QWidget *parent)
    : QDialog(parent), m_projects(projects)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Type in the new project name"), this);
    auto *groupLayout = new QVBoxLayout(group);
    m_name = new QComboBox(group);
    m_name->setEditable(true);
    m_name->addItems(LoadComboHistory(ProjectProfile::ProjectNames, kProjectNameHistory));
    // addItems would show the first history entry, so the box is emptied to start blank.
    m_name->setCurrentText(QString());
    groupLayout->addWidget(m_name);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("Existing projects (in data store directory)..."), this));
    auto *list = new QListWidget(this);
    list->addItems(projects);
    // Picking a listed project copies its name into the box as a starting point.
    connect(list, &QListWidget::currentTextChanged, m_name, &QComboBox::setCurrentText);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // OK waits for a name.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // Disabled at first because the box starts empty; the edit-text connection below keeps it in
    // step from then on.
    ok->setEnabled(false);
    connect(m_name, &QComboBox::editTextChanged, ok,
            [ok](const QString &text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    RestoreDialogPlacement(this, kSaveAsPlacement);
}

void CProjectSaveAsDlg::done(int result)
{
    SaveDialogPlacement(this, kSaveAsPlacement);
    QDialog::done(result);
}

QString CProjectSaveAsDlg::name() const
{
    return m_name->currentText().trimmed();
}

void CProjectSaveAsDlg::accept()
{
    const QString typed = name();
    // Also covers a call to accept() that does not come from the enabled OK button.
    if (typed.isEmpty()) {
        showMessage(ProjectText::InvalidName, Prompt::Warning);
        return;
    }
    for (const QString &existing : m_projects) {
        // Names are matched without regard to case. Answering No leaves the dialog open for
        // another name.
        if (existing.compare(typed, Qt::CaseInsensitive) == 0) {
            if (askQuestion(ProjectText::overwriteQuestion(typed), Prompt::YesNo) != Prompt::Yes)
                return;
            break;
        }
    }
    // The name enters the history only once the dialog is really accepted.
    SaveComboHistory(ProjectProfile::ProjectNames,
                     PushComboHistory(LoadComboHistory(ProjectProfile::ProjectNames, kProjectNameHistory), typed,
                                      kProjectNameHistory));
    QDialog::accept();
}

} // namespace quintor
