// The whois date reader on hostile text, in each of the three date orders.

#include "fuzz_support.h"

#include "whois/whois_date.h"

using namespace quintor;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    for (const char *order : {"", "ddmm", "mmdd", "DDMM"}) {
        QString format = QString::fromLatin1(order);
        OleDateTime date;
        const bool ok = ParseWhoisDate(text, date, format);
        // The order is only ever settled to one of the two known ones.
        fuzz::require(format == QString::fromLatin1(order) || format == QStringLiteral("ddmm") ||
                      format == QStringLiteral("mmdd"));
        if (ok) {
            // A recognised date is a real calendar day at midnight.
            fuzz::require(date.date().isValid());
            fuzz::require(date.toDateTime().time() == QTime(0, 0));
            IsPlausibleDate(date);
        }
        FormatDateTime(date);
    }
    const int month = MonthFromName(text);
    fuzz::require(month == -1 || (month >= 1 && month <= 12));
    return 0;
}
