#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include "platform/ole_date.h"

namespace quintor {

// The last access of one host, used to space requests to it.
class CHttpThrottle
{
public:
    QString host;          // compared without regard to case
    OleDateTime lastAccess; // null until the first access
    int spare = -1;
};

// Throttle records: one array for web hosts (the main window's), one for whois servers.
// Used on one thread only.
class CHttpThrottleArray
{
public:
    OleDateTime GetHostLastAccess(const QString &host) const; // null status when unknown
    void RecordHostAccess(const QString &host);              // now, by the program's clock
    // A time ahead of now holds the host back longer: a server that asked to be left alone
    // (Retry-After) gets its wait before the interval starts.
    void RecordHostAccessAt(const QString &host, const OleDateTime &when);
    int size() const { return static_cast<int>(m_records.size()); }
    const CHttpThrottle &at(int i) const { return m_records.at(i); }
    void clear() { m_records.clear(); }

private:
    QList<CHttpThrottle> m_records;
};

QString GetHostFromUrl(const QString &url);
// The host of a pasted web address "scheme://[user@]host[:port][/path][?query][#part]":
// false when text is no such address. Unlike GetHostFromUrl, user and port are taken off
// and any scheme is recognised, so that what remains can be a domain name.
bool HostOfPastedUrl(QStringView text, QStringView &host);
QString UrlEncode(const QString &text);
QString ToUtf8RoundTrip(const QString &text);
QString Base64Encode(const QByteArray &bytes);
QString MakeRandomToken();

struct IdnResult
{
    QString ascii;
    bool encoded = false; // true when at least one label was Punycode-encoded
};
IdnResult EncodeIdnName(const QString &name);
// RFC 3492 Punycode of one label (without the "xn--" prefix); empty on overflow or when
// the output would pass 512 characters.
QString PunycodeEncode(const QString &label);

// True for a character that hides, reorders or breaks what is shown around it: controls
// (DEL and C1 included), format characters such as U+202E, line and paragraph separators,
// and a surrogate that is not part of a pair.
bool IsHiddenCharacter(char32_t c);
// Outside text made safe to echo in a message: each hidden character written as \u202E
// (\U000E0001 past the first plane), the text cut to maxLength characters with "..." when
// longer (0: no cut).
QString PrintableText(QStringView text, qsizetype maxLength = 0);

// A value read from an outside answer (a registrar, a name server, a status) made plain: each
// control character (C0 with tab, CR and LF; DEL; C1) and each line or paragraph separator
// becomes a space, and the ends are trimmed. Such a value is shown on one line, in tables, in
// alert mails and on a terminal, where those characters would forge lines or move the cursor.
QString PlainFieldText(const QString &text);

bool IsAdLink(const QString &url);
// Opens a web address in the user's browser through the desktop's default handler (never
// a shell command line). Returns 0 when nothing was opened (with a message), else > 32.
int OpenUrl(const QString &url);

} // namespace quintor
