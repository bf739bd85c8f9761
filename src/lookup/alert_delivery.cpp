/*
 * Sends each batch of undelivered alerts as a tray notice, a queued e-mail and a web-script POST,
 * and writes the batch's marks only after every chosen way has taken it. DeliverAlerts numbers the
 * batch and stores its marks in m_pendingMarks with a count of ways. Each success calls confirm,
 * which counts one way off and writes the marks at zero. Posts run one at a time: text raised
 * meanwhile, and text of a failed post, is joined into m_unposted with its batch numbers and goes
 * first in the next post. CheckMailOutcomes confirms the batches of sent mail and reports each new
 * mail failure once.
 */
#include "lookup/alert_delivery.h"

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <utility>

namespace quintor {

namespace {

const QString kScriptDomain = QStringLiteral("ALERT");
const QString kScriptKey = QStringLiteral("WEBSCRIPT");
const QString kBatchSeparator = QStringLiteral("\r\n\r\n");

// Example: the byte 0xE9 becomes "%E9" (b >> 4 is 14, giving 'E'; b & 0x0F is 9), and a space
// becomes "%20".
void appendPercentEncoded(QString &out, QByteArrayView bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += QLatin1Char(ch);
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
}

// An empty side adds no separator, so joining onto an empty m_unposted gives the new text
// unchanged.
QString joinBatches(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + kBatchSeparator + second;
}

} // namespace

QString DeliveryText::MailNotSent(const QString &reason)
{
    return QStringLiteral("Alert e-mail not sent (%1); it is sent again with the next delivery").arg(reason);
}

QString DeliveryText::ScriptNotPosted(const QString &reason)
{
    return QStringLiteral("Alerts not posted to the web script (%1); they are posted again with the next delivery")
        .arg(reason);
}

AlertDeliverySettings AlertDeliverySettings::Read()
{
    AlertDeliverySettings s;
    s.byEmail = Setting::AlertsByEmail.isOn();
    s.webScript = Setting::AlertsByWebScript.isOn();
    s.trayPopup = Setting::AlertTrayPopup.isOn();
    s.postUtf8 = Setting::PostAsUtf8.isOn();
    // Trimmed so that a value of only blanks counts as empty when DeliverAlerts and retryFailed
    // test it.
    s.scriptUrl = Setting::ScriptUrl.get().trimmed();
    s.scriptVariable = Setting::ScriptPostVariable.get().trimmed();
    return s;
}

QString CleanAlertText(const QString &batch)
{
    // Removes the quotes DeliverAlerts put around each alert, along with any quotes inside the
    // alert texts; trimming drops the final line break.
    return QString(batch).remove(QLatin1Char('"')).trimmed();
}

QString WebScriptBody(const QString &variable, const QString &text, bool utf8)
{
    QString body;
    // Three output characters for each input unit plus the "="; a UTF-8 character can take three
    // bytes (nine characters), and the string then grows past this size.
    body.reserve((variable.size() + text.size()) * 3 + 1);
    appendPercentEncoded(body, utf8 ? variable.toUtf8() : toAnsi(variable));
    body += QLatin1Char('=');
    appendPercentEncoded(body, utf8 ? text.toUtf8() : toAnsi(text));
    return body;
}

CAlertDelivery::CAlertDelivery(QObject *parent)
    : QObject(parent), m_http(this, [this](const HttpResult &r) { onScriptResult(r); })
{
}

CAlertDelivery::~CAlertDelivery()
{
    // Runs before the members are destroyed, so the mail workers are waited for while m_emails
    // still exists.
    Shutdown();
}

void CAlertDelivery::Shutdown()
{
    m_http.CancelAll();
    m_emails.waitForWorkers();
}

QString CAlertDelivery::DeliverAlerts(CEventAlertArray &alerts)
{
    const AlertDeliverySettings settings = AlertDeliverySettings::Read();
    const int pending = alerts.CountUndeliveredAlerts();
    // The notice goes only when something is pending, and ShowAlertPopup limits how often it can
    // appear.
    if (settings.trayPopup && pending > 0)
        ShowAlertPopup(DeliveryText::PopupText, DeliveryText::PopupTitle, DeliveryText::PopupMinutes);
    if (pending == 0) {
        // With nothing new, the call resends waiting mail and, after the retry delay, failed post
        // text.
        retryFailed();
        return QString();
    }
    QList<AlertMark> marks;
    // Each undelivered alert is flagged delivered now; its marks wait in m_pendingMarks until the
    // ways out confirm them.
    const QStringList texts = alerts.TakeUndelivered(marks);
    QString batch;
    // Example: alerts "a\r\n" and "b\r\n" give "\"a\r\n\"\r\n\"b\r\n\"\r\n", which CleanAlertText
    // turns into "a\r\n\r\nb".
    for (const QString &t : texts)
        batch += QLatin1Char('"') + t + QStringLiteral("\"\r\n");
    emit alertsDelivered(texts);
    const QString text = CleanAlertText(batch);
    // Batch numbers start at 1; retryFailed passes 0 to mean no new batch, and 0 is never
    // recorded.
    const int id = m_nextBatch++;
    PendingMarks &batchMarks = m_pendingMarks[id];
    batchMarks.marks = marks;
    bool mailed = false;
    if (settings.byEmail && !text.isEmpty()) {
        const AlertMailSettings mail = AlertMailSettings::Read();
        if (!mail.toEmail.isEmpty() && !mail.server.isEmpty()) {
            // A batch joining an earlier one that is still waiting (or failed) keeps its own paragraph.
            m_emails.QueueAlertEmail(mail.subject, mail.fromName, mail.sender(), mail.toName, mail.toEmail, QString(),
                                     text, mail.server, mail.header, mail.footer, mail.login, mail.password, mail.port,
                                     mail.security, mail.caFile, kBatchSeparator)
                    .batches
                << id;
            ++batchMarks.ways;
            mailed = true;
        }
    }
    // Every way is counted before any is started, so a confirmation from one cannot write the
    // marks while another still has to take the batch.
    const bool posted =
        settings.webScript && !settings.scriptUrl.isEmpty() && !settings.scriptVariable.isEmpty() && !text.isEmpty();
    if (posted)
        ++batchMarks.ways;
    // No way out: the alerts were shown (the notice, the list, the change log), and that is all.
    if (batchMarks.ways == 0) {
        // Raised to 1 so that confirm's decrement reaches zero and writes the marks now.
        ++batchMarks.ways;
        confirm(id);
    }
    if (mailed)
        m_emails.SendPendingEmails(true);
    if (posted)
        postScriptText(text, id);
    // The quoted batch is returned, not the cleaned text that was mailed and posted.
    return batch;
}

void CAlertDelivery::SendPendingEmails()
{
    m_emails.SendPendingEmails();
    // Reports mail that failed or went out during this send.
    CheckMailOutcomes();
}

void CAlertDelivery::retryFailed()
{
    // Mail is resent first. The post is retried only when no post is running and the delay has
    // passed. Example: after a failure at time t with a delay d, a call before t + d returns, and
    // a call at t + d or later posts.
    m_emails.SendPendingEmails(true);
    if (m_unposted.isEmpty() || !m_posting.isEmpty())
        return;
    if (m_scriptFailedAt.isValid() && m_scriptFailedAt.addSecs(kScriptRetryAfterSecs) > Clock::now())
        return;
    const AlertDeliverySettings settings = AlertDeliverySettings::Read();
    if (settings.webScript && !settings.scriptUrl.isEmpty() && !settings.scriptVariable.isEmpty())
        postScriptText(QString(), 0);
}

void CAlertDelivery::postScriptText(const QString &text, int batch)
{
    // One post at a time: a batch raised meanwhile waits and goes with the next one.
    if (!m_posting.isEmpty()) {
        // Text raised during a running post is kept in order behind the earlier failed text.
        m_unposted = joinBatches(m_unposted, text);
        if (batch)
            m_unpostedBatches << batch;
        return;
    }
    const AlertDeliverySettings settings = AlertDeliverySettings::Read();
    const QString all = joinBatches(m_unposted, text);
    // The stored text moves into m_posting, so that onScriptResult can put it back in front of
    // anything queued meanwhile if the post fails.
    m_unposted.clear();
    m_posting = all;
    m_postingBatches = std::exchange(m_unpostedBatches, {});
    if (batch)
        m_postingBatches << batch;
    // A post that cannot start goes down the failure path at once: its text returns to m_unposted
    // and the problem is reported.
    if (!PostWebScript(settings.scriptUrl, WebScriptBody(settings.scriptVariable, all, settings.postUtf8))) {
        HttpResult refused;
        refused.text = QStringLiteral("the request could not be started");
        onScriptResult(refused);
    }
}

bool CAlertDelivery::ShowAlertPopup(const QString &text, const QString &title, int minutes)
{
    // Example with minutes 5: a last popup 299 seconds ago gives 299 / 60 = 4, which is below 5,
    // so nothing is shown; at 300 seconds the popup shows.
    const QDateTime now = Clock::now();
    if (m_lastPopup.isValid()) {
        const qint64 secs = m_lastPopup.secsTo(now);
        // A clock set back counts as time passed, or the popup would stay silent until it catches up.
        if (secs >= 0 && secs / 60 < minutes)
            return false;
    }
    m_lastPopup = now;
    showNotification(title, text);
    return true;
}

bool CAlertDelivery::PostWebScript(const QString &url, const QString &body)
{
    std::unique_ptr<CHttpGet> job =
        PrepareHttpGet(url, kScriptDomain, kScriptKey, kHttpNoByteLimit, QStringLiteral("*"), false);
    // False means the request could not be prepared; postScriptText treats that as a failed post.
    if (!job)
        return false;
    job->postData = body;
    job->progressEnabled = false;
    return m_http.StartJob(std::move(job));
}

void CAlertDelivery::onScriptResult(const HttpResult &result)
{
    // The running fields are emptied whatever the outcome, so the next postScriptText call starts
    // a post rather than queuing behind this one.
    const QString text = std::exchange(m_posting, QString());
    const QList<int> batches = std::exchange(m_postingBatches, {});
    if (result.success) {
        confirm(batches);
        emit scriptPosted();
        CheckMailOutcomes();
        return;
    }
    // The failed text goes before text queued meanwhile, so alerts keep the order raised; the
    // batch numbers are kept in the same order.
    m_unposted = joinBatches(text, m_unposted);
    m_unpostedBatches = batches + m_unpostedBatches;
    m_scriptFailedAt = Clock::now();
    // The reason is the result text, or the headers when the text is empty.
    report(DeliveryText::ScriptNotPosted(result.text.isEmpty() ? result.headers : result.text));
}

void CAlertDelivery::CheckMailOutcomes()
{
    // Sent batches are confirmed first. A failure is reported when its mail is new or failed again
    // at another time. The map is rebuilt on each pass, so mails that left the list drop out.
    confirm(m_emails.TakeSentBatches());
    QHash<const CEmail *, QDateTime> seen;
    for (int i = 0; i < m_emails.size(); ++i) {
        const CEmail &e = m_emails.at(i);
        // Mail still sending, or not failed, is neither reported nor remembered.
        if (e.isSending() || !e.hasFailed())
            continue;
        const QDateTime failedAt = e.failedAt();
        seen.insert(&e, failedAt);
        if (m_reportedMail.value(&e) != failedAt)
            report(DeliveryText::MailNotSent(e.lastResult().error));
    }
    m_reportedMail = seen;
    // Everything that failed has gone out since: nothing left to warn of.
    if (seen.isEmpty() && m_unposted.isEmpty() && m_posting.isEmpty())
        m_status.clear();
}

void CAlertDelivery::WaitForDelivery()
{
    // Mail goes first. Event processing then continues until no HTTP job remains, and
    // onScriptResult runs from those events.
    m_emails.waitForWorkers();
    CheckMailOutcomes();
    // The post's result arrives as an event: waiting for events cannot miss it.
    while (m_http.GetSize() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void CAlertDelivery::confirm(int batch)
{
    const auto it = m_pendingMarks.find(batch);
    // Unknown batches (already written, or 0) are ignored. Otherwise one way is counted off, and
    // the marks are written only when the count reaches zero.
    if (it == m_pendingMarks.end() || --it->ways > 0)
        return;
    // Copied out before erase, because erase invalidates it.
    const QList<AlertMark> marks = it->marks;
    m_pendingMarks.erase(it);
    // A failed write is only reported; the entry is already gone, so these marks are not tried
    // again.
    if (!WriteAlertMarks(marks))
        report(QStringLiteral("Alerts went out, but the record of them could not be written"));
}

void CAlertDelivery::confirm(const QList<int> &batches)
{
    for (const int b : batches)
        confirm(b);
}

void CAlertDelivery::report(const QString &text)
{
    // Kept for statusText until CheckMailOutcomes finds nothing outstanding.
    m_status = text;
    emit deliveryProblem(text);
}

} // namespace quintor
