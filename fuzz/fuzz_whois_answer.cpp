// The whois answer reader on hostile answers: availability, clean-up, every extraction token
// list, dates, name servers and the referral, for a few fixed servers whose built-in
// defaults differ. An input with a NUL byte also drives the token grammar directly: the part
// before the NUL is the token list, the part after it the text.

#include "fuzz_support.h"

#include "whois/whois_date.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <QStringList>

using namespace quintor;

namespace {

QStringList g_servers;

void readAnswer(const QString &answer, const QString &server)
{
    IsRegisteredAnswer(answer, server);
    QString address;
    const QString status = DecideAvailability(answer, server, address);
    fuzz::require(status == kStatusAvailable || status == kStatusTaken || status == kStatusResolves ||
                  status == kStatusSetupError);
    CleanupWhoisText(answer, server);

    for (const QString &token : ExtractionTokenNames())
        ExtractField(answer, server, token, BuiltInListForTokenName(token));

    QString format = GetDateFormat(server);
    for (const QString &token : {WhoisValue::ExpiryDateToken, WhoisValue::CreatedDateToken, WhoisValue::UpdatedDateToken}) {
        OleDateTime date;
        if (ExtractWhoisDate(answer, server, token, BuiltInListForTokenName(token), date, format))
            fuzz::require(date.isValid());
        FormatDateTime(date);
    }

    QStringList nameServers;
    fuzz::require(ExtractNameServers(answer, server, nameServers) == nameServers.size());
    ExtractReferralServer(answer, server);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    // Registry servers of the built-in table with different token lists and date orders, and
    // one the table does not know, which reads with the built-in lists alone.
    for (const char *tld : {"com", "uk", "jp", "de"}) {
        const QString server = DefaultServerForTld(QString::fromLatin1(tld));
        if (!server.isEmpty())
            g_servers << server;
    }
    g_servers << QStringLiteral("whois.registrar.example");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString answer = QString::fromUtf8(bytes);
    for (const QString &server : std::as_const(g_servers))
        readAnswer(answer, server);

    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        const QString tokens = QString::fromUtf8(bytes.first(nul));
        const QString text = QString::fromUtf8(bytes.sliced(nul + 1));
        for (bool restore : {false, true}) {
            QString t = text;
            ExtractByTokens(t, tokens, restore);
            if (restore)
                fuzz::require(t == text);
        }
        for (const QString &line : text.split(QLatin1Char('\n')))
            NormalizeNameServer(line);
    }
    return 0;
}
