#pragma once

#include "names/domain_input.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace quintor {

class TldTable;

// Whether the filter text asks for a TLD: the text (a leading dot and letter case aside)
// begins the TLD, one of its labels or, for an internationalised TLD, its Unicode form. So "co"
// finds co, com, coop and co.uk, and "uk" finds uk and co.uk. An empty filter takes every TLD.
bool TldMatchesFilter(const QString &tld, const QString &filter);

// The TLDs of a check list with their marks. The rows are the list's own values; the tip of a
// row reads what the TLD table knows of it when asked.
class CTldCheckModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit CTldCheckModel(QObject *parent = nullptr);

    void setStates(QList<TldCheck> states);
    const QList<TldCheck> &states() const { return m_states; }
    QStringList checkedTlds() const;
    int checkedCount() const { return m_checkedCount; }
    // The row of a TLD, letter case aside; -1 when it is not listed.
    int rowOf(const QString &tld) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool on);
    void setRowsChecked(const QList<int> &rows, bool on);
    // Ticks the TLDs given and clears every other mark. TLDs that are not listed are appended
    // (ticked) with appendMissing, else left out.
    void checkExactly(const QStringList &tlds, bool appendMissing);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isRow(const QModelIndex &index) const;
    void reindex();
    void changedRows(int first, int last);

    QList<TldCheck> m_states;
    QHash<QString, int> m_rowOf; // lower-case TLD -> its first row
    int m_checkedCount = 0;
    std::shared_ptr<const TldTable> m_table;
};

// The rows of a TLD check model the filter text asks for (TldMatchesFilter), in list order.
class CTldFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFilterText(const QString &text);
    QString filterText() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_filter;
};

// The TLD check list of the domain input dialogs: a filter box over every TLD offered (the
// check-list TLDs first, then the TLD table's), the checkable list, and a chooser of TLD sets
// that ticks exactly a set's TLDs, with the user's own sets saved and deleted here. From the
// keyboard the filter comes first, Down goes into the list and Space ticks.
class CTldPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CTldPicker(QWidget *parent = nullptr);

    // Every offered TLD with its saved mark.
    void loadSavedChecks();
    // The offered TLDs read again (after an edit of the check list); marks given here and not
    // yet saved stay with their TLDs.
    void reloadKeepingChecks();
    void setStates(QList<TldCheck> states);
    QList<TldCheck> states() const;
    // Saves the marks and returns the ticked TLDs in list order.
    QStringList saveChecks();

    int count() const;
    QString tldAt(int row) const;
    QStringList tlds() const;
    // The TLDs the filter lets through, in list order.
    QStringList shownTlds() const;
    QStringList checkedTlds() const;
    bool isChecked(const QString &tld) const;
    // False when the TLD is not listed.
    bool setChecked(const QString &tld, bool on);
    void setChecked(int row, bool on);
    // "Check / Uncheck All": every TLD the filter shows.
    void setShownChecked(bool on);
    // Marks that follow another view of the same ticks (a text): exactly these are ticked, TLDs
    // not listed are left out, and checksChanged is not emitted.
    void followChecks(const QStringList &tlds);

    void setFilterText(const QString &text);
    // Ticks exactly the TLDs of the named set; false (nothing changed) when there is none.
    bool chooseSet(const QString &name);
    // Keeps the ticks as the user's set named name, after asking before one is replaced. A
    // refusal (a built-in name, no ticks, the profile not written) is shown with its reason.
    bool saveSetAs(const QString &name);

    QLineEdit *filterEdit() const { return m_filter; }
    QListView *view() const { return m_view; }
    QComboBox *setCombo() const { return m_sets; }
    QPushButton *saveSetButton() const { return m_saveSet; }
    QPushButton *deleteSetButton() const { return m_deleteSet; }
    QLabel *summaryLabel() const { return m_summary; }
    CTldCheckModel *model() const { return m_model; }
    CTldFilterModel *shownModel() const { return m_shown; }

public slots:
    // "Save Set...": asks for the name.
    void OnSaveSet();
    // "Delete Set": the chosen set of the user's, after a question.
    void OnDeleteSet();

signals:
    // The marks were changed in the picker: a click, Space, a set, check all.
    void checksChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSetCombo(const QString &select);
    void updateSummary();
    void updateDeleteButton();
    void selectFirstShown();

    QLineEdit *m_filter = nullptr;
    QListView *m_view = nullptr;
    QComboBox *m_sets = nullptr;
    QPushButton *m_saveSet = nullptr;
    QPushButton *m_deleteSet = nullptr;
    QLabel *m_summary = nullptr;
    CTldCheckModel *m_model = nullptr;
    CTldFilterModel *m_shown = nullptr;
    bool m_following = false;
};

} // namespace quintor
