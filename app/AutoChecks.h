#pragma once

#include "CheckDue.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class TConnectivityWatcher;
class TWakeWatcher;

// Starts the Update action when a check falls due: one single-shot timer to the next due time, and a
// fresh look when the computer wakes, the network comes back, the settings change, or what held a
// due check back (a check under way, the Browser page in use) ends. Nothing runs until Start.
class TAutoChecks : public QObject
{
    Q_OBJECT
public:
    // What it asks of the window, each time it decides.
    struct TWindow
    {
        std::function<QDateTime()> now;
        std::function<int()> everyHours; // 0: off
        std::function<std::optional<QDateTime>()> lastSuccess;
        std::function<bool()> checkUnderWay;
        std::function<bool()> browserInUse;
        // Starts the check; false when there is nothing to check with (no user ID or password).
        std::function<bool()> runCheck;
    };

    explicit TAutoChecks(TWindow window, QObject* parent = nullptr);

    void Start();
    bool Started() const { return m_started; }
    void Reconsider(CheckDue::TOccasion occasion = CheckDue::TOccasion::Timer);
    // What held a due check back may have ended.
    void HoldEnded();

    // When the timer will look again; invalid when it is not running.
    QDateTime TimerDue() const { return m_timer.isActive() ? m_timerDue : QDateTime(); }
    bool HeldBack() const { return m_heldBack; }

private:
    // Waking and the network coming back are watched (on the system bus) once checks run by themselves.
    void WatchSystem();

    TWindow m_window;
    QTimer m_timer;
    QDateTime m_timerDue;
    std::optional<QDateTime> m_lastAutomaticStart;
    bool m_started = false;
    bool m_heldBack = false;
    TWakeWatcher* m_wakeWatcher = nullptr;
    TConnectivityWatcher* m_connectivityWatcher = nullptr;
};
