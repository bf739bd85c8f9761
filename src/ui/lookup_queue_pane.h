#pragma once

#include <QAbstractTableModel>
#include <QTableView>

namespace quintor {

class CLookupQueue;

// The queue pane's rows: a virtual list over the lookup queue. The queue changes on the
// engine's tick, not through the model, so the row count is taken anew by refresh().
class CLookupQueueModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CLookupQueueModel(const CLookupQueue &queue, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a queue item shows: the home-page kind reads "http".
    static QString DisplayText(const QString &item);

public slots:
    void refresh();

private:
    const CLookupQueue &m_queue;
    int m_rows = 0;
};

// The list control of the "Lookup Queue" pane: columns "#" (50) and "Queue" (200).
class CLookupQueueList : public QTableView
{
    Q_OBJECT

public:
    explicit CLookupQueueList(const CLookupQueue &queue, QWidget *parent = nullptr);

    CLookupQueueModel *queueModel() const { return m_model; }
    void refresh() { m_model->refresh(); }

private:
    CLookupQueueModel *m_model;
};

} // namespace quintor
