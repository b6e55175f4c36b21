#include "UsageDetails.h"

namespace {

constexpr int UsageTable = 3;
constexpr int UpdateTable = 4;
constexpr double KBPerGB = 1048576;

const QList<QStringList>& Table(const TPageTables& page, int table)
{
    if (table >= page.TableCount())
        throw EPageError(QStringLiteral("The usage page has no table %1").arg(table));
    return page.tables.at(table);
}

const QString& Cell(const TPageTables& page, int table, int row, int cell)
{
    const QList<QStringList>& rows = Table(page, table);
    if (row >= rows.size())
        throw EPageError(QStringLiteral("Table %1 of the usage page has no row %2").arg(table).arg(row));
    const QStringList& cells = rows.at(row);
    if (cell >= cells.size())
        throw EPageError(QStringLiteral("Row %1 of table %2 of the usage page has no cell %3")
                             .arg(row)
                             .arg(table)
                             .arg(cell));
    return cells.at(cell);
}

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
    if (Table(page, UpdateTable).isEmpty())
        return; // no figures for this month: keep the ones held
    usage.Download = usage.Upload = QStringLiteral("0");
    usage.LastUpdate = Cell(page, UpdateTable, 1, 2);

    usage.Charged = FloatToStrGeneral(VolumeGB(Cell(page, UsageTable, 1, 11), rs), rs);
    const double upload = VolumeGB(Cell(page, UsageTable, 1, 8), rs);
    usage.Upload = FloatToStrGeneral(upload, rs);
    const double download = VolumeGB(Cell(page, UsageTable, 1, 6), rs);
    usage.Download = FloatToStrGeneral(download, rs);
    // The page's own total is not used.
    usage.Total = FloatToStrGeneral(upload + download, rs);
}
