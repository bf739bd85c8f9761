#pragma once

#include <QDate>
#include <QDateTime>

namespace quintor {

// An OLE Automation date: days since 1899-12-30 00:00 (local time) as a double, with a
// status. Whole days count from the epoch; the fraction is the time of day, also for
// dates before the epoch (-1.25 is 1899-12-29 06:00).
struct OleDateTime
{
    enum Status { Valid = 0, Invalid = 1, Null = 2 };

    double value = 0.0;
    Status status = Null;

    bool isValid() const { return status == Valid; }
    bool isNull() const { return status == Null; }

    static OleDateTime null() { return {}; }
    static OleDateTime invalid() { return {0.0, Invalid}; }
    // Invalid when the calendar has no such day (30 February) or the time is out of range.
    static OleDateTime fromYmdHms(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static OleDateTime fromDateTime(const QDateTime &local);
    static OleDateTime fromVariantDays(double days) { return {days, Valid}; }
    static OleDateTime now(); // through the program's clock

    // The local date and time (invalid when the status is not valid).
    QDateTime toDateTime() const;
    QDate date() const;
    int year() const; // 0 when not valid

    bool operator==(const OleDateTime &o) const { return status == o.status && (status != Valid || value == o.value); }
};

} // namespace quintor
