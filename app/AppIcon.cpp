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
        icon.addFile(sizes.filePath(size + QStringLiteral("/apps/net.orvane.Tallivue.png")),
                     QSize(side, side));
    }
    return icon;
}
