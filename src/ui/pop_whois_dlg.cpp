/*
 * Holds the popup whois tool: a dialog that sends one query to a chosen server and shows the
 * answer, plus free helpers that keep combo-box histories in the profile. OnGo records both texts
 * in their histories, checks the query and the server text, and hands a prepared request to a pool
 * thread; the promise, the watcher and the per-query cancel token connect that thread to
 * OnQueryDone, which re-enables Go and shows the answer. Until the user types or picks a server,
 * OnQueryTextChanged fills the server box from the query's domain. done and the destructor cancel
 * a running query, and the destructor also waits for it.
 */
#include "ui/pop_whois_dlg.h"

#include "platform/settings_tree.h"
#include "whois/whois_client.h"
#include "whois/whois_lookup.h"
#include "whois/whois_settings.h"

#include <QComboBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace quintor {

namespace {

// The well-known whois port, used whenever the server text gives no usable port.
constexpr int kDefaultWhoisPort = 43;

// Profile entries are numbered from 1: index 0 is key "1".
QString entryKey(int index)
{
    return QString::number(index + 1);
}

} // namespace

QStringList LoadComboHistory(const QString &section, int maxEntries)
{
    QStringList entries;
    // A negative or missing Count runs no iterations, and a Count larger than maxEntries is cut to
    // it.
    const int count = std::min(profileInt(section, PopWhoisProfile::CountKey, 0), maxEntries);
    for (int i = 0; i < count; ++i) {
        const QString text = profileString(section, entryKey(i));
        // A gap in the numbering is skipped rather than ending the list, so the result can be
        // shorter than Count.
        if (text.isEmpty())
            continue;
        // A hand-edited profile may repeat an entry; the first occurrence is the newer one.
        if (!entries.contains(text, Qt::CaseInsensitive))
            entries << text;
    }
    return entries;
}

void SaveComboHistory(const QString &section, const QStringList &entries)
{
    SettingsTree &tree = profile();
    // Held for the whole function, so every write below goes through this one batch object.
    const SettingsTree::Batch batch(tree);
    for (int i = 0; i < entries.size(); ++i)
        tree.writeString(section, entryKey(i), entries.at(i));
    // Entries past the new count are left over from a longer list; drop them.
    for (int i = static_cast<int>(entries.size()); tree.hasValue(section, entryKey(i)); ++i)
        tree.removeValue(section, entryKey(i));
    // Count and Selection are written last; an empty list gives a Count of 0 and an empty
    // Selection.
    tree.writeNumber(section, PopWhoisProfile::CountKey, static_cast<int>(entries.size()));
    tree.writeString(section, PopWhoisProfile::SelectionKey, entries.value(0));
}

// Example with maxEntries 3: ["b", "A", "c"] plus "a" drops "A", giving ["a", "b", "c"]; the new
// text keeps its own spelling.
QStringList PushComboHistory(QStringList entries, const QString &text, int maxEntries)
{
    if (text.isEmpty())
        return entries;
    entries.removeIf([&text](const QString &e) { return e.compare(text, Qt::CaseInsensitive) == 0; });
    entries.prepend(text);
    while (entries.size() > maxEntries)
        entries.removeLast();
    return entries;
}

bool ParsePopWhoisServer(const QString &text, QString *host, int *port)
{
    // Only the first blank splits: "host 4343" gives port 4343, while "host abc", "host 0" and
    // "host 70000" keep 43.
    const QString server = text.trimmed();
    const qsizetype blank = server.indexOf(QLatin1Char(' '));
    *port = kDefaultWhoisPort;
    if (blank < 0) {
        *host = server;
    } else {
        *host = server.left(blank);
        bool ok = false;
        const int p = server.mid(blank + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p <= 65535)
            *port = p;
    }
    // True means a non-empty host; the port is always set to something valid.
    return !host->isEmpty();
}

CPopWhoisDlg::CPopWhoisDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Whois Lookup"));
    setObjectName(QStringLiteral("PopWhoisDlg"));

    const auto makeCombo = [this](const QString &section) {
        auto *combo = new QComboBox(this);
        combo->setEditable(true);
        // The history is kept by Go, most recent first; the combo must not add entries itself.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Matches the history limit, so the combo never drops entries that the profile still
        // holds.
        combo->setMaxCount(PopWhoisProfile::MaxHistoryEntries);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        combo->addItems(LoadComboHistory(section, PopWhoisProfile::MaxHistoryEntries));
        // What is typed stays as typed: the history is offered in a list below the box, never
        // completed into the text (a typed "127.0.0.1 1" must not become "127.0.0.1 1043").
        combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
        combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
        return combo;
    };
    m_query = makeCombo(PopWhoisProfile::QueryHistorySection);
    m_server = makeCombo(PopWhoisProfile::ServerHistorySection);

    m_go = new QPushButton(QStringLiteral("Go"), this);
    m_go->setDefault(true);

    m_answer = new QPlainTextEdit(this);
    m_answer->setReadOnly(true);
    m_answer->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_answer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *queryLabel = new QLabel(QStringLiteral("Query:"), this);
    queryLabel->setBuddy(m_query);
    auto *serverLabel = new QLabel(QStringLiteral("Whois Server:"), this);
    serverLabel->setBuddy(m_server);

    auto *grid = new QGridLayout(this);
    grid->addWidget(queryLabel, 0, 0);
    grid->addWidget(m_query, 0, 1, 1, 2);
    grid->addWidget(serverLabel, 1, 0);
    grid->addWidget(m_server, 1, 1);
    grid->addWidget(m_go, 1, 2);
    grid->addWidget(m_answer, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    resize(560, 420);
    // The 560 by 420 size is the default, used unless the restore call changes it.
    RestoreDialogPlacement(this, PopWhoisProfile::PlacementSection);

    connect(m_go, &QPushButton::clicked, this, &CPopWhoisDlg::OnGo);
    // The server box follows the query's TLD until the user types or picks a server.
    connect(m_query, &QComboBox::editTextChanged, this, &CPopWhoisDlg::OnQueryTextChanged);
    // textEdited fires only on user edits, never on setEditText, so filling the box from the query
    // does not count as a choice. Clearing the box makes the server follow the query again.
    connect(m_server->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { m_serverChosen = !text.trimmed().isEmpty(); });
    connect(m_server, &QComboBox::activated, this, [this] { m_serverChosen = true; });
    connect(&m_watcher, &QFutureWatcher<QueryResult>::finished, this, &CPopWhoisDlg::OnQueryDone);
}

CPopWhoisDlg::~CPopWhoisDlg()
{
    // The worker holds only its own copies, but its result is delivered to this dialog:
    // it must not outlive it. Closing must not wait for a silent server's time-out.
    m_watcher.disconnect(this);
    // The token is triggered first so that the wait below ends as soon as the worker notices it.
    if (m_cancel)
        m_cancel->cancel();
    m_watcher.waitForFinished();
}

void CPopWhoisDlg::OnGo()
{
    // The texts are read before RememberText rebuilds the boxes, since clearing and refilling them
    // emits edit-text signals.
    const QString query = m_query->currentText();
    const QString serverText = m_server->currentText();
    RememberText(m_query, PopWhoisProfile::QueryHistorySection);
    RememberText(m_server, PopWhoisProfile::ServerHistorySection);

    QString host;
    int port = kDefaultWhoisPort;
    // The histories are updated even when the lookup does not start. A second Go while a query
    // runs is ignored.
    if (query.trimmed().isEmpty() || !ParsePopWhoisServer(serverText, &host, &port) || m_watcher.isRunning())
        return;

    m_go->setEnabled(false);
    // Shared with the pool task, which keeps the promise alive until it has finished, even after
    // m_cancel is replaced.
    auto promise = std::make_shared<QPromise<QueryResult>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    // A new token for each query. The lambda takes its own copy, so done and the destructor reach
    // only the latest one.
    m_cancel = std::make_shared<CancelToken>();
    // Settings are read here; the pool thread only talks to the server.
    const WhoisRequest request = PrepareWhoisRequest(query, host, QString(), port);
    const int deadlineMs = WhoisQueryDeadlineSecs() * 1000;
    QThreadPool::globalInstance()->start([promise, request, deadlineMs, cancel = m_cancel] {
        QueryResult result;
        result.ok = RunWhoisRequest(request, result.answer, kWhoisLookupTimeoutMs, nullptr, cancel.get(), deadlineMs);
        promise->addResult(result);
        promise->finish();
    });
}

void CPopWhoisDlg::OnQueryTextChanged(const QString &text)
{
    if (m_serverChosen)
        return;
    // The server a lookup of this name would ask; nothing while the name has no known TLD.
    QString name;
    QString tld;
    const QString domain = text.trimmed();
    // Only the yes/no of the split matters here; name and tld are not used.
    if (!SplitDomainName(domain, name, tld))
        return;
    const QString server = GetWhoisServerForDomain(domain);
    if (!server.isEmpty())
        m_server->setEditText(server);
}

void CPopWhoisDlg::OnQueryDone()
{
    m_go->setEnabled(true);
    const QFuture<QueryResult> future = m_watcher.future();
    // A future with no result counts as failed. On failure the previous answer stays shown and
    // m_answerText keeps its value.
    const bool ok = future.resultCount() > 0 && future.result().ok;
    if (ok) {
        QString text = future.result().answer;
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        m_answerText = text;
        m_answer->setPlainText(text);
    }
    emit queryFinished(ok);
}

void CPopWhoisDlg::RememberText(QComboBox *combo, const QString &section)
{
    const QString text = combo->currentText();
    if (text.isEmpty())
        return;
    // The list is rebuilt from the profile, not from the combo's items, so both boxes stay in step
    // with what is stored.
    const QStringList entries = PushComboHistory(LoadComboHistory(section, PopWhoisProfile::MaxHistoryEntries), text,
                                                 PopWhoisProfile::MaxHistoryEntries);
    SaveComboHistory(section, entries);
    // clear() also empties the edit text, which is why the typed text is put back last, in its
    // exact spelling.
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(0);
    combo->setEditText(text);
}

void CPopWhoisDlg::done(int result)
{
    // Cancels the current query without waiting; the destructor does the wait.
    if (m_cancel)
        m_cancel->cancel();
    SaveDialogPlacement(this, PopWhoisProfile::PlacementSection);
    QDialog::done(result);
}

} // namespace quintor
