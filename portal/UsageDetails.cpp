#include "UsageDetails.h"

namespace {

constexpr int UsageTable = 3;
constexpr int UpdateTable = 4;
constexpr double KBPerGB = 1048576;

// Kilobytes to GB; a cell that is not a number (thousands separators included) counts as 0.
double VolumeGB(const QString& cellText, const TRegionalSettings& rs)
{
    double kb = 0;
    if (!StrToFloat(cellText, rs, &kb))
        return 0;
    return kb / KBPerGB;
}

} // namespace

void ReadUsageDetails(const TPageTables& page, UtilProcs::TUsage& usage, const TRegionalSettings& rs)
{
    // Each field is written as soon as it is known, so a page that breaks off midway leaves the
    // fields before the break updated.
    usage.Free = QStringLiteral("0");
    if (page.Table(UpdateTable).isEmpty())
        return; // no figures for this month: keep the ones held
    usage.Download = usage.Upload = QStringLiteral("0");
    usage.LastUpdate = page.Cell(UpdateTable, 1, 2);

    usage.Charged = FloatToStrGeneral(VolumeGB(page.Cell(UsageTable, 1, 11), rs), rs);
    const double upload = VolumeGB(page.Cell(UsageTable, 1, 8), rs);
    usage.Upload = FloatToStrGeneral(upload, rs);
    const double download = VolumeGB(page.Cell(UsageTable, 1, 6), rs);
    usage.Download = FloatToStrGeneral(download, rs);
    // The page's own total is not used.
    usage.Total = FloatToStrGeneral(upload + download, rs);
}
