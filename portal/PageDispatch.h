#pragma once

#include <QString>

// Where a completed document goes: its address alone decides.
enum class TPageRoute
{
    ConnectionError, // the browser's own error page
    NewPortal,
    OldPortal,
};

// Case-sensitive substring tests, in this order: the browser's built-in page marker "res:" (and
// Chromium's error page address), then the new portal's label; everything else is the old portal's.
TPageRoute RoutePage(const QString& url, const QString& newPortalLabel);
