#pragma once

#include <QWidget>

#include <vector>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QToolButton;

namespace quintor {

// One page of the command row: titled groups of buttons side by side. When the page is
// narrower than all groups laid out in full, groups fold into a single drop-down button
// each, starting with the last one, until the row fits; the commands stay one click away
// instead of disappearing behind a scroll arrow.
class CRibbonPage : public QWidget
{
    Q_OBJECT

public:
    explicit CRibbonPage(QWidget *parent = nullptr);

    // A group shown as buttons, or always as one drop-down button when asMenu is set. Primary
    // groups fold only when folding all the others was not enough.
    void addGroup(const QString &title, const QList<QAction *> &actions, bool asMenu, bool primary = false);
    void finish(); // after the last group

    int groupCount() const { return int(m_groups.size()); }
    bool isGroupFolded(int index) const;
    QToolButton *foldedButton(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void menuAboutToShow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Group
    {
        QGroupBox *full = nullptr; // the buttons, or nullptr for a menu-only group
        QWidget *folded = nullptr; // the drop-down button
        QToolButton *foldedButton = nullptr;
        bool isFolded = false;
        bool primary = false;
    };

    void fitTo(int width);
    int widthOf(bool allFolded) const;

    QHBoxLayout *m_layout = nullptr;
    std::vector<Group> m_groups;
};

} // namespace quintor
