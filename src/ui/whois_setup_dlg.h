#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

#include "whois/whois_values.h"

namespace quintor {

// Profile section of the editor's size and position.
inline const QString kWhoisSetupPlacement = QStringLiteral("Whois Setup Dialog");

// Captions of the grid items that are not values of a server record.
inline const QString kTldGridItem = QStringLiteral("TLD");
inline const QString kWhoisServerGridItem = QStringLiteral("Whois Server");
// The TLD's lookup protocol (auto, rdap, whois): a value of the TLD, not of its server.
inline const QString kProtocolGridItem = QStringLiteral("Protocol");

// The whois configuration editor: a property grid over the settings record of one whois
// server, reached through a TLD of the list (all TLDs or one) or named directly. Every change
// is written to the settings store at once.
class CWhoisSetupDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { AllTlds = 0, OneTld = 1, OneServer = 2 };
    // How a grid item is edited.
    enum ItemKind { TextItem, NumberItem, ChoiceItem, MultiLineItem };

    // tldOrServer: the TLD in OneTld mode, the server host in OneServer mode.
    explicit CWhoisSetupDlg(Mode mode, const QString &tldOrServer = QString(), QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The TLD whose server is shown (empty in OneServer mode).
    QString currentTld() const;
    // The server whose record the grid edits; empty when the TLD has no server yet.
    QString currentServer() const;

    // Loads the values of the current TLD's server, or of the given server.
    void FillGrid();
    // Writes one value as if it had been edited in the grid, then refills. False when the
    // item does not exist, is read-only, or the value is not one it can take.
    bool SetGridValue(const QString &caption, const QString &value);
    // The text an item shows: its stored text, or the built-in default in force where the
    // server has none of its own (empty for an unknown caption).
    QString gridValue(const QString &caption) const;
    // True while an item shows a built-in default rather than a value of the server's own.
    bool showsDefault(const QString &caption) const;
    QTreeWidgetItem *gridItem(const QString &caption) const { return m_items.value(caption); }

    void OnAddTld();
    void OnDeleteTld();
    // The find box: selects the first listed TLD the text asks for (the TLD itself first, then
    // TldMatchesFilter's order); a TLD of the TLD table that is not listed is offered for adding
    // with the table's whois host.
    void OnFindTld(const QString &text);
    // Adds the TLD offered by the find box.
    void OnAddFoundTld();

    QListWidget *tldList() const { return m_list; }
    QLineEdit *findEdit() const { return m_findEdit; }
    QPushButton *addFoundButton() const { return m_addFoundButton; }
    QLineEdit *addEdit() const { return m_addEdit; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QTreeWidget *grid() const { return m_grid; }
    QLabel *descriptionLabel() const { return m_description; }

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Selects a listed TLD (letter case aside), or lists it anew with server.
    void AddTld(const QString &tld, const QString &server);
    void BuildGrid();
    QTreeWidgetItem *AddCategory(const QString &caption);
    void AddItem(QTreeWidgetItem *category, const QString &caption, ItemKind kind, const QString &description,
                 bool readOnly = false);
    void SetShownValue(const QString &caption, const QString &value, const QString &builtIn = QString());
    void OnGridValueChanged(QTreeWidgetItem *item, int column);
    void OnTldSelected();
    void ShowDescription(QTreeWidgetItem *item);
    void LoadList(int selectRow);

    Mode m_mode;
    QString m_tld;    // OneTld mode
    QString m_server; // OneServer mode
    QListWidget *m_list = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QPushButton *m_addFoundButton = nullptr;
    QString m_foundTld;    // the table's TLD the find box offers
    QString m_foundServer; // and its whois host
    QLineEdit *m_addEdit = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTreeWidget *m_grid = nullptr;
    QLabel *m_description = nullptr;
    QHash<QString, QTreeWidgetItem *> m_items;
};

// What a whois setup command opens: a mode and its TLD or server, or nothing.
struct WhoisSetupRequest
{
    bool open = false;
    CWhoisSetupDlg::Mode mode = CWhoisSetupDlg::AllTlds;
    QString target;
};

// The basic setup of a domain: its TLD in OneTld mode; nothing when no listed TLD fits.
WhoisSetupRequest WhoisSetupRequestForDomain(const QString &domain);
// The setup of the server that answered a domain's last lookup (rowWhoisServer). Tells the
// user why when there is nothing to open: no lookup yet, or the registry's own server.
WhoisSetupRequest WhoisServerSetupRequest(const QString &domain, const QString &rowWhoisServer);

// The commands: each shows the editor modally; false when nothing was opened.
void OpenWhoisConfigEditor(QWidget *parent);
bool OpenWhoisSetupForDomain(QWidget *parent, const QString &domain);
bool OpenWhoisServerSetup(QWidget *parent, const QString &domain, const QString &rowWhoisServer);

} // namespace quintor
