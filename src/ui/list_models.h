#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <vector>

#include "lookup/domain_cell_text.h"
#include "platform/settings_keys.h"
#include "ui/column_spec.h"

namespace quintor {

class CVelmarDoc;

// What a list model shares: its columns from a spec, its settings section, colours and font.
class CListModelBase : public QAbstractTableModel
{
    Q_OBJECT

public:
    CListModelBase(QString section, QString defaultSpec, QObject *parent = nullptr);

    // Replaces all columns by those of spec.
    void SetColumns(const QString &spec);
    QString GetColumnSpec(bool withWidths = true) const { return FormatColumnSpec(m_columns, withWidths); }
    const QList<ColumnSpecItem> &columns() const { return m_columns; }
    // Keeps a width the user dragged, so that the saved spec has it.
    void SetColumnWidth(int column, int width);

    QString settingsSection() const { return m_section; }
    QString defaultSpec() const { return m_defaultSpec; }
    const ListViewStyle &style() const { return m_style; }
    // New colours and font: the rows are redrawn.
    void SetStyle(const ListViewStyle &style);

    // Reads the section's "Columns" (or the default spec), colours and font.
    void LoadSettings();
    // Writes "Columns" and the colours to the section.
    void SaveSettings() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Header clicks: the same column again flips the direction, a new one starts ascending.
    // Returns the order used.
    Qt::SortOrder ClickHeader(int column);

protected:
    void setSection(const QString &section, const QString &defaultSpec);
    void resetSortState() { m_sortColumn = -1; }
    void rememberSort(int column, Qt::SortOrder order)
    {
        m_sortColumn = column;
        m_sortOrder = order;
    }
    QVariant colourData(int position, bool special, int role) const;
    // Moves the persistent indexes of a sort to the rows' new positions.
    void movePersistentRows(const QModelIndexList &persistent, const std::vector<int> &positions);
    // Called after the columns changed, inside the model reset.
    virtual void columnsChanged() {}

    QList<ColumnSpecItem> m_columns;
    int m_rowCount = 0;

private:
    QString m_section;
    QString m_defaultSpec;
    ListViewStyle m_style;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The domain table shown in display-list order under one of the named views. Rows are
// display positions; the cells are read from the table when asked for.
class CDomainListModel : public CListModelBase
{
    Q_OBJECT

public:
    explicit CDomainListModel(CVelmarDoc &doc, QObject *parent = nullptr);

    // Saves the current view's settings, switches to the view of that command id (the
    // section named after it), applies its columns, colours and font and stores the id as
    // the chosen view. False for an unknown id.
    bool SelectView(int id);
    // Selects the view stored as the chosen one (the first display).
    void SelectStoredView();
    int currentViewId() const { return m_viewId; }

    // The table row of a display position, or -1.
    int TableRowAt(int position) const;
    QString GetDisplayText(int position, int column) const;
    bool IsSpecialRow(int position) const;
    RowColours GetRowColours(int position) const;

    // Sorts the display by a column: the table is sorted, the display list rebuilt in that
    // order and the rows put back in serial-number order.
    void SortByHeader(int column, bool ascending);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    // Hint 0: the display list and every cell may have changed.
    void OnDocumentUpdated();
    // One table row changed: its display row is redrawn.
    void UpdateTableRow(int tableRow);
    // Reads the expiry highlight again (after the alert settings changed).
    void reloadSettings();

protected:
    void columnsChanged() override;

private:
    int displayPosition(int tableRow) const;

    CVelmarDoc &m_doc;
    mutable std::vector<int> m_positions; // display position by serial number
    mutable bool m_positionsValid = false;
    QList<DomainCellRule> m_rules;
    int m_viewId = 0;
    int m_expiryHighlightDays = Setting::ExpiryHighlightDays.def;
};

// The Domain Finder records, one row each.
class CFinderListModel : public CListModelBase
{
    Q_OBJECT

public:
    explicit CFinderListModel(CVelmarDoc &doc, QObject *parent = nullptr);

    bool IsAvailableRow(int row) const;
    RowColours GetRowColours(int row) const;
    // Sorts the records by a column's field; false for a column that cannot be sorted.
    bool SortByHeader(int column, bool ascending);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void OnDocumentUpdated();
    void UpdateRecord(int index);

protected:
    void columnsChanged() override;

private:
    CVelmarDoc &m_doc;
};

} // namespace quintor
