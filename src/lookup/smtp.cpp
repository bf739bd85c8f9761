/*
 * Sends mail over SMTP through libcurl and keeps a list of alert messages, each sent on a worker
 * thread of its own. BuildMailMessage assembles the headers and the body; header texts are kept to
 * one line and encoded when they are not plain ASCII. SmtpSend checks the request, feeds the
 * message to libcurl through a read callback, and keeps the server's last reply through the debug
 * callback. CEmailArray merges new alert texts into a pending message with the same addressing,
 * starts the pending ones, and later drops the sent ones and hands back their batches lists.
 * AlertMailSettings::Read takes the profile's mail settings, and TestMailRequest turns them into a
 * request.
 */
#include "lookup/smtp.h"

#include "net/http_engine.h"
#include "net/net_text.h"
#include "platform/clock.h"
#include "platform/dns_resolver.h"
#include "platform/log.h"
#include "platform/secrets.h"
#include "platform/settings_keys.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <utility>

namespace quintor {

namespace {

// A header text on one line: line breaks and other controls become blanks, so nothing typed
// into a name or a subject can start a header of its own.
QString oneLine(const QString &text, qsizetype maxLength = 900)
{
    // Characters 0x00 to 0x1F and DEL become spaces before simplified() collapses runs of white
    // space and trims the ends. The length limit is applied afterwards and counts UTF-16 units.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        s += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u' ') : c;
    s = s.simplified();
    if (s.size() > maxLength)
        s.truncate(maxLength);
    return s;
}

bool isPlainAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// RFC 2047 encoded words of UTF-8 text, each at most 75 characters, folded onto lines of their
// own; a UTF-8 sequence is never split between two words.
QByteArray encodedWords(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype at = 0;
    while (at < utf8.size()) {
        // 45 bytes of UTF-8 per word: their base64 form is 60 characters, and with the 12
        // characters of "=?UTF-8?B?" and "?=" the word is 72 long, within the limit of 75.
        qsizetype end = std::min(at + 45, utf8.size());
        // The end steps back while it points at a continuation byte (10xxxxxx), so each word ends
        // just before a character begins. Example: if byte 45 continues a two-byte character, end
        // becomes 44 and that character starts the next word.
        while (end < utf8.size() && end > at && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Each word after the first goes on a folded line, which is CR LF followed by a space.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(at, end - at).toBase64() + "?=";
        at = end;
    }
    return out;
}

// A header's free text (the subject).
QByteArray headerText(const QString &text)
{
    const QString line = oneLine(text);
    return isPlainAscii(line) ? line.toLatin1() : encodedWords(line);
}

// "Name <address>": the name as it stands when it is plain, quoted when it holds a character
// with a meaning in an address, encoded when it is not ASCII.
QByteArray mailbox(const QString &name, const QString &address)
{
    // The name is cut to 200 and the address to 320 characters after oneLine; an empty name leaves
    // the bare address with no angle brackets.
    const QString n = oneLine(name, 200);
    const QByteArray addr = oneLine(address, 320).toUtf8();
    if (n.isEmpty())
        return addr;
    QByteArray shown;
    if (!isPlainAscii(n)) {
        shown = encodedWords(n);
    } else if (n.contains(QRegularExpression(QStringLiteral("[()<>\\[\\]:;@\\\\,.\"]")))) {
        QString quoted = n;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        shown = '"' + quoted.toLatin1() + '"';
    } else {
        shown = n.toLatin1();
    }
    return shown + " <" + addr + '>';
}

// Quoted-printable (RFC 2045) of UTF-8 text whose lines end in LF; output lines end in CR LF
// and hold at most 76 characters.
QByteArray quotedPrintable(const QByteArray &utf8)
{
    // Input lines are split at LF, so every line end of the input becomes a hard CR LF, and none
    // is added after the last line. Printable ASCII other than "=" passes through, and so do space
    // and tab unless they end a line; every other byte becomes =XX. Example: the UTF-8 bytes of
    // "é" become "=C3=A9".
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype li = 0; li < lines.size(); ++li) {
        const QByteArray &line = lines[li];
        QByteArray cur;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            const bool last = i == line.size() - 1;
            QByteArray piece;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, static_cast<char>(c));
            else
                piece = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // A soft break ("=" then CR LF) comes before any piece that would take the line past
            // 75, so no line passes 76 with its "=". A piece is at most 3 characters and is never
            // split.
            if (cur.size() + piece.size() > 75) {
                out += cur + "=\r\n";
                cur.clear();
            }
            cur += piece;
        }
        out += cur;
        if (li < lines.size() - 1)
            out += "\r\n";
    }
    return out;
}

struct Dialogue
{
    // The state shared between SmtpSend and both callbacks while curl_easy_perform runs.
    QByteArray message;
    qsizetype sent = 0;
    QByteArray lastReply;
    bool quitting = false; // QUIT went out: what follows is the farewell, not an answer
};

size_t onRead(char *buffer, size_t size, size_t count, void *user)
{
    auto *d = static_cast<Dialogue *>(user);
    // As much of the rest of the message as fits into libcurl's buffer is copied; once sent
    // reaches the end, 0 is returned, which ends the upload.
    const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count), d->message.size() - d->sent);
    std::copy_n(d->message.constData() + d->sent, n, buffer);
    d->sent += n;
    return static_cast<size_t>(n);
}

// Only what the server says is kept: what goes out carries the login. Of the client's own
// lines only QUIT is noticed, so that a refusal is not overwritten by the "221" that the
// client's closing of the dialogue draws from the server.
int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *d = static_cast<Dialogue *>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (QByteArrayView(data, static_cast<qsizetype>(size)).startsWith("QUIT"))
            d->quitting = true;
        return 0;
    }
    if (type != CURLINFO_HEADER_IN || d->quitting)
        return 0;
    // A chunk can hold several lines; only its last line is kept, after trimming, and later
    // replies replace earlier ones.
    const QByteArray text = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
    if (!text.isEmpty())
        d->lastReply = text.split('\n').last().trimmed();
    return 0;
}

QString describeFailure(CURLcode code, const char *detail)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("the mail server's name does not resolve");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("the mail server refused the connection or cannot be reached");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("the mail server did not answer in time");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("the mail server refused the login");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("the mail server does not offer STARTTLS or refused it, and \"SMTP Security\" "
                              "requires TLS; neither the login nor the message was sent");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("the mail server's certificate is not trusted");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("no TLS connection could be made with the mail server");
    default:
        break;
    }
    // Other codes are described by libcurl's error buffer when it holds text, and otherwise by the
    // generic text for the code.
    return detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
}

} // namespace

const QStringList &SmtpSecurityChoices()
{
    static const QStringList choices{QStringLiteral("plain"), QStringLiteral("starttls"),
                                     QStringLiteral("starttls-required"), QStringLiteral("tls")};
    return choices;
}

QString SmtpSecurityName(SmtpSecurity security)
{
    // The list is indexed by the enum's value, so the enum and the list must keep the same order
    // for SmtpSecurityName and ParseSmtpSecurity to give back each other's values.
    return SmtpSecurityChoices().at(static_cast<int>(security));
}

bool ParseSmtpSecurity(const QString &text, SmtpSecurity &security)
{
    // The text is trimmed and lower-cased, so " STARTTLS " parses; on failure security keeps the
    // value it had.
    const qsizetype i = SmtpSecurityChoices().indexOf(text.trimmed().toLower());
    if (i < 0)
        return false;
    security = static_cast<SmtpSecurity>(i);
    return true;
}

QStringList SplitRecipients(const QString &to, const QString &extra)
{
    QStringList out;
    // Commas count as semicolons, empty pieces are dropped, and the addresses in extra follow
    // those in to. Example: "a@x, b@y;;" with "c@z" gives three addresses.
    for (const QString &field : {to, extra}) {
        QString t = field;
        t.replace(QLatin1Char(','), QLatin1Char(';'));
        for (const QString &piece : t.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString address = piece.trimmed();
            if (!address.isEmpty())
                out << address;
        }
    }
    return out;
}

bool IsUsableMailAddress(const QString &address, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (address.isEmpty())
        return refuse(QStringLiteral("the address is empty"));
    if (address.size() > 320)
        return refuse(QStringLiteral("the address is longer than 320 characters"));
    for (const QChar c : address) {
        // Controls, space, DEL, angle brackets and parentheses are refused; each would break the
        // "<address>" form used in the envelope and the headers.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>' || c == u'(' || c == u')')
            return refuse(
                QStringLiteral("\"%1\" holds a character no address may hold").arg(PrintableText(address, 80)));
    }
    // The "@" is looked for from the end and needs text on both sides, so "a@b@c" passes with its
    // last "@".
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1)
        return refuse(QStringLiteral("\"%1\" is no mail address (name@domain)").arg(PrintableText(address, 80)));
    return true;
}

QString MailDateText(const QDateTime &localTime)
{
    // The offset comes in seconds and is split into hours and minutes of its absolute value;
    // +19800 s gives 330 minutes, shown as "+0530". The C locale keeps day and month names in
    // English whatever the user's locale.
    const int offset = localTime.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QLocale::c().toString(localTime, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
           QStringLiteral(" %1%2%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray BuildMailMessage(const SmtpRequest &request, const QDateTime &now, const QString &messageId)
{
    QByteArray to;
    for (qsizetype i = 0; i < request.recipients.size(); ++i) {
        // Recipients are separated by a comma and a folded line.
        if (i)
            to += ",\r\n ";
        // The name belongs to the first recipient, as the settings give one name.
        to += mailbox(i == 0 ? request.toName : QString(), request.recipients.at(i));
    }
    QString body = request.body;
    // CR LF and lone CR become LF, so each line end is counted once and then written as CR LF by
    // the chosen encoding.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray utf8 = body.toUtf8();
    // 7bit is used only when every byte is ASCII, no NUL is present and no line is longer than 998
    // bytes; any other body goes out as quoted-printable.
    const bool plain = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return (c & 0x80) == 0; }) &&
                       std::all_of(body.cbegin(), body.cend(), [](QChar c) { return c != u'\0'; });
    bool shortLines = true;
    for (const QByteArray &line : utf8.split('\n'))
        shortLines = shortLines && line.size() <= 998;

    QByteArray m;
    m += "Date: " + MailDateText(now).toLatin1() + "\r\n";
    m += "From: " + mailbox(request.fromName, request.fromAddress) + "\r\n";
    m += "To: " + to + "\r\n";
    m += "Subject: " + headerText(request.subject) + "\r\n";
    m += "Message-ID: <" + oneLine(messageId, 200).toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "X-Mailer: Quintor\r\n";
    if (plain && shortLines) {
        m += "Content-Transfer-Encoding: 7bit\r\n\r\n";
        QByteArray crlf = utf8;
        crlf.replace("\n", "\r\n");
        m += crlf;
    } else {
        m += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        m += quotedPrintable(utf8);
    }
    // The last line of the message is always complete.
    if (!m.endsWith("\r\n"))
        m += "\r\n";
    return m;
}

SmtpResult SmtpSend(const SmtpRequest &request)
{
    SmtpResult result;
    QString why;
    // The checks run in order; the first that fails sets the error, and nothing is sent.
    if (request.server.trimmed().isEmpty() || request.port <= 0 || request.port > 65535) {
        result.error = QStringLiteral("no mail server and port are set");
        return result;
    }
    if (!IsUsableMailAddress(request.fromAddress, &why)) {
        result.error = QStringLiteral("sender: ") + why;
        return result;
    }
    if (request.recipients.isEmpty()) {
        result.error = QStringLiteral("no recipient is set");
        return result;
    }
    for (const QString &r : request.recipients) {
        if (!IsUsableMailAddress(r, &why)) {
            result.error = QStringLiteral("recipient: ") + why;
            return result;
        }
    }
    const QString host = request.server.trimmed();
    // The host may hold only letters, digits, dots and hyphens, since it goes into the URL as it
    // stands; a colon, and so an IPv6 literal, is refused.
    if (host.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9.\\-]")))) {
        result.error = QStringLiteral("\"%1\" is no mail server name").arg(PrintableText(host, 80));
        return result;
    }

    InitHttpClient();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("the mail transfer could not be set up");
        return result;
    }
    // The machine's name becomes the domain of the Message-ID and the URL's path, which libcurl
    // uses as the EHLO name. "localhost" stands in when the name is empty or holds other
    // characters.
    QString localName = QSysInfo::machineHostName();
    if (localName.isEmpty() || localName.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9.\\-]"))))
        localName = QStringLiteral("localhost");
    Dialogue d;
    // The Message-ID is a random token, a dot, the milliseconds since the epoch, "@" and the local
    // name.
    d.message = BuildMailMessage(request, Clock::now(),
                                 MakeRandomToken() + QLatin1Char('.') +
                                     QString::number(Clock::currentMSecsSinceEpoch()) + QLatin1Char('@') + localName);

    const QByteArray url =
        QStringLiteral("%1://%2:%3/%4")
            .arg(request.security == SmtpSecurity::ImplicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), host)
            .arg(request.port)
            .arg(localName)
            .toUtf8();
    const QByteArray from = '<' + request.fromAddress.toUtf8() + '>';
    curl_slist *rcpt = nullptr;
    for (const QString &r : request.recipients)
        rcpt = curl_slist_append(rcpt, QByteArray('<' + r.toUtf8() + '>').constData());
    // With a name server of the program's own, the mail server is found through it too.
    curl_slist *resolve = nullptr;
    quint32 address = 0;
    in_addr dotted{};
    // A dotted IPv4 host needs no lookup. If the program's own resolver cannot resolve the name,
    // no entry is added and libcurl resolves the host by itself.
    const bool isDotted = inet_pton(AF_INET, host.toLatin1().constData(), &dotted) == 1;
    if (!dnsServerOverride().isEmpty() && !isDotted && resolveA(host.toUtf8(), &address)) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        // "host:port:address" makes libcurl connect to the address found here for that host and
        // port.
        resolve = curl_slist_append(
            resolve,
            QStringLiteral("%1:%2:%3").arg(host).arg(request.port).arg(QLatin1String(text)).toUtf8().constData());
    }
    const QByteArray login = request.login.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray caFile = request.caFile.toUtf8();
    // libcurl writes its detail into this buffer, so the buffer must outlive curl_easy_perform.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &d);
    // No signals are used, since the sending runs on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Verbose mode is needed, or libcurl never calls the debug callback that records the replies.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &d);
    if (resolve)
        curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    // CURLUSESSL_ALL makes the transfer fail when TLS cannot be set up; for smtps the connection
    // is TLS from the start.
    switch (request.security) {
    case SmtpSecurity::Plain:
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        break;
    case SmtpSecurity::StartTls:
    case SmtpSecurity::StartTlsRequired:
    case SmtpSecurity::ImplicitTls:
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        break;
    }
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // A login is offered only when one is set, and the LOGIN mechanism is asked for.
    if (!login.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const CURLcode code = curl_easy_perform(curl);
    // The reply to the message itself; closing the connection adds the farewell.
    result.lastReply = QString::fromUtf8(d.lastReply);
    // Both lists are freed only after perform, as libcurl reads them during the transfer.
    curl_slist_free_all(rcpt);
    curl_slist_free_all(resolve);
    curl_easy_cleanup(curl);

    result.sent = code == CURLE_OK;
    if (!result.sent) {
        result.error = describeFailure(code, errorText);
        // A refusal is worth quoting; a "250" the dialogue stopped after is not.
        const bool refusal =
            result.lastReply.startsWith(QLatin1Char('4')) || result.lastReply.startsWith(QLatin1Char('5'));
        // After a timeout the last reply is not quoted.
        if (refusal && code != CURLE_OPERATION_TIMEDOUT)
            result.error += QStringLiteral(" (server: %1)").arg(PrintableText(result.lastReply, 200));
    }
    // The log line names the recipients and the host, never the login or the password.
    qCDebug(lcLookup).noquote() << "mail to" << request.recipients.join(QStringLiteral(", ")) << "via" << host
                                << (result.sent ? QStringLiteral("sent") : result.error);
    return result;
}

AlertMailSettings AlertMailSettings::Read()
{
    AlertMailSettings s;
    s.fromName = Setting::MailFromName.get();
    s.fromEmail = Setting::MailFromEmail.get().trimmed();
    s.toName = Setting::MailToName.get();
    s.toEmail = Setting::MailToEmail.get().trimmed();
    s.subject = Setting::MailSubject.get();
    s.server = Setting::SmtpServer.get().trimmed();
    bool ok = false;
    // A port that is not a number becomes 0, which SmtpSend refuses. The password is fetched only
    // when a login is set, and an unknown security text falls back to StartTls.
    s.port = Setting::SmtpPort.get().trimmed().toInt(&ok);
    if (!ok)
        s.port = 0;
    s.header = Setting::MailHeader.get();
    s.footer = Setting::MailFooter.get();
    s.login = Setting::SmtpLogin.get();
    if (!s.login.isEmpty())
        Secrets::Get(Secrets::SmtpPassword, s.password);
    if (!ParseSmtpSecurity(Setting::SmtpSecurity.get(), s.security))
        s.security = SmtpSecurity::StartTls;
    s.caFile = Setting::SmtpCaFile.get().trimmed();
    return s;
}

bool TestMailRequest(const AlertMailSettings &settings, SmtpRequest &request, QString &problem)
{
    // Only the port setting's text is checked for emptiness here; a port that is not a number
    // passes and is then refused by SmtpSend as port 0.
    if (settings.server.isEmpty() || Setting::SmtpPort.get().trimmed().isEmpty()) {
        problem = MailText::FillServerAndPort;
        return false;
    }
    request = SmtpRequest();
    request.server = settings.server;
    request.port = settings.port;
    request.fromAddress = settings.sender();
    request.fromName = settings.fromName;
    request.recipients = SplitRecipients(settings.toEmail);
    request.toName = settings.toName;
    request.subject = settings.subject;
    request.body = settings.header;
    if (!settings.header.isEmpty())
        request.body += QStringLiteral("\r\n");
    // The body mixes CR LF and LF; BuildMailMessage turns all line ends into CR LF.
    request.body += QStringLiteral("Hi\n\nThis is a test mail from Quintor");
    if (!settings.footer.isEmpty())
        request.body += QStringLiteral("\r\n") + settings.footer;
    request.login = settings.login;
    request.password = settings.password;
    request.security = settings.security;
    request.caFile = settings.caFile;
    return true;
}

// The message list ---------------------------------------------------------------------------

CEmail::~CEmail()
{
    // The destructor joins first, so the worker never outlives the object it writes into.
    join();
}

SmtpResult CEmail::lastResult() const
{
    // The worker writes m_result and m_failedAt under this mutex, so they are read under it too.
    std::lock_guard lock(m_mutex);
    return m_result;
}

QDateTime CEmail::failedAt() const
{
    std::lock_guard lock(m_mutex);
    return m_failedAt;
}

SmtpRequest CEmail::request() const
{
    SmtpRequest r;
    r.server = server;
    r.port = port;
    r.fromAddress = fromAddress;
    r.fromName = fromName;
    r.recipients = SplitRecipients(toAddress, extraRecipient);
    r.toName = toName;
    r.subject = subject;
    r.body = header;
    if (!header.isEmpty())
        r.body += QStringLiteral("\r\n");
    r.body += text;
    if (!footer.isEmpty())
        r.body += QStringLiteral("\r\n") + footer;
    r.login = login;
    r.password = password;
    r.security = security;
    r.caFile = caFile;
    return r;
}

bool CEmail::start()
{
    // A message that is still sending is refused. A finished thread is joined before the new one
    // is assigned, since assigning to a joinable std::thread ends the program.
    if (m_running.load())
        return false;
    join();
    m_sent = false;
    m_failed = false;
    m_running = true;
    // The worker has a copy of the fields: the owner may append to other messages meanwhile.
    m_worker = std::thread([this, r = request()] { run(r); });
    return true;
}

void CEmail::join()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CEmail::run(SmtpRequest request)
{
    const SmtpResult r = SmtpSend(request);
    {
        std::lock_guard lock(m_mutex);
        m_result = r;
        if (!r.sent)
            m_failedAt = Clock::now();
    }
    // m_running is cleared last, after the result and the sent and failed flags are set.
    m_sent = r.sent;
    m_failed = !r.sent;
    m_running = false;
}

CEmailArray::~CEmailArray()
{
    waitForWorkers();
}

// Erasing a sent message destroys it, and its destructor joins the finished thread. Its batches
// are kept for TakeSentBatches.
void CEmailArray::removeSent()
{
    for (auto it = m_emails.begin(); it != m_emails.end();) {
        if ((*it)->isSent() && !(*it)->isSending()) {
            m_sentBatches << (*it)->batches;
            it = m_emails.erase(it);
        } else {
            ++it;
        }
    }
}

QList<int> CEmailArray::TakeSentBatches()
{
    // This takes the batches of messages already erased and of sent messages still in the list.
    // Each is emptied as it is taken, so no batch comes back twice.
    QList<int> batches = std::exchange(m_sentBatches, {});
    for (const auto &e : m_emails) {
        if (e->isSent() && !e->isSending())
            batches << std::exchange(e->batches, {});
    }
    return batches;
}

CEmail &CEmailArray::QueueAlertEmail(const QString &subject, const QString &fromName, const QString &fromAddress,
                                     const QString &toName, const QString &toAddress, const QString &extraRecipient,
                                     const QString &text, const QString &server, const QString &header,
                                     const QString &footer, const QString &login, const QString &password, int port,
                                     SmtpSecurity security, const QString &caFile, const QString &separator)
{
    // New text joins the first pending message with the same sender address, recipients, subject,
    // server, header, footer, port and security. Names, login, password and CA file are not
    // compared, so the first message's values stay. A failed message counts as pending, so new
    // text can join it and go out with its retry. The reference returned stays valid until
    // removeSent erases the message.
    removeSent();
    for (const auto &e : m_emails) {
        if (e->isSending() || e->isSent())
            continue;
        if (e->fromAddress == fromAddress && e->toAddress == toAddress && e->extraRecipient == extraRecipient &&
            e->subject == subject && e->server == server && e->header == header && e->footer == footer &&
            e->port == port && e->security == security) {
            e->text += separator + text;
            return *e;
        }
    }
    auto e = std::make_unique<CEmail>();
    e->subject = subject;
    e->fromName = fromName;
    e->fromAddress = fromAddress;
    e->toName = toName;
    e->toAddress = toAddress;
    e->extraRecipient = extraRecipient;
    e->text = text;
    e->server = server;
    e->header = header;
    e->footer = footer;
    e->login = login;
    e->password = password;
    e->port = port;
    e->security = security;
    e->caFile = caFile;
    m_emails.push_back(std::move(e));
    return *m_emails.back();
}

void CEmailArray::SendPendingEmails(bool retryFailed)
{
    removeSent();
    const QDateTime now = Clock::now();
    for (const auto &e : m_emails) {
        if (e->isSending() || e->isSent())
            continue;
        // A failed message is retried only when retryFailed is set and kRetryAfterSecs have passed
        // since it failed.
        if (e->hasFailed() && (!retryFailed || e->failedAt().addSecs(kRetryAfterSecs) > now))
            continue;
        e->start();
    }
}

bool CEmailArray::isSending() const
{
    return std::any_of(m_emails.cbegin(), m_emails.cend(), [](const auto &e) { return e->isSending(); });
}

void CEmailArray::waitForWorkers()
{
    // This blocks until every message's worker has finished sending.
    for (const auto &e : m_emails)
        e->join();
}

} // namespace quintor
