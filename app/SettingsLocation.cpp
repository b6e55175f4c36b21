/*
 * Builds the settings folder and file paths, makes the folder private to the user, and carries
 * over a settings file that sits beside the executable.
 */
#include "SettingsLocation.h"

#include "SettingsStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace SettingsLocation {

QString Folder(const QString& configHome)
{
    return QDir::cleanPath(configHome) + QStringLiteral("/OTLV");
}

QString FileName(const QString& folder, const QString& executablePath)
{
    // completeBaseName drops only the last suffix, so "app.x86.bin" gives "app.x86.ini".
    return folder + QLatin1Char('/') + QFileInfo(executablePath).completeBaseName() + QStringLiteral(".ini");
}

void EnsureFolder(const QString& folder)
{
    TSettingsStorage::MakePrivateFolder(folder);
    // Made by an earlier version open to all: the passwords in it are the user's alone.
    const QByteArray path = QFile::encodeName(folder);
    struct stat info
    {};
    // lstat does not follow links, so a symbolic link standing in for the folder is left alone.
    // Only a real directory owned by the effective user has its mode cut to the user and special
    // bits, which drops every group and other permission.
    if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::chmod(path.constData(), info.st_mode & 07700);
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
