#pragma once

#include <QAbstractTableModel>
#include <QIcon>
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
    // The column the rows are shown sorted by, -1 when their order is no sort's. The sort is
    // kept by the column's name, so another view that shows that column shows it sorted too;
    // a reload that puts the rows in another order forgets it.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The rows that hold, after the last reset, what rowsBefore held before it (-1 for the
    // rows that are gone). For a view that keeps its selection and current row across reloads.
    std::vector<int> RowsAfterReset(const std::vector<int> &rowsBefore) const;

signals:
    // The colours, font or highlight rules changed.
    void styleChanged();

protected:
    void setSection(const QString &section, const QString &defaultSpec);
    void rememberSort(int column, Qt::SortOrder order);
    QVariant rowColourData(int position, RowHighlight highlight, int role) const;
    // Moves the persistent indexes of a sort to the rows' new positions.
    void movePersistentRows(const QModelIndexList &persistent, const std::vector<int> &positions);
    // Called after the columns changed, inside the model reset.
    virtual void columnsChanged() {}
    // What stays the same for a row while the list around it changes (a serial number, a
    // name's hash), read from the rows as they are now.
    virtual quint64 rowKey(int row) const = 0;
    // Takes the keys of the rows as shown now, after a sort or inside a reset; the keys they
    // replace are what RowsAfterReset maps from. A reload that moved rows against each other
    // forgets the sort.
    void takeRowKeys(bool reload);

    QList<ColumnSpecItem> m_columns;
    int m_rowCount = 0;

private:
    QString m_section;
    QString m_defaultSpec;
    ListViewStyle m_style;
    QString m_sortName;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<quint64> m_keys;
    std::vector<quint64> m_keysBefore;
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

    // Why a row is coloured, and the text that tells the user so ("Available", "Expires in 12
    // days"); empty for a plain row.
    RowHighlight HighlightOf(int position) const;
    QString HighlightReason(int position) const;
    int expiryHighlightDays() const { return m_expiryHighlightDays; }
    // Why the row's last whois lookup failed, while the program runs; empty when it did not.
    QString LookupFailureAt(int position) const;
    bool IsWriteProtectedAt(int position) const;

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
    quint64 rowKey(int row) const override;

private:
    int displayPosition(int tableRow) const;

    CVelmarDoc &m_doc;
    mutable std::vector<int> m_positions; // display position by serial number
    mutable bool m_positionsValid = false;
    QList<DomainCellRule> m_rules;
    mutable QIcon m_lockIcon; // made when first shown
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
    quint64 rowKey(int row) const override;

private:
    CVelmarDoc &m_doc;
};

// The padlock shown for write-protected rows: the desktop theme's, or one drawn here.
QIcon WriteProtectIcon();

} // namespace quintor
