#include "AppIcon.h"

#include <QDir>
#include <QSize>

QIcon AppIcon()
{
    // The resource holds one folder a size, "16x16/apps/net.orvane.Tallivue.png" and so on.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs)) {
        const int side = size.section(QLatin1Char('x'), 0, 0).toInt();
        // The window's icon goes to the window manager in every size it holds, decoded; desktops take
        // larger ones from the installed icon theme. Up to 64 pixels keeps an idle tray program a
        // megabyte lighter.
        if (side > 64)
            continue;
        icon.addFile(sizes.filePath(size + QStringLiteral("/apps/net.orvane.Tallivue.png")),
                     QSize(side, side));
    }
    return icon;
}
