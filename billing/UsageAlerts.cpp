/*
 * Decides which alert, if any, a check raises and which marks settle it. Decide turns the used
 * volume into a percentage of the plan's quota. It then collects the enabled thresholds that are
 * reached and not yet fired, in ascending order. Next it asks Forecast::MonthEnd whether the
 * month's pace passes the quota. An alert comes back only when a threshold is new or an over-quota
 * forecast has not fired yet.
 */
#include "UsageAlerts.h"

#include "Forecast.h"
#include "UtilProcs.h"

#include <algorithm>
#include <cmath>

namespace UsageAlerts {

QString ThresholdMark(int percent)
{
    // A plain number such as "80", which can never equal ForecastMark.
    return QString::number(percent);
}

std::optional<TAlert> Decide(const TCheck& check, const TRules& rules, const QStringList& fired,
                             const TRegionalSettings& rs)
{
    const int quotaMB = UtilProcs::PlanQuotaMB(check.planIndex);
    // Only the month still running can be acted on, and only a quota can be crossed.
    if (check.monthIndex != 0 || quotaMB <= 0)
        return std::nullopt;
    // 2.1 GB against 2560 MB is 84 %, which passes 80 but not 100.
    const double percent = check.usedGB * 1024 * 100 / quotaMB;

    QList<int> thresholds;
    if (rules.firstOn)
        thresholds.append(rules.first);
    if (rules.secondOn)
        thresholds.append(rules.second);
    // Ascending order keeps the marks sorted. If both thresholds are equal, the check below
    // records only one mark.
    std::sort(thresholds.begin(), thresholds.end());

    TAlert alert;
    bool thresholdNew = false;
    for (const int threshold : thresholds) {
        const QString mark = ThresholdMark(threshold);
        if (percent >= threshold && !fired.contains(mark) && !alert.marks.contains(mark)) {
            alert.marks.append(mark);
            thresholdNew = true;
        }
    }

    const std::optional<Forecast::TForecast> forecast =
        Forecast::MonthEnd(check.usedGB, check.today, check.monthIndex, check.planIndex);
    const bool overQuota = rules.forecastOn && forecast && forecast->totalGB * 1024 > quotaMB;
    // Without a new threshold, an over-quota forecast raises an alert only on its first firing.
    if (!thresholdNew && !(overQuota && !fired.contains(ForecastMark)))
        return std::nullopt;
    // A new threshold alert still carries the forecast sentence and its mark.
    if (overQuota)
        alert.marks.append(ForecastMark);

    const int daysLeft = check.today.daysInMonth() - check.today.day() + 1; // today counts
    alert.title = QStringLiteral("Usage alert for ") + check.userId;
    // The percentage is cut, so 84.9 shows as 84. On the last day daysLeft is 1 and the text reads
    // "day".
    alert.text = QStringLiteral("%1% of the %2 quota of %3 used, %4 %5 left.")
                     .arg(QString::number(int(std::floor(percent))),
                          UtilProcs::FormatGB(FloatToStrGeneral(quotaMB / 1024.0, rs), rs),
                          UtilProcs::PlanNames().value(check.planIndex), QString::number(daysLeft),
                          daysLeft == 1 ? QStringLiteral("day") : QStringLiteral("days"));
    if (overQuota)
        alert.text += QLatin1Char('\n') + Forecast::Sentence(*forecast, check.today, rs) + QLatin1Char('.');
    return alert;
}

} // namespace UsageAlerts
