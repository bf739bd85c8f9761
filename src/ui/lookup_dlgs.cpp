/*
 * Builds the Lookup and Stop Lookups dialogs from one shared row table, so list item i in either
 * dialog is LookupDlgRows().at(i), and both accept() methods walk the table and the list together
 * by index. CLookupDlg loads each row's check from the profile and greys the rows whose bit is not
 * in the available mask. On OK it writes the mode, interval and checks, then ORs the bits of the
 * checked, available rows into the mask. CStopLookupDlg starts with every row unchecked and on OK
 * collects the stop prefixes of the checked rows; StopCheckedLookups passes those prefixes to the
 * engine.
 */
#include "ui/lookup_dlgs.h"

#include "lookup/lookup_engine.h"
#include "lookup/lookup_queue.h"
#include "lookup/relookup.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

namespace quintor {

const QList<LookupDlgRow> &LookupDlgRows()
{
    // Built once, on the first call. The order of this list is the order of the dialog rows, so
    // adding or moving an entry changes which row each index in accept() reads. Saved checks are
    // keyed by label, so renaming a label loses that row's saved state.
    static const QList<LookupDlgRow> rows = {
        {QStringLiteral("Domain Whois"), LOOKUP_WHOIS, LookupKind::Whois},
        {QStringLiteral("Ping"), LOOKUP_PING, LookupKind::Ping},
        {QStringLiteral("DNS"), LOOKUP_DNS, LookupKind::Dns},
        {QStringLiteral("Http"), LOOKUP_HOMEPAGE, LookupKind::HomePage},
        {QStringLiteral("Alexa"), LOOKUP_ALEXA, LookupKind::Alexa},
        {QStringLiteral("Google Links"), LOOKUP_GOOGLE_LINKS, LookupKind::GoogleLinks},
        {QStringLiteral("Google PR"), LOOKUP_GOOGLE_PR, LookupKind::GooglePr},
        {QStringLiteral("Yahoo Links"), LOOKUP_YAHOO_LINKS, LookupKind::YahooLinks},
        {QStringLiteral("Bing Links"), LOOKUP_BING_LINKS, LookupKind::BingLinks},
        {QStringLiteral("MX"), LOOKUP_MX, LookupKind::Mx},
        // Both the login and the search items of the trademark site.
        {QStringLiteral("US Tm"), LOOKUP_TRADEMARK, QStringLiteral("tess")},
    };
    return rows;
}

namespace {

// Items are added in table order, one per row, which is what lets callers treat list item i as
// table row i; the callback picks each row's starting check.
QListWidget *makeRowList(QWidget *parent, const std::function<bool(const LookupDlgRow &)> &checked)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("LookupItems"));
    for (const LookupDlgRow &row : LookupDlgRows()) {
        auto *item = new QListWidgetItem(row.label, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked(row) ? Qt::Checked : Qt::Unchecked);
    }
    return list;
}

QCheckBox *makeSelectAllBox(QWidget *parent, QListWidget *list)
{
    auto *box = new QCheckBox(QStringLiteral("Select / Unselect All"), parent);
    // Only enabled items follow the box, so greyed rows keep their loaded check. Each
    // setCheckState emits itemChanged, which re-runs the dialog's OK-state update once per row.
    QObject::connect(box, &QCheckBox::toggled, list, [list](bool on) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->flags() & Qt::ItemIsEnabled)
                list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    });
    return box;
}

bool isRowChecked(const QListWidget *list, int row)
{
    // The row must be below list->count(); callers loop up to the table size, which equals the
    // item count because makeRowList adds one item per row.
    return list->item(row)->checkState() == Qt::Checked;
}

// A checked row that can be acted on.
bool anyRowChecked(const QListWidget *list)
{
    // The Stop dialog never disables items, so there every checked row counts.
    for (int i = 0; i < list->count(); ++i) {
        if (isRowChecked(list, i) && (list->item(i)->flags() & Qt::ItemIsEnabled))
            return true;
    }
    return false;
}

QDialogButtonBox *makeButtons(QDialog *dlg)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

} // namespace

CLookupDlg::CLookupDlg(QWidget *parent, quint32 available, const std::function<QString(quint32)> &whyNot)
    : QDialog(parent), m_available(available)
{
    setWindowTitle(QStringLiteral("Domain Lookups"));
    setObjectName(QStringLiteral("LookupDlg"));

    m_mode = new QComboBox(this);
    m_mode->addItem(QStringLiteral("Only highlighted domains"));
    m_mode->addItem(QStringLiteral("All domains"));
    const int mode = Setting::LookupMode.get();
    // Any stored value other than AllDomains, including values out of range, falls back to
    // highlighted domains.
    m_mode->setCurrentIndex(mode == AllDomains ? AllDomains : HighlightedDomains);

    m_interval = new QLineEdit(this);
    // The validator accepts 0 up to INT_MAX. An empty field is still possible, which is why the
    // update check and accept() parse the text again.
    m_interval->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), m_interval));
    m_interval->setText(QString::number(Setting::LookupInterval.get()));

    // A row starts checked when its saved value under the Lookup Items section, keyed by label, is
    // nonzero. A key that was never saved reads as 0, so the row starts unchecked.
    m_items = makeRowList(
        this, [](const LookupDlgRow &row) { return profileInt(LookupDlgProfile::LookupItems, row.label, 0) != 0; });
    // Rows that cannot be looked up now are greyed, each with its reason.
    QStringList reasons;
    for (int i = 0; i < m_items->count(); ++i) {
        const LookupDlgRow &row = LookupDlgRows().at(i);
        if (row.bit & m_available)
            continue;
        // The generic text is used when there is no whyNot callback or when it returns an empty
        // reason.
        QString reason = whyNot ? whyNot(row.bit) : QString();
        if (reason.isEmpty())
            reason = QStringLiteral("This kind of lookup is not available in this version.");
        QListWidgetItem *item = m_items->item(i);
        // Clearing ItemIsEnabled keeps the check state, so a saved check still shows on a greyed
        // row; accept() saves that check again but leaves the row's bit out of the mask.
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        item->setToolTip(reason);
        reasons << row.label + QStringLiteral(": ") + reason;
    }
    m_reasons = new QLabel(reasons.join(QLatin1Char('\n')), this);
    m_reasons->setObjectName(QStringLiteral("UnavailableReasons"));
    m_reasons->setWordWrap(true);
    // Shown only when at least one row was greyed.
    m_reasons->setVisible(!reasons.isEmpty());
    m_selectAll = makeSelectAllBox(this, m_items);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Lookup"), m_mode);
    auto *age = new QHBoxLayout;
    age->addWidget(new QLabel(QStringLiteral("Lookup only if the data is older than "), this));
    age->addWidget(m_interval);
    age->addWidget(new QLabel(QStringLiteral("minutes."), this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(age);
    layout->addWidget(m_items);
    layout->addWidget(m_reasons);
    layout->addWidget(m_selectAll);
    QDialogButtonBox *buttons = makeButtons(this);
    layout->addWidget(buttons);

    // OK waits for a kind to look up and an age in minutes.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // OK is enabled only when some enabled row is checked and the trimmed interval parses as an
    // int. For example, all rows unchecked, or an empty field, disables OK.
    const auto update = [this, ok] {
        bool isNumber = false;
        m_interval->text().trimmed().toInt(&isNumber);
        ok->setEnabled(anyRowChecked(m_items) && isNumber);
    };
    connect(m_items, &QListWidget::itemChanged, this, update);
    connect(m_interval, &QLineEdit::textChanged, this, update);
    // Run once here so OK starts in the state that matches the loaded checks and interval.
    update();
}

void CLookupDlg::accept()
{
    // The field takes digits only; should it still hold no number (empty, or too large for
    // an int) the saved age stays as it was, and a negative one is saved as 0, which the due
    // test treats alike.
    SettingsTree::Batch batch(profile());
    bool isNumber = false;
    const int minutes = m_interval->text().trimmed().toInt(&isNumber);
    if (isNumber)
        Setting::LookupInterval.set(std::max(0, minutes));

    m_lookupMode = m_mode->currentIndex() == AllDomains ? AllDomains : HighlightedDomains;
    Setting::LookupMode.set(m_lookupMode);

    // Reset so that accepting a second time does not keep bits from the first time. Example: Whois
    // and MX checked with MX unavailable gives a mask of LOOKUP_WHOIS only.
    m_mask = 0;
    const QList<LookupDlgRow> &rows = LookupDlgRows();
    for (int i = 0; i < rows.size(); ++i) {
        const bool on = isRowChecked(m_items, i);
        // Every row's check is written, greyed rows included, so they keep their saved state for
        // the next opening.
        writeProfileInt(LookupDlgProfile::LookupItems, rows.at(i).label, on ? 1 : 0);
        if (on && (rows.at(i).bit & m_available))
            m_mask |= rows.at(i).bit;
    }
    QDialog::accept();
}

CStopLookupDlg::CStopLookupDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Stop Lookups"));
    setObjectName(QStringLiteral("StopLookupDlg"));
    // All rows start unchecked; nothing from an earlier opening is remembered.
    m_items = makeRowList(this, [](const LookupDlgRow &) { return false; });
    m_selectAll = makeSelectAllBox(this, m_items);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Items to remove from the lookup queue."), this));
    layout->addWidget(m_items);
    layout->addWidget(m_selectAll);
    QDialogButtonBox *buttons = makeButtons(this);
    layout->addWidget(buttons);

    // OK waits for a kind to stop.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    const auto update = [this, ok] { ok->setEnabled(anyRowChecked(m_items)); };
    connect(m_items, &QListWidget::itemChanged, this, update);
    update();
}

void CStopLookupDlg::accept()
{
    // Cleared on each OK. Since no row is ever greyed here, every checked row contributes its
    // prefix.
    m_prefixes.clear();
    const QList<LookupDlgRow> &rows = LookupDlgRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (isRowChecked(m_items, i))
            m_prefixes << rows.at(i).stopPrefix;
    }
    QDialog::accept();
}

void StopCheckedLookups(CLookupEngine &engine, const QStringList &prefixes)
{
    // Walks the table rather than the given list, so prefixes that match no row are ignored and a
    // prefix listed twice is removed only once.
    for (const LookupDlgRow &row : LookupDlgRows()) {
        if (prefixes.contains(row.stopPrefix))
            engine.RemoveFromLookupQueue(row.stopPrefix);
    }
}

} // namespace quintor
