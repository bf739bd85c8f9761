#pragma once

#include <QDateTime>

namespace quintor {

// The one clock the program reads. Tests set it to a fixed moment or shift it so that
// intervals, due tests and expiry rules are checked without sleeping.
namespace Clock {
QDateTime now();                    // local time
qint64 currentMSecsSinceEpoch();
void setFixed(const QDateTime &moment); // an invalid moment returns to the system clock
void advance(qint64 ms);            // moves a fixed clock (or offsets the system clock)
void reset();
} // namespace Clock

} // namespace quintor
