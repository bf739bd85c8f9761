#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QTableView;

namespace quintor {

class CListModelBase;

// The key to a list's row colours, one swatch and a few words for each kind of highlighted
// row, under the list it explains. It follows the list's colours and highlight days.
class CRowLegend : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        QColor back;
        QColor text;
        QString label;
    };

    explicit CRowLegend(QWidget *parent = nullptr);

    void setModel(CListModelBase *model);
    const QList<Entry> &entries() const { return m_entries; }

private:
    void refresh();

    QPointer<CListModelBase> m_model;
    QList<Entry> m_entries;
    QHBoxLayout *m_layout;
};

// A page of the list stack: a list with its legend underneath.
class CListPage : public QWidget
{
    Q_OBJECT

public:
    CListPage(QTableView *list, QWidget *parent = nullptr);

    QTableView *list() const { return m_list; }
    CRowLegend *legend() const { return m_legend; }
    // A strip shown above the list (the domain list's quick filters).
    void setTopBar(QWidget *bar);

private:
    QTableView *m_list;
    CRowLegend *m_legend;
};

} // namespace quintor
