#pragma once

#include "PageTables.h"
#include "PortalWindow.h"

// Reads an old portal's service-results page into the window's usage record, detects the plan when
// the window asks for it, and shows the summary with its notification. Every field is stored as soon
// as it is read; anything the page lacks, or a failure while the summary is shown, stops the reading
// there with the old portal's extraction-error notification.
void ReadServiceResults(const TPageTables& page, IPortalWindow& window);
