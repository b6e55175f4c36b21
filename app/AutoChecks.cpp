#include "AutoChecks.h"

#include "ConnectivityWatcher.h"
#include "WakeWatcher.h"

#include <algorithm>

using namespace CheckDue;

namespace {
// A timer's longest wait; a due time further off is reached in steps.
constexpr qint64 LongestWaitMs = 24LL * 3600 * 1000;
} // namespace

TAutoChecks::TAutoChecks(TWindow window, QObject* parent) : QObject(parent), m_window(std::move(window))
{
    m_timer.setSingleShot(true);
    // The due time is minutes or hours away: the system may fire it a little late with other timers,
    // which saves wake-ups.
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Reconsider(TOccasion::Timer); });
}

void TAutoChecks::Start()
{
    m_started = true;
    Reconsider();
}

void TAutoChecks::HoldEnded()
{
    if (m_heldBack)
        Reconsider();
}

void TAutoChecks::WatchSystem()
{
    if (m_wakeWatcher)
        return;
    m_wakeWatcher = new TWakeWatcher(QDBusConnection::systemBus(), this);
    connect(m_wakeWatcher, &TWakeWatcher::Woken, this, [this] { Reconsider(TOccasion::Wake); });
    m_connectivityWatcher = new TConnectivityWatcher(QDBusConnection::systemBus(), this);
    connect(m_connectivityWatcher, &TConnectivityWatcher::FullConnectivityRegained, this,
            [this] { Reconsider(TOccasion::Connectivity); });
}

void TAutoChecks::Reconsider(TOccasion occasion)
{
    if (!m_started)
        return;
    m_timer.stop();
    m_heldBack = false;
    const QDateTime now = m_window.now();
    const int everyHours = m_window.everyHours();
    if (everyHours > 0)
        WatchSystem();
    // Asking the history costs a query: only when checks run by themselves.
    const TInputs inputs{everyHours, everyHours > 0 ? m_window.lastSuccess() : std::nullopt,
                         m_lastAutomaticStart};
    const TDecision decision =
        Decide(inputs, occasion, now, m_window.checkUnderWay(), m_window.browserInUse());
    switch (decision.verdict) {
    case TVerdict::Off:
        return;
    case TVerdict::HeldBack:
        m_heldBack = true;
        return;
    case TVerdict::Wait:
        m_timerDue = decision.at;
        // A whole second more, so that the timer never fires just before the due time.
        m_timer.start(int(std::clamp(now.msecsTo(decision.at) + 1000, qint64(0), LongestWaitMs)));
        return;
    case TVerdict::Run:
        if (m_window.runCheck())
            m_lastAutomaticStart = now;
        // The check's end, or the next change of settings, looks again.
        return;
    }
}
