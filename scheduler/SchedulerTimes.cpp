#include "SchedulerTimes.h"

#include <QTime>

bool SameHourMinute(const QDateTime& a, const QDateTime& b)
{
    const QTime ta = a.time();
    const QTime tb = b.time();
    // A value without a time of day matches nothing.
    if (!ta.isValid() || !tb.isValid())
        return false;
    return ta.hour() == tb.hour() && ta.minute() == tb.minute();
}
