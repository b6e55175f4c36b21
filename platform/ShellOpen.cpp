#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

void TDesktopShell::Open(const QString& target)
{
    if (target.isEmpty())
        return;
    const QUrl url(target, QUrl::TolerantMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
