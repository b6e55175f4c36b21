#pragma once

#include "PageTables.h"
#include "RegionalSettings.h"
#include "UtilProcs.h"

#include <QString>

#include <stdexcept>

// A table, row or cell that the page should have and has not.
class EPageError : public std::runtime_error
{
public:
    explicit EPageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Reads the new portal's usage-details page into `usage`: volumes from kilobytes to GB, the portal's
// last-update time, Free "0"; PlanText stays. On a missing table, row or cell it throws EPageError and
// leaves what it wrote before. A page whose fifth table has no rows changes only Free.
void ReadUsageDetails(const TPageTables& page, UtilProcs::TUsage& usage, const TRegionalSettings& rs);
