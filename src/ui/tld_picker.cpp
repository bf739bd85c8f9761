/*
 * Lets the user tick TLDs in a filterable list. CTldCheckModel holds TLD/checked pairs, with a
 * lower-case index from TLD to row and a running count of ticks. CTldFilterModel sits between that
 * model and the list view and hides rows whose labels do not start with the filter. CTldPicker
 * wires both to a filter line, a TLD set combo and save/delete buttons. Every tick change reaches
 * the picker as dataChanged or rowsInserted, which refreshes the summary and emits checksChanged
 * unless followChecks is applying ticks taken from outside.
 */
#include "ui/tld_picker.h"

#include "names/generators.h"
#include "net/tld_table.h"
#include "platform/prompt.h"
#include "whois/tld_sets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace quintor {

namespace {

// ACE prefix of an internationalised label; such TLDs are also matched and shown in their Unicode
// form.
const QString kIdnPrefix = QStringLiteral("xn--");

// Trims, lower-cases and drops leading dots, so " .CO" and "co" filter alike.
QString cleanFilter(const QString &filter)
{
    QString f = filter.trimmed().toLower();
    while (f.startsWith(u'.'))
        f.remove(0, 1);
    return f;
}

// True when f starts the name or any part after a dot: "co.uk" matches "co" and "uk" but not "o".
bool labelStartsWith(const QString &name, const QString &f)
{
    if (name.startsWith(f, Qt::CaseInsensitive))
        return true;
    for (qsizetype dot = name.indexOf(u'.'); dot >= 0; dot = name.indexOf(u'.', dot + 1)) {
        if (QStringView(name).mid(dot + 1).startsWith(f, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString unicodeForm(const QString &tld)
{
    // Qt shows Unicode only for the TLDs of its own list; every IDN TLD is shown here.
    return QUrl::fromAce(tld.toLatin1(), QUrl::IgnoreIDNWhitelist);
}

// f is a filter as cleanFilter leaves it.
bool matchesCleanFilter(const QString &tld, const QString &f)
{
    // An empty filter keeps every TLD. Otherwise the ASCII name is tried first, and only xn--
    // names are converted to Unicode and tried again.
    if (f.isEmpty() || labelStartsWith(tld, f))
        return true;
    return tld.startsWith(kIdnPrefix, Qt::CaseInsensitive) && labelStartsWith(unicodeForm(tld), f);
}

} // namespace

// Takes a raw filter text and cleans it on each call, whereas CTldFilterModel cleans its filter
// once when it is set.
bool TldMatchesFilter(const QString &tld, const QString &filter)
{
    return matchesCleanFilter(tld, cleanFilter(filter));
}

// ---- the model ----

CTldCheckModel::CTldCheckModel(QObject *parent) : QAbstractListModel(parent), m_table(CurrentTldTable()) {}

// Replaces every row inside a model reset so views drop their old indexes. It rereads the current
// TLD table used for tooltips and rebuilds the row index and tick count from the new states.
void CTldCheckModel::setStates(QList<TldCheck> states)
{
    beginResetModel();
    m_states = std::move(states);
    m_table = CurrentTldTable();
    reindex();
    endResetModel();
}

// Rebuilds m_rowOf and m_checkedCount from m_states. Paths that replace m_states wholesale call
// it, while single-row changes and appended rows keep both up to date themselves.
void CTldCheckModel::reindex()
{
    m_rowOf.clear();
    m_rowOf.reserve(m_states.size());
    m_checkedCount = 0;
    for (const TldCheck &s : std::as_const(m_states)) {
        if (s.checked)
            ++m_checkedCount;
    }
    // QHash::insert replaces: walking backwards leaves a TLD listed twice at its first row.
    for (int row = static_cast<int>(m_states.size()) - 1; row >= 0; --row)
        m_rowOf.insert(m_states.at(row).tld.toLower(), row);
}

QStringList CTldCheckModel::checkedTlds() const
{
    QStringList out;
    // m_checkedCount matches the ticked rows, so the list reserves exactly enough.
    out.reserve(m_checkedCount);
    for (const TldCheck &s : m_states) {
        if (s.checked)
            out.append(s.tld);
    }
    return out;
}

// Case-insensitive lookup that returns -1 for a TLD not listed; isChecked and setChecked treat -1
// as no row.
int CTldCheckModel::rowOf(const QString &tld) const
{
    return m_rowOf.value(tld.toLower(), -1);
}

bool CTldCheckModel::isChecked(int row) const
{
    return row >= 0 && row < m_states.size() && m_states.at(row).checked;
}

// Only the check state changed, so the signal names that role alone for the range.
void CTldCheckModel::changedRows(int first, int last)
{
    emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

void CTldCheckModel::setChecked(int row, bool on)
{
    // Out-of-range rows and changes to the state a row already has emit nothing, which keeps the
    // count and the dataChanged signals exact.
    if (row < 0 || row >= m_states.size() || m_states.at(row).checked == on)
        return;
    m_states[row].checked = on;
    m_checkedCount += on ? 1 : -1;
    changedRows(row, row);
}

void CTldCheckModel::setRowsChecked(const QList<int> &rows, bool on)
{
    // Sends one dataChanged from the lowest to the highest row that actually changed. Example:
    // rows {7, 2, 9}, with 9 already in the wanted state, give first 2 and last 7.
    int first = -1;
    int last = -1;
    for (int row : rows) {
        if (row < 0 || row >= m_states.size() || m_states.at(row).checked == on)
            continue;
        m_states[row].checked = on;
        m_checkedCount += on ? 1 : -1;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0)
        changedRows(first, last);
}

// Ticks the named TLDs and unticks all others, ignoring case, surrounding blanks, empty names and
// duplicates. With appendMissing, named TLDs not yet listed become new ticked rows at the end,
// keeping their typed case; without it they are dropped. Example: {" COM", "com", "zz"} with only
// com listed ticks com, and adds a row "zz" only when appendMissing is set.
void CTldCheckModel::checkExactly(const QStringList &tlds, bool appendMissing)
{
    QSet<QString> wanted;
    QStringList missing;
    for (const QString &tld : tlds) {
        const QString key = tld.trimmed().toLower();
        if (key.isEmpty() || wanted.contains(key))
            continue;
        wanted.insert(key);
        if (appendMissing && !m_rowOf.contains(key))
            missing.append(tld.trimmed());
    }
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_states.size(); ++row) {
        TldCheck &s = m_states[row];
        const bool on = wanted.contains(s.tld.toLower());
        if (s.checked == on)
            continue;
        s.checked = on;
        m_checkedCount += on ? 1 : -1;
        // Rows are walked in ascending order, so the first change fixes first and each later
        // change moves last.
        first = first < 0 ? row : first;
        last = row;
    }
    if (first >= 0)
        changedRows(first, last);
    if (missing.isEmpty())
        return;
    // New rows go after the existing ones, and m_rowOf is extended one entry at a time, so the
    // index stays valid without a full reindex.
    const int start = static_cast<int>(m_states.size());
    beginInsertRows(QModelIndex(), start, start + static_cast<int>(missing.size()) - 1);
    for (const QString &tld : std::as_const(missing)) {
        m_rowOf.insert(tld.toLower(), static_cast<int>(m_states.size()));
        m_states.append({tld, true});
        ++m_checkedCount;
    }
    endInsertRows();
}

// Guards every model entry point against indexes from another model, other columns, child
// positions or rows past the end.
bool CTldCheckModel::isRow(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.column() == 0 && !index.parent().isValid() &&
           index.row() >= 0 && index.row() < m_states.size();
}

int CTldCheckModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_states.size());
}

QVariant CTldCheckModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return {};
    const TldCheck &s = m_states.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // An internationalised TLD is shown in the letters people know it by as well.
        if (s.tld.startsWith(kIdnPrefix, Qt::CaseInsensitive))
            return QStringLiteral("%1 (%2)").arg(s.tld, unicodeForm(s.tld));
        return s.tld;
    case Qt::EditRole:
        return s.tld;
    case Qt::CheckStateRole:
        return s.checked ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole: {
        // The tooltip reads the table taken at construction or at the last setStates; a TLD the
        // table lacks says so instead of showing empty fields.
        const TldEntry *e = m_table ? m_table->find(s.tld) : nullptr;
        if (!e)
            return QStringLiteral("Not in the TLD table");
        const QString whois = e->whoisHost.isEmpty() ? QStringLiteral("no public whois") : e->whoisHost;
        const QString rdap = e->rdapBase.isEmpty() ? QStringLiteral("no RDAP service known") : e->rdapBase;
        return QStringLiteral("%1 TLD\nwhois: %2\nRDAP: %3").arg(TldKindName(e->kind), whois, rdap);
    }
    default:
        return {};
    }
}

bool CTldCheckModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !isRow(index))
        return false;
    // Any state other than Checked, PartiallyChecked included, unticks the row.
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags CTldCheckModel::flags(const QModelIndex &index) const
{
    if (!isRow(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

// ---- the filter ----

void CTldFilterModel::setFilterText(const QString &text)
{
    // The filter is kept cleaned, so a text that differs only in case, surrounding blanks or
    // leading dots does not refilter.
    const QString f = cleanFilter(text);
    if (f == m_filter)
        return;
    m_filter = f;
    invalidateFilter();
}

bool CTldFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filter.isEmpty())
        return true;
    // The source is the CTldCheckModel the picker sets, and its states are read directly; rows
    // past their end or below a parent are hidden.
    const auto *model = static_cast<const CTldCheckModel *>(sourceModel());
    return sourceRow < model->states().size() && !sourceParent.isValid() &&
           matchesCleanFilter(model->states().at(sourceRow).tld, m_filter);
}

// ---- the picker ----

CTldPicker::CTldPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TldPicker"));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("TldFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter TLDs (e.g. co)"));
    m_filter->setClearButtonEnabled(true);
    m_model = new CTldCheckModel(this);
    m_shown = new CTldFilterModel(this);
    m_shown->setSourceModel(m_model);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("TldCheckList"));
    m_view->setModel(m_shown);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sets = new QComboBox(this);
    m_sets->setObjectName(QStringLiteral("TldSets"));
    m_sets->setPlaceholderText(QStringLiteral("Tick a TLD set..."));
    m_sets->setToolTip(QStringLiteral("Ticks exactly the TLDs of the set chosen"));
    m_saveSet = new QPushButton(QStringLiteral("Save Set..."), this);
    m_saveSet->setToolTip(QStringLiteral("Keeps the ticked TLDs as a set of your own"));
    m_deleteSet = new QPushButton(QStringLiteral("Delete Set"), this);
    // Neither button may become the dialog's default, so Return does not save or delete a set.
    for (QPushButton *b : {m_saveSet, m_deleteSet})
        b->setAutoDefault(false);
    m_summary = new QLabel(this);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filter, 0, 0, 1, 2);
    layout->addWidget(m_view, 1, 0, 1, 2);
    layout->addWidget(m_summary, 2, 0, 1, 2);
    layout->addWidget(m_sets, 3, 0, 1, 2);
    layout->addWidget(m_saveSet, 4, 0);
    layout->addWidget(m_deleteSet, 4, 1);
    layout->setRowStretch(1, 1);
    // Created in the order Tab walks them: the filter first.
    setFocusProxy(m_filter);

    // Both filters feed eventFilter, which moves focus between the filter line and the list with
    // the arrow keys.
    m_filter->installEventFilter(this);
    m_view->installEventFilter(this);
    connect(m_filter, &QLineEdit::textChanged, this, &CTldPicker::setFilterText);
    // Ticks, sets and checkExactly all surface here as checksChanged. While m_following is set the
    // change came from the text and is not echoed back to it.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        updateSummary();
        if (!m_following)
            emit checksChanged();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        updateSummary();
        if (!m_following)
            emit checksChanged();
    });
    // A reset is a load of new states rather than a tick change, so it refreshes the summary
    // without checksChanged.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CTldPicker::updateSummary);
    // activated is emitted only for a user's choice, so the index changes that fillSetCombo and
    // chooseSet make themselves do not reapply a set.
    connect(m_sets, &QComboBox::activated, this, [this](int index) { chooseSet(m_sets->itemText(index)); });
    connect(m_sets, &QComboBox::currentIndexChanged, this, &CTldPicker::updateDeleteButton);
    connect(m_saveSet, &QPushButton::clicked, this, &CTldPicker::OnSaveSet);
    connect(m_deleteSet, &QPushButton::clicked, this, &CTldPicker::OnDeleteSet);
    fillSetCombo(QString());
    updateSummary();
}

void CTldPicker::loadSavedChecks()
{
    setStates(AllTldCheckStates());
}

// Rereads the TLD list but keeps the tick each TLD already listed had; TLDs new to the list take
// their state from AllTldCheckStates.
void CTldPicker::reloadKeepingChecks()
{
    QHash<QString, bool> marks;
    for (const TldCheck &s : m_model->states())
        marks.insert(s.tld.toLower(), s.checked);
    QList<TldCheck> states = AllTldCheckStates();
    for (TldCheck &s : states)
        s.checked = marks.value(s.tld.toLower(), s.checked);
    setStates(std::move(states));
}

void CTldPicker::setStates(QList<TldCheck> states)
{
    m_model->setStates(std::move(states));
    selectFirstShown();
}

QList<TldCheck> CTldPicker::states() const
{
    return m_model->states();
}

QStringList CTldPicker::saveChecks()
{
    return GetCheckedTlds(m_model->states());
}

int CTldPicker::count() const
{
    return m_model->rowCount();
}

QString CTldPicker::tldAt(int row) const
{
    return row >= 0 && row < count() ? m_model->states().at(row).tld : QString();
}

QStringList CTldPicker::tlds() const
{
    QStringList out;
    out.reserve(count());
    for (const TldCheck &s : m_model->states())
        out.append(s.tld);
    return out;
}

QStringList CTldPicker::shownTlds() const
{
    QStringList out;
    for (int row = 0; row < m_shown->rowCount(); ++row)
        out.append(m_shown->index(row, 0).data(Qt::EditRole).toString());
    return out;
}

QStringList CTldPicker::checkedTlds() const
{
    return m_model->checkedTlds();
}

bool CTldPicker::isChecked(const QString &tld) const
{
    return m_model->isChecked(m_model->rowOf(tld));
}

bool CTldPicker::setChecked(const QString &tld, bool on)
{
    const int row = m_model->rowOf(tld);
    if (row < 0)
        return false;
    m_model->setChecked(row, on);
    return true;
}

void CTldPicker::setChecked(int row, bool on)
{
    m_model->setChecked(row, on);
}

// Maps each visible row back to the model, so ticking or unticking with a filter set touches only
// what is shown.
void CTldPicker::setShownChecked(bool on)
{
    QList<int> rows;
    rows.reserve(m_shown->rowCount());
    for (int row = 0; row < m_shown->rowCount(); ++row)
        rows.append(m_shown->mapToSource(m_shown->index(row, 0)).row());
    m_model->setRowsChecked(rows, on);
}

// m_following wraps the call so the model's dataChanged does not emit checksChanged; appendMissing
// is false, so names the list lacks are ignored.
void CTldPicker::followChecks(const QStringList &tlds)
{
    m_following = true;
    m_model->checkExactly(tlds, false);
    m_following = false;
}

// Setting the line edit's text re-enters this method once through textChanged. The inner pass
// finds the texts equal and applies the filter, and the outer pass's second apply is skipped by
// CTldFilterModel because the cleaned filter is unchanged.
void CTldPicker::setFilterText(const QString &text)
{
    if (m_filter->text() != text)
        m_filter->setText(text); // comes back here through textChanged
    m_shown->setFilterText(text);
    selectFirstShown();
    updateSummary();
}

void CTldPicker::selectFirstShown()
{
    if (m_shown->rowCount() == 0)
        return;
    m_view->setCurrentIndex(m_shown->index(0, 0));
    m_view->scrollToTop();
}

// For an unknown set, returns false and leaves the ticks alone. Otherwise ticks exactly the set's
// TLDs, appending any the list lacks, and selects the name in the combo, matched without regard to
// case.
bool CTldPicker::chooseSet(const QString &name)
{
    QStringList tlds;
    if (!TldsOfSet(name, tlds))
        return false;
    m_model->checkExactly(tlds, true);
    const int index = m_sets->findText(name, Qt::MatchFixedString);
    if (index >= 0)
        m_sets->setCurrentIndex(index);
    return true;
}

// The name is compared without regard to case against the user's own sets, and replacing one asks
// first unless the name is also a built-in set. A failed save shows the reason and returns false;
// on success the combo is refilled with the saved name selected.
bool CTldPicker::saveSetAs(const QString &name)
{
    const QString n = name.trimmed();
    const QStringList own = UserTldSetNames();
    const bool exists =
        std::any_of(own.begin(), own.end(), [&](const QString &o) { return o.compare(n, Qt::CaseInsensitive) == 0; });
    if (exists && !IsBuiltInTldSet(n) &&
        askQuestion(QStringLiteral("There is a TLD set named \"%1\" already. Replace it with the ticked TLDs?").arg(n),
                    Prompt::YesNo) != Prompt::Yes)
        return false;
    QString error;
    if (!SaveUserTldSet(n, m_model->checkedTlds(), &error)) {
        showMessage(QStringLiteral("The TLD set was not saved: %1.").arg(error), Prompt::Warning);
        return false;
    }
    fillSetCombo(n);
    return true;
}

void CTldPicker::OnSaveSet()
{
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("TldSetNameDlg"));
    ask.setWindowTitle(QStringLiteral("Save TLD Set"));
    ask.setLabelText(QStringLiteral("Keep the %1 ticked TLDs as the set named:").arg(m_model->checkedCount()));
    // A user set's name is offered for overwriting, while a built-in name is not proposed.
    if (!IsBuiltInTldSet(m_sets->currentText()))
        ask.setTextValue(m_sets->currentText());
    if (ask.exec() == QDialog::Accepted)
        saveSetAs(ask.textValue());
}

void CTldPicker::OnDeleteSet()
{
    const QString name = m_sets->currentText();
    // Nothing happens for an empty name, a built-in set or no selection.
    if (name.isEmpty() || IsBuiltInTldSet(name) || m_sets->currentIndex() < 0)
        return;
    if (askQuestion(QStringLiteral("Delete the TLD set \"%1\"? The ticks stay as they are.").arg(name),
                    Prompt::YesNo) != Prompt::Yes)
        return;
    if (!DeleteUserTldSet(name))
        showMessage(QStringLiteral("The TLD set \"%1\" was not deleted.").arg(name), Prompt::Error);
    // The combo is rebuilt even when deletion failed, leaving no set selected.
    fillSetCombo(QString());
}

void CTldPicker::fillSetCombo(const QString &select)
{
    // Signals are blocked so that clearing and refilling does not fire currentIndexChanged at each
    // step; updateDeleteButton is called by hand at the end instead.
    const QSignalBlocker blocker(m_sets);
    m_sets->clear();
    m_sets->addItems(BuiltInTldSetNames());
    const QStringList own = UserTldSetNames();
    if (!own.isEmpty()) {
        // Inserting at count() puts the separator between the built-in names and the user's own.
        m_sets->insertSeparator(m_sets->count());
        m_sets->addItems(own);
    }
    // An empty select, or a name that is not found, leaves the index at -1, which shows the
    // placeholder.
    m_sets->setCurrentIndex(select.isEmpty() ? -1 : m_sets->findText(select, Qt::MatchFixedString));
    updateDeleteButton();
}

void CTldPicker::updateDeleteButton()
{
    m_deleteSet->setEnabled(m_sets->currentIndex() >= 0 && !IsBuiltInTldSet(m_sets->currentText()));
}

void CTldPicker::updateSummary()
{
    const QString ticked = QStringLiteral("%1 of %2 ticked")
                               .arg(FormatCount(static_cast<quint64>(m_model->checkedCount())),
                                    FormatCount(static_cast<quint64>(m_model->rowCount())));
    // The shown count is added only while a filter is set, since without one it would equal the
    // total.
    m_summary->setText(
        m_shown->filterText().isEmpty()
            ? ticked
            : QStringLiteral("%1 shown; %2").arg(FormatCount(static_cast<quint64>(m_shown->rowCount())), ticked));
}

bool CTldPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled; every other event takes the default path.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    // Keys with Ctrl, Alt or Shift keep their meaning (Ctrl+Return accepts the dialog).
    if ((keyEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    if (watched == m_filter) {
        // Return would otherwise close the dialog the picker sits in: it goes to the list too.
        if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_view->currentIndex().isValid())
                selectFirstShown();
            m_view->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Escape clears a non-empty filter and is consumed; with an empty filter it passes on to
        // the dialog.
        if (key == Qt::Key_Escape && !m_filter->text().isEmpty()) {
            m_filter->clear();
            return true;
        }
    } else if (watched == m_view && key == Qt::Key_Up && m_view->currentIndex().row() <= 0) {
        m_filter->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quintor
