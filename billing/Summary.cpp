/*
 * Turns one usage record and a plan into the Summary page's captions, balance colour, gauge
 * figures, tray hint and bill. ComputeSummary reads the record twice: as numbers through
 * UsageValues, which throws on an unreadable field, and as display texts through FormatUsage.
 * Balance, per-day figures, gauge and charges all come from the total used. The hint is built step
 * by step from captions already set, so those captions must be final before each part is appended.
 */
#include "Summary.h"

#include <algorithm>
#include <cmath>

using namespace UtilProcs;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The used MB, rounded up and held within the gauge's range.
int GaugeProgressFor(double usedGB, int max)
{
    // Whole MB, rounded up: 0.0001 GB is 0.1024 MB and shows as 1.
    const double mb = std::ceil(usedGB * 1024);
    // Zero, a negative value or NaN leaves the gauge empty.
    if (!(mb > 0))
        return 0;
    // Clamped to the gauge's top, so with max 0 any usage gives 0.
    return mb >= max ? max : int(mb);
}

} // namespace

TColor GaugeColorFor(int progress, int max)
{
    // The 64-bit product keeps progress * 100 from overflowing. A max of 0 reads as 0 % and gives
    // lime. The division cuts: 905 of 1000 is 90 % and gives yellow.
    const qint64 percent = max == 0 ? 0 : qint64(progress) * 100 / max;
    if (percent <= 60)
        return TColor::Lime();
    if (percent <= 90)
        return TColor::Yellow();
    return TColor::Red();
}

void FillEmptyVolumes(TUsage& usage)
{
    // Only an empty Total triggers this, and then every volume is overwritten, even one that holds
    // text.
    if (!usage.Total.isEmpty())
        return;
    usage.Download = usage.Upload = usage.Total = usage.Charged = usage.Free = QStringLiteral("0");
}

TSummary ComputeSummary(const TUsage& usage, int planIndex, const QString& userId, int monthIndex,
                        const QDateTime& now, int previousGaugeMax, const TRegionalSettings& rs)
{
    const TUsageVal val = UsageValues(usage, now, rs);
    const TUsageFmt fmt = FormatUsage(usage, rs);
    const double used = val.Total; // Charged is shown only, never computed with

    TSummary s;
    s.lblCharged = fmt.Charged;
    s.lblTotalUsed = fmt.Total;
    s.lblTx = fmt.Upload;
    s.lblRx = fmt.Download;

    const QDate today = now.date();
    const int day = today.day();
    // At least 1, even on the last day, so the per-day balance below never divides by zero.
    const int daysRemaining = today.daysInMonth() - day + 1; // today counts

    // Days gone include today, so on day 1 the average is the whole usage.
    s.lblAvg = FormatGB(FloatToStrGeneral(used / day, rs), rs);
    s.lblUsgSumm = QStringLiteral("Summary for ") + userId + CrLf +
                   QStringLiteral("Last upadate at KVTL site: ") +
                   FormatDateTime(QStringLiteral("mmm dd, yyyyy hh:nn:ss"), val.LastUpdate, rs);

    // No plan counts as a limited one with a quota of 0.
    const int quota = PlanQuotaMB(planIndex);
    const bool limited = quota != -1;
    if (limited) {
        const double balance = quota / 1024.0 - used;
        if (balance >= 0) {
            s.BalanceColor = TColor::Black();
            s.lblBal = QStringLiteral("Balance Bandwidth :");
            s.lblBalBW = FormatGB(FloatToStrGeneral(balance, rs), rs);
            // Three fixed decimals; FormatGB then cuts a value of 1 GB or more to two.
            s.lblBalAvgPerDay = FormatGB(FloatToStrFixed(balance / daysRemaining, 3, rs), rs);
        } else {
            s.lblBal = QStringLiteral("Excess Bandwidth :");
            s.BalanceColor = TColor::Red();
            s.lblBalBW = QStringLiteral("-") + FormatGB(FloatToStrGeneral(-balance, rs), rs);
            s.lblBalAvgPerDay = QStringLiteral("Nil");
        }
    }
    s.lblDaysRem = QString::number(daysRemaining);

    // An unlimited plan has no quota to measure against; the gauge keeps its scale.
    s.GaugeMax = limited ? quota : std::max(previousGaugeMax, 0);
    s.GaugeProgress = GaugeProgressFor(used, s.GaugeMax);
    s.GaugeColor = GaugeColorFor(s.GaugeProgress, s.GaugeMax);

    s.Hint = QStringLiteral("Summary for ") + userId + QStringLiteral(" as of ") +
             FormatDateTime(QStringLiteral("mmm dd,yyyyy hh:nn:ss"), val.LastUpdate, rs) + CrLf +
             QStringLiteral("Used : ") + s.lblCharged + CrLf;
    if (!limited) {
        s.lblBalAvgPerDay = s.lblBalBW = QStringLiteral("Unlimited");
        s.Hint += QStringLiteral("Balance : Unlimited") + CrLf;
    } else if (s.lblBalBW.contains(u'-')) {
        s.Hint += QStringLiteral("Balance : Nil") + CrLf;
    } else {
        s.Hint += QStringLiteral("Balance :") + s.lblBalBW;
    }

    // The day counts belong to the current month only.
    if (monthIndex > 0)
        s.lblDaysRem = s.lblBalAvgPerDay = QStringLiteral("0");

    // Runs after the earlier-month reset, so an earlier month's hint shows "0" for both figures.
    s.Hint += CrLf + QStringLiteral("Balance per Day: ") + s.lblBalAvgPerDay + CrLf +
              QStringLiteral("Remaining Days: ") + s.lblDaysRem;

    // Home 500 (2560 MB at 0.8 per MB) with 3 GB used: 512 MB over gives 409.60 excess. The bill
    // is 909.60, tax is 111.34 and the total is 1020.94.
    const double bill = BillAmount(planIndex, used);
    const double tax = bill * 0.1224;
    // Without a plan every charge is zero.
    s.lblPlanChargeVal = FloatToStrFixed(PlanCharge(planIndex), 2, rs);
    s.lblExcessChargeVal = FloatToStrFixed(bill - PlanCharge(planIndex), 2, rs);
    s.lblTotalChargeVal = FloatToStrFixed(bill, 2, rs);
    s.lblStaxAmt = FloatToStrFixed(tax, 2, rs);
    s.lblTotalAmtInclTax = FloatToStrFixed(tax + bill, 2, rs);

    s.NotificationTitle = QStringLiteral("Usage Summary for ") + userId;
    return s;
}
