#pragma once

#include "ui/dialog_placement.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QString>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

#include "platform/tcp_client.h"

#include <memory>

namespace quintor {

// Application profile names of the popup whois tool.
//
// A history is one profile section in the form every persistent combo box of the program
// uses: "Count", the entries "1" (the most recent) to "Count", and "Selection" (the text
// last used). The placement section is kept by RestoreDialogPlacement/SaveDialogPlacement.
namespace PopWhoisProfile {
inline const QString QueryHistorySection = QStringLiteral("Pop Whois Query");
inline const QString ServerHistorySection = QStringLiteral("Pop Whois Server");
inline const QString PlacementSection = QStringLiteral("Pop WhoisDialog");
inline const QString CountKey = QStringLiteral("Count");
inline const QString SelectionKey = QStringLiteral("Selection");
inline const QString &LeftKey = PlacementKey::Left;
inline const QString &TopKey = PlacementKey::Top;
inline const QString &WidthKey = PlacementKey::Width;
inline const QString &HeightKey = PlacementKey::Height;
inline constexpr int MaxHistoryEntries = 100;
} // namespace PopWhoisProfile

// Histories of editable combo boxes: the most recent first, no two entries equal without
// regard to case, at most maxEntries.
QStringList LoadComboHistory(const QString &section, int maxEntries);
void SaveComboHistory(const QString &section, const QStringList &entries);
// Puts text first (dropping an equal entry further down) and trims the list to maxEntries.
QStringList PushComboHistory(QStringList entries, const QString &text, int maxEntries);

// The server text of the popup tool: "host" or "host port". An empty, non-numeric or
// out-of-range port gives 43. False when no host is left.
bool ParsePopWhoisServer(const QString &text, QString *host, int *port);

// A manual whois query against any server: the query, the server (with an optional port
// after a blank) and the answer as the server sent it.
class CPopWhoisDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CPopWhoisDlg(QWidget *parent = nullptr);
    ~CPopWhoisDlg() override;

    QComboBox *queryCombo() const { return m_query; }
    QComboBox *serverCombo() const { return m_server; }
    QPushButton *goButton() const { return m_go; }
    QPlainTextEdit *answerEdit() const { return m_answer; }
    // The last answer shown, with CR LF line ends.
    QString answerText() const { return m_answerText; }
    bool isQueryRunning() const { return m_watcher.isRunning(); }

public slots:
    void OnGo();

signals:
    void queryFinished(bool ok);

protected:
    void done(int result) override;

private:
    struct QueryResult
    {
        bool ok = false;
        QString answer;
    };

    void OnQueryTextChanged(const QString &text);
    void OnQueryDone();
    void RememberText(QComboBox *combo, const QString &section);

    QComboBox *m_query = nullptr;
    QComboBox *m_server = nullptr;
    QPushButton *m_go = nullptr;
    QPlainTextEdit *m_answer = nullptr;
    QString m_answerText;
    // The user typed or picked the server: it no longer follows the query.
    bool m_serverChosen = false;
    QFutureWatcher<QueryResult> m_watcher;
    // Ends the running query when the dialog goes; each query has its own.
    std::shared_ptr<CancelToken> m_cancel;
};

} // namespace quintor
