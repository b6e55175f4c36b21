#pragma once

#include "RegionalSettings.h"
#include "UtilProcs.h"

#include <QDateTime>
#include <QString>

#include <optional>

// An RGB colour of the Summary page; kept free of QtGui so that the computation links QtCore only.
struct TColor
{
    int R = 0;
    int G = 0;
    int B = 0;

    bool operator==(const TColor&) const = default;

    static constexpr TColor Black() { return {0, 0, 0}; }
    static constexpr TColor Red() { return {255, 0, 0}; }
    static constexpr TColor Lime() { return {0, 255, 0}; }
    static constexpr TColor Yellow() { return {255, 255, 0}; }
};

// Everything one summary shows: the Summary page's captions by control name, the balance caption and
// colour (left alone for an unlimited plan), the gauge, the tray hint and the notification's title.
struct TSummary
{
    QString lblCharged;
    QString lblTotalUsed;
    QString lblTx;
    QString lblRx;
    QString lblAvg;
    QString lblUsgSumm;
    std::optional<QString> lblBal;
    std::optional<TColor> BalanceColor; // of lblBal and lblBalBW
    QString lblBalBW;
    QString lblBalAvgPerDay;
    QString lblDaysRem;
    int GaugeMax = 0;
    int GaugeProgress = 0;
    TColor GaugeColor;
    QString Hint;
    QString lblPlanChargeVal;
    QString lblExcessChargeVal;
    QString lblTotalChargeVal;
    QString lblStaxAmt;
    QString lblTotalAmtInclTax;
    QString NotificationTitle;

    bool operator==(const TSummary&) const = default;
};

// The gauge's colour for `progress` of `max`: lime up to 60 %, yellow up to 90 %, red beyond, by the
// whole percentage, cut.
TColor GaugeColorFor(int progress, int max);

// A record with no figures yet shows zeros: the empty volume texts become "0".
void FillEmptyVolumes(UtilProcs::TUsage& usage);

// The summary and bill of `usage` under the plan at `planIndex`. Day counts come from `now` whatever
// month `monthIndex` selects (0 is the current month); an unlimited plan keeps `previousGaugeMax`.
// Throws UtilProcs::EConvertError when the record does not read.
TSummary ComputeSummary(const UtilProcs::TUsage& usage, int planIndex, const QString& userId, int monthIndex,
                        const QDateTime& now, int previousGaugeMax, const TRegionalSettings& rs);
