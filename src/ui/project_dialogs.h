#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace quintor {

// The file filter of project files in the file dialogs.
inline const QString kProjectFilter = QStringLiteral("Project Files (*.qtr5)");

// The project list of the data store path, to pick the project to open.
class CProjectOpenDlg : public QDialog
{
    Q_OBJECT

public:
    CProjectOpenDlg(const QStringList &projects, const QString &preselect, QWidget *parent);

    QListWidget *projectList() const { return m_list; }
    QString selected() const;
    // The file picked with "Browse..." (the dialog then closes as cancelled), or empty.
    QString browsed() const { return m_browsed; }

    void done(int result) override;

private:
    QListWidget *m_list;
    QString m_browsed;
};

// The name of a new project, or the new name of the open one.
class CProjectSaveAsDlg : public QDialog
{
    Q_OBJECT

public:
    CProjectSaveAsDlg(const QStringList &projects, const QString &caption, QWidget *parent);

    QComboBox *nameBox() const { return m_name; }
    QString name() const;

    void done(int result) override;
    // Refuses an empty name and asks before taking the name of an existing project.
    void accept() override;

private:
    QStringList m_projects;
    QComboBox *m_name;
};

} // namespace quintor
