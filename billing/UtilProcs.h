#pragma once

#include "RegionalSettings.h"

#include <QString>
#include <QStringList>

// The program's stateless functions. This part is the catalogue of the operator's tariff plans,
// keyed by the plan's position in the plan list; any index outside the catalogue means "no plan".
namespace UtilProcs {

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

} // namespace UtilProcs
