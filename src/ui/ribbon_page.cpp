/*
 * A ribbon row of action groups that folds groups into menu buttons when the row runs out of
 * width. Each group has a folded widget holding a button with a popup menu of its actions; groups
 * not created as menus also have a titled box of buttons. finish must come after the last
 * addGroup: it adds the trailing stretch and makes the first fit. After that, every resize refits.
 * widthOf measures the row, sizeHint and minimumSizeHint are built from it, and fitTo decides
 * which groups show folded.
 */
#include "ui/ribbon_page.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace quintor {

CRibbonPage::CRibbonPage(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    // Ignored lets the layout give the page less width than its hint, so fitTo sees narrow widths
    // and can fold.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void CRibbonPage::addGroup(const QString &title, const QList<QAction *> &actions, bool asMenu, bool primary)
{
    Group group;
    group.primary = primary;
    // A menu-only group has no full box: it always shows folded, and fitTo skips it.
    if (!asMenu) {
        group.full = new QGroupBox(title, this);
        auto *layout = new QHBoxLayout(group.full);
        layout->setContentsMargins(2, 2, 2, 2);
        for (QAction *act : actions) {
            auto *button = new QToolButton(group.full);
            button->setDefaultAction(act);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            layout->addWidget(button);
        }
        m_layout->addWidget(group.full);
    }
    // Folded, the button carries the group's title, so no titled frame is needed around it;
    // it sits on the line of the other groups' buttons.
    group.folded = new QWidget(this);
    auto *layout = new QVBoxLayout(group.folded);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->addStretch(1);
    group.foldedButton = new QToolButton(group.folded);
    group.foldedButton->setText(title);
    group.foldedButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(group.foldedButton);
    menu->addActions(actions);
    connect(menu, &QMenu::aboutToShow, this, &CRibbonPage::menuAboutToShow);
    group.foldedButton->setMenu(menu);
    layout->addWidget(group.foldedButton);
    m_layout->addWidget(group.folded);
    group.folded->setVisible(asMenu);
    group.isFolded = asMenu;
    // The group is copied into the vector; it holds only widget pointers, which the page owns as
    // parent.
    m_groups.push_back(group);
}

void CRibbonPage::finish()
{
    // The stretch is appended, so groups added after finish would land to its right.
    m_layout->addStretch(1);
    fitTo(width());
}

bool CRibbonPage::isGroupFolded(int index) const
{
    // std::vector::at throws std::out_of_range for a bad index.
    return m_groups.at(size_t(index)).isFolded;
}

QToolButton *CRibbonPage::foldedButton(int index) const
{
    return m_groups.at(size_t(index)).foldedButton;
}

// Example: groups 100, 80 and 60 wide, margins 2 and 2, spacing 6: 4 + 240 + 2 × 6 = 256.
int CRibbonPage::widthOf(bool allFolded) const
{
    const QMargins margins = m_layout->contentsMargins();
    int width = margins.left() + margins.right();
    int shown = 0;
    for (const Group &group : m_groups) {
        // With allFolded, groups that have a full box are measured by their folded widget instead.
        const QWidget *box = (allFolded || !group.full) ? group.folded : group.full;
        width += box->sizeHint().width();
        ++shown;
    }
    if (shown > 1)
        width += m_layout->spacing() * (shown - 1);
    return width;
}

QSize CRibbonPage::sizeHint() const
{
    // Only the groups shown count: with every group folded, the row of titles goes too.
    int height = 0;
    for (const Group &group : m_groups) {
        height = std::max(height, group.folded->sizeHint().height());
        if (group.full && !group.isFolded)
            height = std::max(height, group.full->sizeHint().height());
    }
    const QMargins margins = m_layout->contentsMargins();
    return {widthOf(false), height + margins.top() + margins.bottom()};
}

QSize CRibbonPage::minimumSizeHint() const
{
    // The width with every group folded, the narrowest the row can get.
    return {widthOf(true), sizeHint().height()};
}

void CRibbonPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTo(event->size().width());
}

void CRibbonPage::fitTo(int width)
{
    // Fold from the right, the mode's primary groups (adding names, lookups) last: they are
    // the ones used most.
    int needed = widthOf(false);
    std::vector<bool> fold(m_groups.size(), false);
    for (const bool primaryPass : {false, true}) {
        // Walks from the last group to the first with an unsigned index, and stops folding once
        // the width fits.
        for (size_t i = m_groups.size(); i-- > 0 && needed > width;) {
            const Group &group = m_groups[i];
            if (!group.full || group.primary != primaryPass)
                continue;
            fold[i] = true;
            // Example: with width 300 and 360 needed, folding a group that saves 50 leaves 310,
            // and folding the next one, which saves 40, leaves 270.
            needed -= group.full->sizeHint().width() - group.folded->sizeHint().width();
        }
    }
    // What room is left goes to folded groups that fit in it, primary ones first, from the left.
    for (const bool primaryPass : {true, false}) {
        for (size_t i = 0; i < m_groups.size(); ++i) {
            const Group &group = m_groups[i];
            if (!fold[i] || group.primary != primaryPass)
                continue;
            const int extra = group.full->sizeHint().width() - group.folded->sizeHint().width();
            // Continuing the example: unfolding the 40 group would need 310, which is more than
            // 300, so it stays folded.
            if (needed + extra <= width) {
                fold[i] = false;
                needed += extra;
            }
        }
    }
    bool changed = false;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group &group = m_groups[i];
        if (!group.full || group.isFolded == fold[i])
            continue;
        group.isFolded = fold[i];
        group.full->setVisible(!fold[i]);
        group.folded->setVisible(fold[i]);
        changed = true;
    }
    // Only a real change updates the geometry, so the layout picks up the new sizeHint.
    if (changed)
        updateGeometry();
}

} // namespace quintor
