#pragma once

#include "PageTables.h"
#include "RegionalSettings.h"
#include "UtilProcs.h"

#include <QString>

// Reads the new portal's usage-details page into `usage`: volumes from kilobytes to GB, the portal's
// last-update time, Free "0"; PlanText stays. On a missing table, row or cell it throws EPageError and
// leaves what it wrote before. A page whose fifth table has no rows changes only Free.
void ReadUsageDetails(const TPageTables& page, UtilProcs::TUsage& usage, const TRegionalSettings& rs);
