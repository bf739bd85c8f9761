/*
 * Converts between local calendar times and OLE Automation day counts. Construction goes through
 * fromYmdHms, which checks the fields and the year range. fromDateTime and now add milliseconds on
 * top, and toDateTime splits the double back into days and milliseconds from the 1899-12-30 epoch.
 */
#include "platform/ole_date.h"

#include "platform/clock.h"

#include <cmath>

namespace quintor {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
// The range OLE Automation allows: years 100 to 9999.
constexpr double kMinDays = -657434.0;
constexpr double kMaxDays = 2958465.99999;

} // namespace

OleDateTime OleDateTime::fromYmdHms(int year, int month, int day, int hour, int minute, int second)
{
    const QDate d(year, month, day);
    if (!d.isValid() || year < 100 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return invalid();
    const double days = static_cast<double>(kEpoch.daysTo(d));
    // Example: 06:00 on 1899-12-29 gives days -1 and frac 0.25, so the value is -1.25.
    const double frac = (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
    // Before the epoch the whole part counts down while the fraction still counts forward.
    return {days >= 0 ? days + frac : days - frac, Valid};
}

OleDateTime OleDateTime::fromDateTime(const QDateTime &local)
{
    if (!local.isValid())
        return invalid();
    // The value counts local wall time, so a UTC input is converted before its fields are read.
    const QDateTime l = local.toLocalTime();
    const QTime t = l.time();
    OleDateTime d = fromYmdHms(l.date().year(), l.date().month(), l.date().day(), t.hour(), t.minute(), t.second());
    // Milliseconds are kept: intervals of a second or two between lookups are measured with them.
    if (d.isValid() && t.msec() != 0) {
        const double ms = t.msec() / (kSecondsPerDay * 1000.0);
        d.value += d.value >= 0 ? ms : -ms;
    }
    return d;
}

OleDateTime OleDateTime::now()
{
    return fromDateTime(Clock::now());
}

QDateTime OleDateTime::toDateTime() const
{
    // NaN, infinities and values outside years 100 to 9999 give a null QDateTime.
    if (status != Valid || !std::isfinite(value) || value < kMinDays || value > kMaxDays)
        return {};
    const double whole = std::trunc(value);
    const double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * kSecondsPerDay * 1000.0);
    qint64 days = static_cast<qint64>(whole);
    // Rounding can reach a full day: 0.99999999999 gives 86400000 ms, which becomes day 1 at
    // 00:00.
    if (ms >= 86400LL * 1000) {
        ms -= 86400LL * 1000;
        days += value >= 0 ? 1 : -1;
    }
    const QDate d = kEpoch.addDays(days);
    return QDateTime(d, QTime(0, 0).addMSecs(static_cast<int>(ms)));
}

QDate OleDateTime::date() const
{
    return toDateTime().date();
}

int OleDateTime::year() const
{
    const QDateTime dt = toDateTime();
    return dt.isValid() ? dt.date().year() : 0;
}

} // namespace quintor
