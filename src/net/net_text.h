#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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
    int size() const { return static_cast<int>(m_records.size()); }
    const CHttpThrottle &at(int i) const { return m_records.at(i); }
    void clear() { m_records.clear(); }

private:
    QList<CHttpThrottle> m_records;
};

QString GetHostFromUrl(const QString &url);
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

bool IsAdLink(const QString &url);
// Opens a web address in the user's browser through the desktop's default handler (never
// a shell command line). Returns 0 when nothing was opened (with a message), else > 32.
int OpenUrl(const QString &url);

} // namespace quintor
