/*
 * Hands a target to the desktop's default program; empty or invalid targets fail.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

bool TDesktopShell::Open(const QString& target)
{
    // Tolerant parsing accepts addresses with common slips, such as unescaped spaces.
    const QUrl url(target, QUrl::TolerantMode);
    return !target.isEmpty() && url.isValid() && QDesktopServices::openUrl(url);
}
