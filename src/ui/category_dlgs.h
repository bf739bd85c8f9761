#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace quintor {

class CVelmarDoc;

// The check list of categories. For one domain (domain not empty) the caption names it and
// its current categories come checked; for several, nothing is checked.
class CDomainCatDlg : public QDialog
{
    Q_OBJECT

public:
    CDomainCatDlg(const QStringList &categories, const QStringList &checked, const QString &prompt,
                  const QString &domain = QString(), QWidget *parent = nullptr);

    // The checked names, in list order.
    QStringList checkedCategories() const;
    QListWidget *list() const { return m_list; }
    QLabel *promptLabel() const { return m_prompt; }

private:
    QLabel *m_prompt;
    QListWidget *m_list;
};

// Reorders the category list in place: every press takes effect at once and closing undoes
// nothing.
class CCatOrganizerDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CCatOrganizerDlg(CVelmarDoc &doc, QWidget *parent = nullptr);

    // Whether Move Up or Move Dn was pressed, whether or not a name could move.
    bool wasPressed() const { return m_pressed; }
    QTreeWidget *list() const { return m_list; }
    QPushButton *moveUpButton() const { return m_up; }
    QPushButton *moveDownButton() const { return m_down; }

private:
    void move(bool up);
    void fill(int selected);

    CVelmarDoc &m_doc;
    QTreeWidget *m_list;
    QPushButton *m_up;
    QPushButton *m_down;
    bool m_pressed = false;
};

// The members and non-members of one category side by side, with buttons that move the
// selected domains across. The category chosen is remembered for the next time.
class CDomGroupEditorDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDomGroupEditorDlg(CVelmarDoc &doc, QWidget *parent = nullptr);

    QString group() const;
    QComboBox *groupBox() const { return m_group; }
    QTreeWidget *inGroupList() const { return m_in; }
    QTreeWidget *notInGroupList() const { return m_out; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *selectAllInButton() const { return m_selectIn; }
    QPushButton *selectAllOutButton() const { return m_selectOut; }

private:
    void fill();
    void moveSelection(bool add);

    CVelmarDoc &m_doc;
    QComboBox *m_group;
    QTreeWidget *m_in;
    QTreeWidget *m_out;
    QPushButton *m_remove;
    QPushButton *m_add;
    QPushButton *m_selectIn;
    QPushButton *m_selectOut;
};

} // namespace quintor
