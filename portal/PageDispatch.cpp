#include "PageDispatch.h"

namespace {

// Chromium shows its own error pages under this address; they stand for the built-in "res:" pages.
const QString BrowserErrorPage = QStringLiteral("chrome-error://");

} // namespace

TPageRoute RoutePage(const QString& url, const QString& newPortalLabel)
{
    if (url.contains(QStringLiteral("res:"), Qt::CaseSensitive) || url.startsWith(BrowserErrorPage))
        return TPageRoute::ConnectionError;
    if (!newPortalLabel.isEmpty() && url.contains(newPortalLabel, Qt::CaseSensitive))
        return TPageRoute::NewPortal;
    return TPageRoute::OldPortal;
}
