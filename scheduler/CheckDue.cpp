/*
 * Decides when an automatic check falls due and whether to run it now, wait, or hold it back.
 */
#include "CheckDue.h"

namespace CheckDue {

std::optional<QDateTime> NextDue(const TInputs& inputs, TOccasion occasion)
{
    if (inputs.everyHours <= 0)
        return std::nullopt;
    const qint64 interval = qint64(inputs.everyHours) * 3600;
    // Never checked: due at once.
    QDateTime due = inputs.lastSuccess ? inputs.lastSuccess->addSecs(interval) : QDateTime();
    // A start after the last success counts as a failure. Only on Timer does due move to an
    // interval after that start: with checks every 6 hours, a success at hour 0 and a failed start
    // at hour 6 give hour 12. Wake and Connectivity keep hour 6, so once that has passed they run
    // unless held back.
    const bool failedSince = inputs.lastAutomaticStart &&
                             (!inputs.lastSuccess || *inputs.lastAutomaticStart > *inputs.lastSuccess);
    if (failedSince && occasion == TOccasion::Timer) {
        const QDateTime retry = inputs.lastAutomaticStart->addSecs(interval);
        if (!due.isValid() || retry > due)
            due = retry;
    }
    return due;
}

TDecision Decide(const TInputs& inputs, TOccasion occasion, const QDateTime& now, bool checkUnderWay,
                 bool browserInUse)
{
    const std::optional<QDateTime> due = NextDue(inputs, occasion);
    if (!due)
        return {TVerdict::Off, {}};
    if (due->isValid() && *due > now) {
        // Waking or reconnecting before the time changes nothing: the timer stays as it was.
        return {TVerdict::Wait, *due};
    }
    if (checkUnderWay || browserInUse)
        return {TVerdict::HeldBack, {}};
    return {TVerdict::Run, {}};
}

} // namespace CheckDue
