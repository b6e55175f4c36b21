#include "DesktopFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace DesktopFolders {

namespace {

// The base-directory rules ignore a variable that is not an absolute path.
QString BaseDirectory(const char* variable, const QString& underHome)
{
    const QString fromEnv = qEnvironmentVariable(variable);
    if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv))
        return fromEnv;
    return QDir::homePath() + underHome;
}

// A real folder (not a link) owned by this user that nobody else may enter.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info
    {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 0777) == 0700;
}

} // namespace

QString ConfigHome()
{
    return BaseDirectory("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QString DataHome()
{
    return BaseDirectory("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString RuntimeFolder()
{
    const QByteArray fromEnv = qgetenv("XDG_RUNTIME_DIR");
    if (!fromEnv.isEmpty() && IsPrivateFolder(fromEnv))
        return QString::fromLocal8Bit(fromEnv);

    // The same names in the same order for every start of this user, so that a second start finds
    // the folder of the first; a name that somebody else took is passed over.
    static QString made;
    if (!made.isEmpty() && IsPrivateFolder(QFile::encodeName(made)))
        return made;
    const QString base =
        QDir::tempPath() + QStringLiteral("/orvane-tallivue-%1").arg(static_cast<qulonglong>(::geteuid()));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = attempt == 0 ? base : base + QStringLiteral("-%1").arg(attempt);
        const QByteArray path = QFile::encodeName(candidate);
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            continue;
        if (!IsPrivateFolder(path))
            continue;
        made = candidate;
        std::fprintf(stderr, "%s\n",
                     qPrintable(QStringLiteral("XDG_RUNTIME_DIR is not a private folder of this user; "
                                               "using %1 instead.")
                                    .arg(candidate)));
        return made;
    }
    return QString();
}

} // namespace DesktopFolders
