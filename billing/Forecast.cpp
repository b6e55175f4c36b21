/*
 * Projects a month's usage to its last day and prices it, compares the plans of one family at a
 * given volume, and formats rupees and the projection sentence by the regional settings. Every
 * bill comes from UtilProcs::BillAmount for a plan index and is multiplied by TaxFactor for the
 * amount with tax. Plans count as one family when the first word of their names is the same.
 */
#include "Forecast.h"

#include "UtilProcs.h"

#include <algorithm>
#include <cmath>

namespace Forecast {

std::optional<TForecast> MonthEnd(double usedGB, const QDate& today, int monthIndex, int planIndex)
{
    // Only month index 0 is projected; any other index, or an invalid date, gives no forecast.
    if (monthIndex != 0 || !today.isValid())
        return std::nullopt;
    TForecast forecast;
    // Straight-line pace over the days so far: 12 GB used by day 10 of a 30-day month gives 12 *
    // 30 / 10 = 36 GB.
    forecast.totalGB = usedGB * today.daysInMonth() / today.day();
    forecast.bill = UtilProcs::BillAmount(planIndex, forecast.totalGB);
    forecast.billInclTax = forecast.bill * TaxFactor;
    return forecast;
}

QString Family(int planIndex)
{
    // An index outside the plan list gives an empty name, so its family is the empty string.
    return UtilProcs::PlanNames().value(planIndex).section(QLatin1Char(' '), 0, 0);
}

TPlanComparison ComparePlans(double volumeGB, int selectedPlan)
{
    TPlanComparison comparison;
    comparison.volumeGB = volumeGB;
    const QStringList names = UtilProcs::PlanNames();
    // A selected plan outside the list returns no items, with cheapest and saving left as the type
    // sets them.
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
    // The sort is stable, so among plans of equal cost the one listed first stays first and is
    // taken as cheapest.
    std::stable_sort(comparison.items.begin(), comparison.items.end(),
                     [](const TPlanCost& a, const TPlanCost& b) { return a.billInclTax < b.billInclTax; });
    // Items are never empty here, since the selected plan is always in its own family.
    comparison.cheapest = comparison.items.first().index;
    // Never negative: 0 when the selected plan is already the cheapest.
    comparison.saving = std::max(0.0, selectedCost - comparison.items.first().billInclTax);
    return comparison;
}

QString Money(double rupees, const TRegionalSettings& rs)
{
    const QChar decimal = rs.DecimalSeparator.isNull() ? QLatin1Char('.') : rs.DecimalSeparator;
    // The group separator is the one of '.' and ',' that the decimal separator is not.
    const QChar group = decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    // Whole and cents both come from the same rounded count of paise: 1234.567 gives 123457, so
    // whole "1234" and cents 57; the loop below makes it "1,234".
    QString whole = QString::number(std::llround(std::fabs(rupees) * 100) / 100);
    const qint64 cents = std::llround(std::fabs(rupees) * 100) % 100;
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, group);
    return (rupees < 0 ? QStringLiteral("-") : QString()) + whole + decimal +
           QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

QString Sentence(const TForecast& forecast, const QDate& today, const TRegionalSettings& rs)
{
    const QDate monthEnd(today.year(), today.month(), today.daysInMonth());
    return QStringLiteral("At this pace: %1 GB by %2, bill Rs %3 with service tax")
        .arg(FloatToStrFixed(forecast.totalGB, 2, rs),
             FormatDateTime(QStringLiteral("d mmm"), monthEnd.startOfDay(), rs),
             Money(forecast.billInclTax, rs));
}

} // namespace Forecast
