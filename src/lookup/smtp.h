#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quintor {

// How the connection to the mail server is protected. With STARTTLS, a server that does not
// offer it or refuses it gets neither the login nor the message: the password and the alerts
// travel in the clear only when the user chose Plain.
enum class SmtpSecurity {
    Plain,            // never TLS; a login goes unencrypted
    StartTls,         // STARTTLS or no mail
    StartTlsRequired, // the same; the name older settings hold
    ImplicitTls,      // TLS from the first byte (port 465)
};

const QStringList &SmtpSecurityChoices(); // "plain", "starttls", "starttls-required", "tls"
QString SmtpSecurityName(SmtpSecurity security);
bool ParseSmtpSecurity(const QString &text, SmtpSecurity &security);

// One message ready to go out.
struct SmtpRequest
{
    QString server; // host name or dotted address
    int port = 25;
    QString fromAddress;
    QString fromName;
    QStringList recipients; // addresses only
    QString toName;
    QString subject;
    QString body;     // plain text; any line ends
    QString login;    // empty: no authentication
    QString password; // used for AUTH LOGIN only, never logged
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString caFile; // certificates to trust besides the system's; empty: the system store only
    int connectTimeoutMs = 30000;
    int timeoutMs = 120000; // the whole dialogue
};

struct SmtpResult
{
    bool sent = false;
    QString error;     // why not, for the user; never holds the password
    QString lastReply; // the server's last reply line before QUIT (its refusal, after a failure)
};

// The recipients of a "to" field and an extra one: addresses separated by ";" or ",", blanks
// trimmed, empty pieces dropped.
QStringList SplitRecipients(const QString &to, const QString &extra = QString());

// False with the reason for an address that cannot go into an envelope (blanks, line breaks,
// angle brackets, no "@").
bool IsUsableMailAddress(const QString &address, QString *why = nullptr);

// RFC 5322 date of a local time: "Mon, 14 Dec 2026 01:02:03 +0100".
QString MailDateText(const QDateTime &localTime);

// The whole message as it goes to the server (CR LF line ends, before dot-stuffing): Date,
// From, To, Subject, Message-ID, MIME-Version, a UTF-8 text part. Header texts lose their
// line breaks, so that nothing typed into a name or subject can add a header.
QByteArray BuildMailMessage(const SmtpRequest &request, const QDateTime &now, const QString &messageId);

// One SMTP dialogue on the calling thread (libcurl): EHLO, STARTTLS as the request says, AUTH
// LOGIN with a login, MAIL FROM, one RCPT TO per recipient, DATA (lines that begin with "."
// are escaped on the way), QUIT.
SmtpResult SmtpSend(const SmtpRequest &request);

namespace MailText {
inline const QString FillServerAndPort = QStringLiteral("Please fill in the SMTP server and port.");
inline const QString TestSent = QStringLiteral("Email sent. Please check your inbox");
inline const QString TestNotYet = QStringLiteral(
    "I have not been able to complete the mailing after 5 seconds.\n\nThis doesn't mean that the test email "
    "failed. Please wait a few\nminutes and check to see if the email has been received.\n\nIf you are unable to "
    "receive any test mail, check your settings\nfor possible spelling errors or visit the website or help "
    "pages\nfor more information.\n\nIf SMTP email is not working for you, use the web-script method\nto send "
    "emails. It is more flexible and will always work.");
} // namespace MailText

// The alert mail settings of the profile ("Alert Settings"), the password from the keyring.
struct AlertMailSettings
{
    QString fromName, fromEmail, toName, toEmail, subject, server, header, footer, login, password, caFile;
    int port = 25; // 0 when "SMTP Port" is no number
    SmtpSecurity security = SmtpSecurity::StartTls;

    static AlertMailSettings Read();
    // The sender: "From Email", or "To Email" when that is empty.
    QString sender() const { return fromEmail.isEmpty() ? toEmail : fromEmail; }
};

// The test message of the Alerts Setup dialog and `mail-test`; false with the user's text
// (MailText::FillServerAndPort) when server or port are missing.
bool TestMailRequest(const AlertMailSettings &settings, SmtpRequest &request, QString &problem);

// One message of the project's e-mail list. Texts of later alert batches with the same
// settings are appended while no worker has taken it.
class CEmail
{
public:
    QString fromAddress, toAddress, extraRecipient, subject, server, text, header, footer, fromName, toName, login,
        password;
    int port = 25;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString caFile;
    QList<int> batches; // the owner's tags of the texts joined in it, handed back once it is sent

    CEmail() = default;
    CEmail(const CEmail &) = delete;
    CEmail &operator=(const CEmail &) = delete;
    ~CEmail();

    bool isSent() const { return m_sent.load(); }
    bool hasFailed() const { return m_failed.load(); }
    // A worker is sending it: nothing may change it now.
    bool isSending() const { return m_running.load(); }
    SmtpResult lastResult() const;
    QDateTime failedAt() const; // the program clock's time of the last failure

    // The request the worker sends: recipients split, header, text and footer joined.
    SmtpRequest request() const;
    // Starts the worker; false when one is already running.
    bool start();
    // Waits for a running worker to end.
    void join();

private:
    void run(SmtpRequest request);

    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_failed{false};
    mutable std::mutex m_mutex; // guards the two below, written by the worker at its end
    SmtpResult m_result;
    QDateTime m_failedAt;
};

// The open project's messages, in creation order; not saved. Used on the owner's thread.
class CEmailArray
{
public:
    // A message whose dialogue failed waits this long before the next delivery sends it again.
    static constexpr int kRetryAfterSecs = 300;

    CEmailArray() = default;
    CEmailArray(const CEmailArray &) = delete;
    CEmailArray &operator=(const CEmailArray &) = delete;
    ~CEmailArray();

    // Appends text to the first waiting message with the same settings (after separator), or
    // adds a message; the message the text went into.
    CEmail &QueueAlertEmail(const QString &subject, const QString &fromName, const QString &fromAddress,
                            const QString &toName, const QString &toAddress, const QString &extraRecipient,
                            const QString &text, const QString &server, const QString &header, const QString &footer,
                            const QString &login, const QString &password, int port,
                            SmtpSecurity security = SmtpSecurity::StartTls, const QString &caFile = QString(),
                            const QString &separator = QString());
    // Starts a worker for every waiting message. With retryFailed, a failed message whose
    // retry delay has passed is sent again (with whatever was appended to it since).
    void SendPendingEmails(bool retryFailed = false);

    int size() const { return static_cast<int>(m_emails.size()); }
    const CEmail &at(int i) const { return *m_emails.at(static_cast<std::size_t>(i)); }
    bool isSending() const;
    // Waits for every running worker.
    void waitForWorkers();
    // The batches of every message sent since the last call, each once.
    QList<int> TakeSentBatches();

private:
    void removeSent();

    std::vector<std::unique_ptr<CEmail>> m_emails;
    QList<int> m_sentBatches; // of sent messages already removed
};

} // namespace quintor
