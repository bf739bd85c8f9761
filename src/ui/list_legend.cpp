/*
 * Builds the key to a list's row colours and the page that holds a list with that key. CRowLegend
 * reads the style of the model it is given and rebuilds its swatches each time that model emits
 * styleChanged. A domain list model adds a second entry naming its expiry highlight days.
 * CListPage stacks the list above the legend, and a strip can be inserted above both.
 */
#include "ui/list_legend.h"

#include "ui/list_models.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QTableView>
#include <QVBoxLayout>

namespace quintor {

CRowLegend::CRowLegend(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("RowLegend"));
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setSpacing(6);
    setToolTip(QStringLiteral("Point at a coloured row to see why it is coloured"));
}

void CRowLegend::setModel(CListModelBase *model)
{
    // Only one model is followed at a time: the old model's connections to this legend are dropped
    // before the new one is attached. A null model leaves the legend with no swatches after the
    // refresh.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &CListModelBase::styleChanged, this, &CRowLegend::refresh);
    refresh();
}

void CRowLegend::refresh()
{
    m_entries.clear();
    if (m_model) {
        const ListViewStyle &style = m_model->style();
        m_entries.append(
            {ColorFromRef(style.backAvailable), ColorFromRef(style.textAvailable), QStringLiteral("Available")});
        if (const auto *domains = qobject_cast<const CDomainListModel *>(m_model.data())) {
            const int days = domains->expiryHighlightDays();
            m_entries.append({ColorFromRef(style.backSpecial), ColorFromRef(style.textSpecial),
                              days == 1 ? QStringLiteral("Expired or expires within 1 day")
                                        : QStringLiteral("Expired or expires within %1 days").arg(days)});
        }
    }

    // Every refresh removes and deletes the old swatches and the trailing stretch, so repeated
    // refreshes do not pile up widgets. The stretch item has no widget, and deleting a null
    // pointer does nothing.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Entry &entry : std::as_const(m_entries)) {
        // A sample of the row as the list draws it: its background, its text colour.
        auto *sample = new QLabel(entry.label, this);
        sample->setTextFormat(Qt::PlainText);
        sample->setContentsMargins(6, 1, 6, 1);
        sample->setAutoFillBackground(true);
        QPalette palette = sample->palette();
        palette.setColor(QPalette::Window, entry.back);
        palette.setColor(QPalette::WindowText, entry.text);
        sample->setPalette(palette);
        sample->setFrameShape(QFrame::Box);
        m_layout->addWidget(sample);
    }
    m_layout->addStretch(1);
}

CListPage::CListPage(QTableView *list, QWidget *parent) : QWidget(parent), m_list(list), m_legend(new CRowLegend(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_legend);
}

void CListPage::setTopBar(QWidget *bar)
{
    bar->setParent(this);
    // Index 0 places the bar above the list. The cast relies on the layout made in the constructor
    // being a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bar);
}

} // namespace quintor
