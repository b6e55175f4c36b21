#pragma once

#include <array>
#include <functional>
#include <QDateTime>
#include <QTime>
#include <utility>

// The four set times of the night scheduler.
enum class TScheduleTime
{
    Disconnect1,
    Reconnect1,
    Disconnect2,
    Reconnect2
};

// What the night scheduler needs of the window: its set times, whether the second reconnect is
// wanted, and the Connect and Disconnect actions, each run like a click.
class INightSchedulerWindow
{
public:
    virtual ~INightSchedulerWindow() = default;
    virtual QDateTime Time(TScheduleTime which) const = 0;
    virtual bool SecondReconnectWanted() const = 0;
    virtual void RunDisconnect() = 0;
    virtual void RunConnect() = 0;
};

// One tick of the scheduler's timer: disconnect at either disconnect time, then reconnect at the
// first reconnect time and, when wanted, at the second. The clock is read anew for every step, so a
// disconnect and a reconnect in one minute give a disconnect followed by a fresh dial.
void NightSchedulerTick(INightSchedulerWindow& window, const std::function<QDateTime()>& now);

// The default times (01:55, 07:55, 02:05, 08:05), in the order they are set.
std::array<std::pair<TScheduleTime, QTime>, 4> DefaultTimings();
