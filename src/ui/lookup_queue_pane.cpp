#include "ui/lookup_queue_pane.h"

#include "lookup/lookup_queue.h"

#include <QHeaderView>

namespace quintor {

CLookupQueueModel::CLookupQueueModel(const CLookupQueue &queue, QObject *parent)
    : QAbstractTableModel(parent), m_queue(queue), m_rows(queue.size())
{
}

int CLookupQueueModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CLookupQueueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QString CLookupQueueModel::DisplayText(const QString &item)
{
    QString text = item;
    return text.replace(LookupKind::HomePage, QStringLiteral("http"));
}

QVariant CLookupQueueModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return {};
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    // The queue may have shrunk since the last refresh; such rows show nothing until then.
    if (index.row() >= m_queue.size())
        return QString();
    return DisplayText(m_queue.at(index.row()));
}

QVariant CLookupQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("#") : QStringLiteral("Queue");
}

void CLookupQueueModel::refresh()
{
    // Items move through the queue on every tick, so every shown row may have changed.
    beginResetModel();
    m_rows = m_queue.size();
    endResetModel();
}

CLookupQueueList::CLookupQueueList(const CLookupQueue &queue, QWidget *parent)
    : QTableView(parent), m_model(new CLookupQueueModel(queue, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    setColumnWidth(0, 50);
    setColumnWidth(1, 200);
    horizontalHeader()->setStretchLastSection(true);
}

} // namespace quintor
