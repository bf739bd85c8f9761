#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quintor {

class CHttpGetArray;
struct HttpResult;

// Profile section of the dialog's size and position.
inline const QString kAlertsSetupPlacement = QStringLiteral("Alert Setup Dialog");

// The alert settings: how alerts are delivered, which ones are raised, the mail server, the
// web script and the automatic monitor, as a property grid. Every change is written to the
// profile at once; the SMTP password goes to the desktop keyring, never to the profile
// unless the user asks for that.
class CAlertsSetupDlg : public QDialog
{
    Q_OBJECT

public:
    // How a grid item is edited.
    enum ItemKind { SwitchItem, NumberItem, TextItem, MultiLineItem, PasswordItem, ChoiceItem };

    explicit CAlertsSetupDlg(QWidget *parent = nullptr);
    ~CAlertsSetupDlg() override;

    // Writes one value as if it had been edited in the grid ("1"/"0" for a switch). False when
    // the item does not exist, is disabled, or the value is not one it can take.
    bool SetGridValue(const QString &caption, const QString &value);
    // The text an item shows; "1"/"0" for a switch, asterisks for the password.
    QString gridValue(const QString &caption) const;
    QTreeWidgetItem *gridItem(const QString &caption) const { return m_items.value(caption); }

    // The two test buttons: the test mail with the current settings (its outcome as a
    // message, within five seconds) and the test post to the web script (its outcome in the
    // status line).
    void OnTestEmail();
    void OnTestWebScript();

    QTreeWidget *grid() const { return m_grid; }
    QLabel *descriptionLabel() const { return m_description; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *testEmailButton() const { return m_testEmail; }
    QPushButton *testScriptButton() const { return m_testScript; }
    QPushButton *closeButton() const { return m_close; }

    void done(int result) override;

signals:
    // The test mail's outcome was shown (sent, failed, or not yet after five seconds).
    void testMailAnswered(const QString &text);
    // The test post ended; the status line says how.
    void testPostFinished(bool success);

private:
    void BuildGrid();
    QTreeWidgetItem *AddCategory(const QString &caption);
    QTreeWidgetItem *AddItem(QTreeWidgetItem *parent, const QString &caption, ItemKind kind,
                             const QString &description = QString(), int lowest = 0, int highest = 0);
    void FillGrid();
    void ApplyDependencies();
    void OnItemChanged(QTreeWidgetItem *item, int column);
    bool StoreValue(const QString &caption, const QString &value);
    bool StorePassword(const QString &value);
    void ShowDescription(QTreeWidgetItem *item);
    void OnScriptResult(const HttpResult &result);

    QTreeWidget *m_grid = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_testEmail = nullptr;
    QPushButton *m_testScript = nullptr;
    QPushButton *m_close = nullptr;
    QHash<QString, QTreeWidgetItem *> m_items;
    std::unique_ptr<CHttpGetArray> m_http;
    bool m_filling = false;
    bool m_askingWhereToKeep = false; // the question where to keep the password is open
    QString m_newestPassword;         // the last password typed
};

// The "Setup Alerts" command: the dialog, modal. The caller reloads the monitor's settings and
// redraws the Domain Manager list afterwards.
void OpenAlertsSetup(QWidget *parent);

// The "Setup Autoscan" command: asks for the automatic whois interval; true when it was
// changed (0 switches automatic whois off and keeps the interval).
bool OpenSetupAutoscan(QWidget *parent);

} // namespace quintor
