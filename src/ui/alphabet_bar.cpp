#include "ui/alphabet_bar.h"

#include "data/categories.h"
#include "data/document.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace quintor {

namespace {

QString buttonText(int item)
{
    if (item < 26)
        return QString(QChar(u'A' + item));
    return item == 26 ? QStringLiteral("#") : QStringLiteral("All");
}

} // namespace

CAlphabetBar::CAlphabetBar(CVelmarDoc &doc, QWidget *parent)
    : QWidget(parent), m_doc(doc), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("AlphabetGallery"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    // The strip never makes the window wider: in a narrow one its last buttons are cut off.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_group->setExclusive(true);
    for (int item = 0; item < kAlphabetItemCount; ++item) {
        auto *button = new QToolButton(this);
        button->setText(buttonText(item));
        button->setToolTip(AlphabetFilterTooltip(item));
        button->setStatusTip(AlphabetFilterTooltip(item));
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Narrow letters and wide ones alike take one small square; "All" takes what it needs.
        const int side = button->fontMetrics().height() + 8;
        if (item < kAlphabetItemCount - 1)
            button->setFixedSize(side, side);
        else
            button->setFixedHeight(side);
        m_group->addButton(button, item);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(m_group, &QButtonGroup::idClicked, this, &CAlphabetBar::choose);
    connect(&m_doc, &CVelmarDoc::contentChanged, this, &CAlphabetBar::sync);
    sync();
}

QAbstractButton *CAlphabetBar::button(int item) const
{
    return m_group->button(item);
}

int CAlphabetBar::checkedItem() const
{
    const QString &current = m_doc.domains().currentFilter;
    const QString name = current.isEmpty() ? kAllDomainsFilter : current;
    for (int item = 0; item < kAlphabetItemCount; ++item) {
        if (equalFoldAZ(AlphabetFilterName(item), name))
            return item;
    }
    return -1;
}

void CAlphabetBar::choose(int item)
{
    m_doc.SetDocumentFilter(AlphabetFilterName(item));
    // A filter already current changes nothing and tells no view: the button still follows.
    sync();
}

void CAlphabetBar::sync()
{
    const int item = checkedItem();
    if (item >= 0) {
        m_group->button(item)->setChecked(true);
        return;
    }
    // No button stands for a category filter: all of them come up.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace quintor
