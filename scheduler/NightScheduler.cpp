/*
 * Each tick compares the clock's hour and minute with the window's set times and runs the matching
 * actions; nothing is kept between ticks, so every tick inside a matching minute runs them again.
 */
#include "NightScheduler.h"

#include "SchedulerTimes.h"

void NightSchedulerTick(INightSchedulerWindow& window, const std::function<QDateTime()>& now)
{
    if (SameHourMinute(now(), window.Time(TScheduleTime::Disconnect1)) ||
        SameHourMinute(now(), window.Time(TScheduleTime::Disconnect2)))
        window.RunDisconnect();
    if (SameHourMinute(now(), window.Time(TScheduleTime::Reconnect1)))
        window.RunConnect();
    // Only the second reconnect asks the window first.
    if (SameHourMinute(now(), window.Time(TScheduleTime::Reconnect2)) && window.SecondReconnectWanted())
        window.RunConnect();
}

std::array<std::pair<TScheduleTime, QTime>, 4> DefaultTimings()
{
    return {{
        {TScheduleTime::Disconnect1, QTime(1, 55)},
        {TScheduleTime::Disconnect2, QTime(7, 55)},
        {TScheduleTime::Reconnect1, QTime(2, 5)},
        {TScheduleTime::Reconnect2, QTime(8, 5)},
    }};
}
