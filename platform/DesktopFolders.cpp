#include "DesktopFolders.h"

#include <QDir>

namespace DesktopFolders {

QString ConfigHome()
{
    const QString fromEnv = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv))
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace DesktopFolders
