#include "Forecast.h"

#include "UtilProcs.h"

#include <algorithm>

namespace Forecast {

std::optional<TForecast> MonthEnd(double usedGB, const QDate& today, int monthIndex, int planIndex)
{
    if (monthIndex != 0 || !today.isValid())
        return std::nullopt;
    TForecast forecast;
    forecast.totalGB = usedGB * today.daysInMonth() / today.day();
    forecast.bill = UtilProcs::BillAmount(planIndex, forecast.totalGB);
    forecast.billInclTax = forecast.bill * TaxFactor;
    return forecast;
}

QString Family(int planIndex)
{
    return UtilProcs::PlanNames().value(planIndex).section(QLatin1Char(' '), 0, 0);
}

TPlanComparison ComparePlans(double volumeGB, int selectedPlan)
{
    TPlanComparison comparison;
    comparison.volumeGB = volumeGB;
    const QStringList names = UtilProcs::PlanNames();
    if (selectedPlan < 0 || selectedPlan >= names.size())
        return comparison;
    const QString family = Family(selectedPlan);
    double selectedCost = 0;
    for (int index = 0; index < names.size(); ++index) {
        if (Family(index) != family)
            continue;
        const double bill = UtilProcs::BillAmount(index, volumeGB);
        comparison.items.append({index, names[index], bill, bill * TaxFactor});
        if (index == selectedPlan)
            selectedCost = bill * TaxFactor;
    }
    std::stable_sort(comparison.items.begin(), comparison.items.end(),
                     [](const TPlanCost& a, const TPlanCost& b) { return a.billInclTax < b.billInclTax; });
    comparison.cheapest = comparison.items.first().index;
    comparison.saving = std::max(0.0, selectedCost - comparison.items.first().billInclTax);
    return comparison;
}

} // namespace Forecast
