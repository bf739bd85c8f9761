#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quintor {

// Profile section of the editor's size and position.
inline const QString kGenericSetupPlacement = QStringLiteral("Generic Setup Dialog");

// The general application settings as a property grid built from the table of
// general_settings.h: check boxes, numbers and texts under their categories. Every change is
// written to the profile at once; the readers take it up where they read it.
class CGenericSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CGenericSetupDlg(QWidget *parent = nullptr);

    // Writes one value as if it had been edited in the grid ("1"/"0" for a check box); key is
    // the caption without markup. False when there is no such item or the value is refused;
    // the item then shows the stored value again.
    bool SetGridValue(const QString &key, const QString &value);
    // What an item shows: "1"/"0" for a check box, the number or the text.
    QString gridValue(const QString &key) const;
    QTreeWidgetItem *gridItem(const QString &key) const { return m_items.value(key); }

    QTreeWidget *grid() const { return m_grid; }
    QLabel *descriptionLabel() const { return m_description; }
    QPushButton *closeButton() const { return m_close; }

    void done(int result) override;

private:
    void BuildGrid();
    void FillGrid();
    void OnItemChanged(QTreeWidgetItem *item, int column);

    QTreeWidget *m_grid = nullptr;
    QLabel *m_description = nullptr;
    QPushButton *m_close = nullptr;
    QHash<QString, QTreeWidgetItem *> m_items; // by key: the caption without markup
    bool m_filling = false;
};

} // namespace quintor
