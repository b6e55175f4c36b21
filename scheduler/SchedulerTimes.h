#pragma once

#include <QDateTime>

// True when both times of day show the same hour and minute; seconds and the date do not count.
// The night scheduler compares the clock with its set times this way.
bool SameHourMinute(const QDateTime& a, const QDateTime& b);
