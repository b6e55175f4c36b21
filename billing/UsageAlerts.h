#pragma once

#include "RegionalSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Which usage alert a successful check raises, if any. Each threshold, and the warning that the pace
// will take the account over its quota, fires at most once per account and month: the caller keeps
// the marks an alert returns and hands back what has already fired.
namespace UsageAlerts {

// The user's choices.
struct TRules
{
    int first = 80; // percent of the quota
    bool firstOn = true;
    int second = 100;
    bool secondOn = true;
    bool forecastOn = true; // warn when the month-end forecast exceeds the quota

    bool operator==(const TRules&) const = default;
};

// What one check found.
struct TCheck
{
    QString userId;
    int planIndex = -1;
    int monthIndex = 0; // 0 is the current month
    double usedGB = 0;
    QDate today;
};

struct TAlert
{
    QString title;
    QString text;
    // What this alert settles for the month: the thresholds it passed (lower ones too) and the
    // forecast warning when its sentence went with it.
    QStringList marks;

    bool operator==(const TAlert&) const = default;
};

// The mark of a threshold and of the forecast warning.
QString ThresholdMark(int percent);
inline const QString ForecastMark = QStringLiteral("forecast");

// The alert the check raises given what already fired this month; none for unlimited plans, no plan
// and earlier months.
std::optional<TAlert> Decide(const TCheck& check, const TRules& rules, const QStringList& fired,
                             const TRegionalSettings& rs);

} // namespace UsageAlerts
