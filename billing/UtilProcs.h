#pragma once

#include "RegionalSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The program's stateless functions: the catalogue of the operator's tariff plans, keyed by the plan's
// position in the plan list (any index outside it means "no plan"), and the usage figures with their
// display texts.
namespace UtilProcs {

// A text that does not read as the number or date it should be; its message is shown to the user.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// One month's usage as the portal readers leave it: volumes in GB as decimal texts, LastUpdate as
// "yyyy-mm-dd hh:nn:ss" (empty meaning now) and the old portal's plan description.
struct TUsage
{
    QString Download;
    QString Upload;
    QString Total;
    QString Charged;
    QString Free;
    QString LastUpdate;
    QString PlanText;

    bool operator==(const TUsage&) const = default;
};

// The display texts of a usage record's volumes; Free is carried over as it is.
struct TUsageFmt
{
    QString Download;
    QString Upload;
    QString Total;
    QString Charged;
    QString Free;

    bool operator==(const TUsageFmt&) const = default;
};

// A usage record as numbers: volumes in GB, LastUpdate in local time.
struct TUsageVal
{
    double Download = 0;
    double Upload = 0;
    double Total = 0;
    double Charged = 0;
    double Free = 0;
    QDateTime LastUpdate;
};

int PlanCount();
// The plan list's item texts, in catalogue order.
QStringList PlanNames();

// Monthly quota in MB; -1 for an unlimited plan, 0 for no plan.
int PlanQuotaMB(int planIndex);
// Monthly charge in rupees.
double PlanCharge(int planIndex);
// Rupees per MB beyond the quota; 0 for unlimited plans.
double ExcessRate(int planIndex);
// The month's charge before tax for a volume in GB.
double BillAmount(int planIndex, double usedGB);
// The plan line at the top of the summary.
QString PlanInfoText(int planIndex, const TRegionalSettings& rs);
// The index in `planItems` of the plan a portal's plan description names; 0 when nothing fits,
// -1 only for an empty list.
int DetectPlan(const QString& planText, const QStringList& planItems);

// A byte count with the unit " B", " KB", " MB" (both rounded up) or " GB" (three decimals with the
// regional separator).
QString FormatBytes(qint64 bytes, const TRegionalSettings& rs);
// A volume text in GB for display: from 1 GB on the text itself cut to two decimals, below it in
// bytes, KB or MB; "0" when the text is not a number.
QString FormatGB(const QString& gb, const TRegionalSettings& rs);
TUsageFmt FormatUsage(const TUsage& usage, const TRegionalSettings& rs);
// The record as numbers; an empty LastUpdate stands for `now`. Throws EConvertError for the first
// field that does not read.
TUsageVal UsageValues(const TUsage& usage, const QDateTime& now, const TRegionalSettings& rs);

} // namespace UtilProcs
