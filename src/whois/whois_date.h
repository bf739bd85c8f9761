#pragma once

#include <QString>

#include "platform/ole_date.h"
#include "whois/whois_settings.h"

namespace quintor {

// Reads a date value found in a whois answer ("12-May-2010", "2010-05-12T04:00:00Z",
// "25/12/2010", "20100525", "15th May 2010", ...) as that day at 00:00:00. format is the
// server's date order: "ddmm" or "mmdd" (any letter case) settles numeric dates whose day and
// month could be either; anything else means automatic. When the numbers themselves show the
// order, format is overwritten with "ddmm" or "mmdd". date is null when nothing is recognised.
bool ParseWhoisDate(const QString &text, OleDateTime &date, QString &format);

// ParseWhoisDate for a server read generically (whois_generic.h): an ambiguous date written
// with dots and the year last ("4.7.2018") is read day first, as every registry that writes
// dates so means it, without settling the order of the dates read after it.
bool ParseWhoisDateGeneric(const QString &text, OleDateTime &date, QString &format);

// Valid and in the years 1971 to 2049.
bool IsPlausibleDate(const OleDateTime &date);

// The date and time in the user's short locale formats, or "-" when the date is not valid or
// lies before 1971.
QString FormatDateTime(const OleDateTime &date);

// 1..12 for a month's English abbreviation ("jan") or full name ("january") in any letter
// case; -1 otherwise. The whole text must be the name.
int MonthFromName(const QString &text);

// A date field of an answer: the value of the server's token list for tokenName, read
// with ParseWhoisDate. When the first label found carries text that is no date (a notice
// sentence such as "the expiration date displayed in this record..." matches a short label
// before the real one), the list's other labels are tried in order. False with a null date
// when none yields a date.
bool ExtractWhoisDate(const QString &answer, const QString &server, const QString &tokenName, BuiltInList builtInList,
                      OleDateTime &date, QString &format);
// The same with the server's token list already read; generic: the server reads generically
// (the dates are parsed with ParseWhoisDateGeneric).
bool ExtractWhoisDateByList(const QString &answer, const QString &tokenList, OleDateTime &date, QString &format,
                            bool generic = false);

} // namespace quintor
