#include "SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SettingsLocation {

QString Folder(const QString& configHome)
{
    return QDir::cleanPath(configHome) + QStringLiteral("/OTLV");
}

QString FileName(const QString& folder, const QString& executablePath)
{
    return folder + QLatin1Char('/') + QFileInfo(executablePath).completeBaseName() + QStringLiteral(".ini");
}

void EnsureFolder(const QString& folder)
{
    QDir().mkpath(folder);
}

void CopyLegacyFile(const QString& executablePath, const QString& settingsFile)
{
    const QFileInfo executable(executablePath);
    const QString legacy =
        executable.absolutePath() + QLatin1Char('/') + executable.completeBaseName() + QStringLiteral(".ini");
    if (QFileInfo::exists(legacy) && !QFileInfo::exists(settingsFile))
        QFile::copy(legacy, settingsFile);
}

} // namespace SettingsLocation
