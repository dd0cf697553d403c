// The half-hour rounding of clock times: the rounded times are the ones that
// count for worked time and premiums.
#pragma once

#include <QDateTime>

// The local wall-clock time of t rounded to a full or half hour: the minutes
// 0 to 15 after one go down to it, 16 to 29 up to the next one; seconds are
// ignored. The result lies on t's local calendar day (23:46 and later give
// 00:00 of the next day). A rounded wall-clock time that does not exist
// because the clocks jump forward there becomes the first time after the jump.
QDateTime roundToNearestHalfHour(const QDateTime &t);
