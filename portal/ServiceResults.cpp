/*
 * Copies the usage figures and the account row of an old portal's service-results page into the
 * window's usage record, detects the plan when asked, and shows the summary; any exception becomes
 * the old portal's extraction-error notification.
 */
#include "ServiceResults.h"

#include "OldPortalFlow.h"

namespace {

constexpr int UsageTable = 3;
constexpr int UsageRow = 1;
constexpr int AccountTable = 4;
constexpr int AccountRow = 2;
constexpr int PlanCell = 1;
constexpr int LastUpdateCell = 3;

void Read(const TPageTables& page, IPortalWindow& window)
{
    UtilProcs::TUsage& usage = window.UsageRecord();
    // The cells as the page shows them, in the order the portal lays them out.
    usage.Upload = page.Cell(UsageTable, UsageRow, 1);
    usage.Download = page.Cell(UsageTable, UsageRow, 2);
    usage.Total = page.Cell(UsageTable, UsageRow, 3);
    usage.Free = page.Cell(UsageTable, UsageRow, 4);
    usage.Charged = page.Cell(UsageTable, UsageRow, 5);
    usage.LastUpdate = page.Cell(AccountTable, AccountRow, LastUpdateCell);
    if (window.AutoDetectPlan()) {
        const QString plan = page.Cell(AccountTable, AccountRow, PlanCell);
        // Only the text before the first comma is kept, so "Home 50, monthly" gives "Home 50";
        // with no comma, indexOf gives -1 and left(-1) keeps the whole cell.
        usage.PlanText = plan.left(plan.indexOf(QLatin1Char(',')));
        window.SelectPlan(UtilProcs::DetectPlan(usage.PlanText, window.PlanItems()));
    }
    window.ShowSummary(true);
}

} // namespace

void ReadServiceResults(const TPageTables& page, IPortalWindow& window)
{
    try {
        Read(page, window);
    } catch (const std::exception&) {
        window.ShowErrorNotification(OldPortalFlow::ExtractionErrorText);
    }
}
