#pragma once

#include <QDateTime>

#include <optional>

// When a check that runs by itself falls due, and whether it may run now. The interval counts from
// the account's last successful check, so that a restart does not put it off; a check of ours that
// failed is tried again one interval later, or as soon as the computer wakes or the network comes
// back, since those are what usually made it fail.
namespace CheckDue {

struct TInputs
{
    int everyHours = 0; // 0: checks do not run by themselves
    std::optional<QDateTime> lastSuccess;
    std::optional<QDateTime> lastAutomaticStart; // the last check this program started by itself
};

// Why the question is asked.
enum class TOccasion
{
    Timer,        // the start, the timer, a change of settings, the end of what held a check back
    Wake,         // the computer woke from sleep
    Connectivity, // the network is fully back
};

enum class TVerdict
{
    Off,     // no checks by themselves
    Run,     // start the check now
    Wait,    // set the timer to `at`
    HeldBack // due, but a check is under way or the browser is in use: ask again when that ends
};

struct TDecision
{
    TVerdict verdict = TVerdict::Off;
    QDateTime at; // with Wait: when the check falls due

    bool operator==(const TDecision&) const = default;
};

// The time the next check falls due; nullopt when checks do not run by themselves.
std::optional<QDateTime> NextDue(const TInputs& inputs, TOccasion occasion);

TDecision Decide(const TInputs& inputs, TOccasion occasion, const QDateTime& now, bool checkUnderWay,
                 bool browserInUse);

} // namespace CheckDue
