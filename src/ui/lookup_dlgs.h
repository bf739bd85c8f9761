#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace quintor {

class CLookupEngine;

// The section of the Lookup dialog's row checks (its mode and the re-lookup age are
// Setting::LookupMode and Setting::LookupInterval).
namespace LookupDlgProfile {
inline const QString LookupItems = QStringLiteral("Lookup Items"); // key: the row label
} // namespace LookupDlgProfile

namespace LookupDlgText {
inline const QString NothingToLookup = QStringLiteral("Nothing to lookup!");
} // namespace LookupDlgText

// One row of the Lookup and Stop dialogs: its label, its bit in the lookup kind mask and
// the prefix of the queue items it stops.
struct LookupDlgRow
{
    QString label;
    quint32 bit;
    QString stopPrefix;
};

// The rows in the order both dialogs show them.
const QList<LookupDlgRow> &LookupDlgRows();

// "Domain Lookups": which rows, which kinds, and how old the data must be. It only
// collects; the caller queues the lookups with mask() and lookupMode().
class CLookupDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { HighlightedDomains = 0, AllDomains = 1 };

    // available: the kinds that can be looked up now; the other rows are shown greyed out
    // with the reason whyNot gives for their bit, and queue nothing.
    explicit CLookupDlg(QWidget *parent = nullptr, quint32 available = ~0u,
                        const std::function<QString(quint32)> &whyNot = {});

    QComboBox *modeCombo() const { return m_mode; }
    QLineEdit *intervalEdit() const { return m_interval; }
    QListWidget *itemList() const { return m_items; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    // The greyed rows with their reasons, one a line; hidden when every row is available.
    QLabel *reasonsLabel() const { return m_reasons; }

    // Valid after OK: the checked rows' bits (0 when none), and 1 for all domains.
    quint32 mask() const { return m_mask; }
    int lookupMode() const { return m_lookupMode; }

    // Saves the mode, the interval and every row's check, and computes the mask.
    void accept() override;

private:
    QComboBox *m_mode = nullptr;
    QLineEdit *m_interval = nullptr;
    QListWidget *m_items = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QLabel *m_reasons = nullptr;
    quint32 m_mask = 0;
    quint32 m_available = ~0u;
    int m_lookupMode = HighlightedDomains;
};

// "Stop Lookups": the kinds whose queued items are to go.
class CStopLookupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CStopLookupDlg(QWidget *parent = nullptr);

    QListWidget *itemList() const { return m_items; }
    QCheckBox *selectAllBox() const { return m_selectAll; }

    // Valid after OK: the removal prefixes of the checked rows, in row order.
    QStringList checkedPrefixes() const { return m_prefixes; }

    void accept() override;

private:
    QListWidget *m_items = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QStringList m_prefixes;
};

// Removes the queued items of each prefix. Only the dialog's prefixes are honoured, so
// availability checks ("avail") and the rest of the queue are left to the stop-all commands.
void StopCheckedLookups(CLookupEngine &engine, const QStringList &prefixes);

} // namespace quintor
