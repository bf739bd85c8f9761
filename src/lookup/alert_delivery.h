#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "lookup/alerts.h"
#include "lookup/smtp.h"
#include "net/http_engine.h"

namespace quintor {

namespace DeliveryText {
inline const QString PopupText = QStringLiteral("There are new domain name alerts");
inline const QString PopupTitle = QStringLiteral("Domain Name Alerts");
inline constexpr int PopupMinutes = 5;
// What "Test Web Script" posts, as an alert batch would go.
inline const QString TestScriptText =
    QStringLiteral("Domain Alert Text\r\nJust Testing!\r\nSome Unicode Text: \u00A5,\u0905,\u61A8,\u00FC\r\nUnicode "
                   "symbols will not display properly in text-only email.");
QString MailNotSent(const QString &reason);
QString ScriptNotPosted(const QString &reason);
} // namespace DeliveryText

// How alerts leave the program, as the profile says.
struct AlertDeliverySettings
{
    bool byEmail = false, webScript = false, trayPopup = false, postUtf8 = false;
    QString scriptUrl, scriptVariable;

    static AlertDeliverySettings Read();
};

// A batch text as it is mailed and posted: without double quotes, trimmed.
QString CleanAlertText(const QString &batch);

// The web script's form body "variable=text". Every character but letters, digits and "-._~"
// is percent-encoded, so that an "&", "=", "+" or "%" in an alert stays part of its text. With
// utf8, other characters go as their UTF-8 bytes; without, as their byte in the program's code
// page (those it cannot hold become "?").
QString WebScriptBody(const QString &variable, const QString &text, bool utf8);

// Delivers the project's alerts when the lookup queue runs empty: one tray notice (at most one
// in PopupMinutes whole minutes), one e-mail through the message list it owns, one POST to the
// web script. Mail that fails stays in the list and is sent again at a later delivery; a post
// that fails keeps its text, which goes out again before the next batch. The marks of a batch
// (AlertMark) are written once every way it went out has taken it, or at once when no way out
// is switched on (the alerts are then only shown); a batch that never got out leaves its marks
// unwritten, so that a later run raises its alerts again. Lives on the thread of the engine
// that owns it.
class CAlertDelivery : public QObject
{
    Q_OBJECT

public:
    static constexpr int kScriptRetryAfterSecs = CEmailArray::kRetryAfterSecs;

    explicit CAlertDelivery(QObject *parent = nullptr);
    ~CAlertDelivery() override;

    // The undelivered alerts go out in one batch; the text collected (empty when there was none).
    QString DeliverAlerts(CEventAlertArray &alerts);
    // Mail waiting to go (ticks on which the queue is not empty).
    void SendPendingEmails();
    // False, showing nothing, while fewer than minutes whole minutes have passed since the last one.
    bool ShowAlertPopup(const QString &text, const QString &title, int minutes);
    bool PostWebScript(const QString &url, const QString &body);

    const CEmailArray &emails() const { return m_emails; }
    // Reports every mail that failed since the last look (deliveryProblem), once each.
    void CheckMailOutcomes();
    // Waits for the mail workers and the web-script POST to end, then reports their outcome.
    void WaitForDelivery();
    bool isBusy() const { return m_emails.isSending() || m_http.GetSize() > 0; }
    // Text posted without success so far; it goes first with the next post.
    QString unpostedText() const { return m_unposted; }
    // The last problem reported; empty again once every failed mail and post has gone out.
    QString statusText() const { return m_status; }
    void Shutdown();

signals:
    // The alerts of one batch, in the order raised.
    void alertsDelivered(const QStringList &texts);
    void deliveryProblem(const QString &text);
    void scriptPosted();

private:
    void retryFailed();
    void postScriptText(const QString &text, int batch);
    void onScriptResult(const HttpResult &result);
    void report(const QString &text);
    // One way out took a batch; its marks are written when none is left.
    void confirm(int batch);
    void confirm(const QList<int> &batches);

    struct PendingMarks
    {
        QList<AlertMark> marks;
        int ways = 0; // ways out that have not taken the batch yet
    };

    CEmailArray m_emails;
    QHash<int, PendingMarks> m_pendingMarks; // by batch
    int m_nextBatch = 1;
    QList<int> m_postingBatches;  // in the running post
    QList<int> m_unpostedBatches; // in the text of failed posts
    CHttpGetArray m_http;
    QDateTime m_lastPopup;
    QString m_unposted; // text of posts that failed
    QString m_posting;  // text of the running post
    QDateTime m_scriptFailedAt;
    QHash<const CEmail *, QDateTime> m_reportedMail; // failures already told, by when they failed
    QString m_status;
};

} // namespace quintor
