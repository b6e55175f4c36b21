#pragma once

#include "RegionalSettings.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Where the month will end at the pace so far, and what each plan of the same family would cost for
// that volume. Pure functions over the plan catalogue: no window, no store.
namespace Forecast {

// The service tax added to every bill.
inline constexpr double TaxFactor = 1.1224;

struct TForecast
{
    double totalGB = 0;
    double bill = 0;
    double billInclTax = 0;
};

// Only a check of the current month (index 0) has a forecast: `usedGB` grows by the same amount a
// day until the month's last day. Earlier months are final.
std::optional<TForecast> MonthEnd(double usedGB, const QDate& today, int monthIndex, int planIndex);

struct TPlanCost
{
    int index = -1;
    QString name;
    double bill = 0;
    double billInclTax = 0;
};

struct TPlanComparison
{
    double volumeGB = 0;
    int cheapest = -1;
    double saving = 0;      // the selected plan's bill with tax less the cheapest's
    QList<TPlanCost> items; // the family's plans, cheapest first, ties by catalogue order
};

// The family of a plan is the first word of its name ("Home", "Business").
QString Family(int planIndex);

// Every plan of the selected plan's family priced for `volumeGB`; empty without a selected plan.
TPlanComparison ComparePlans(double volumeGB, int selectedPlan);

// Money with two decimals and thousands grouped: "2,019.04" (with the regional decimal separator).
QString Money(double rupees, const TRegionalSettings& rs);

// "At this pace: 3.10 GB by 31 Dec, bill Rs 2,019.04 with service tax".
QString Sentence(const TForecast& forecast, const QDate& today, const TRegionalSettings& rs);

} // namespace Forecast
