/*
 * Manages the per-user autostart entry of one executable in the config home's autostart folder.
 * EntryPath chooses the file name and ExecValue builds the Exec value. Enable writes the whole
 * file through QSaveFile and Disable deletes it; both then drop the older entry named after the
 * executable, but only when that entry carries this class's Name line. IsEnabled looks for an Exec
 * line equal to what Enable writes, so both must keep using ExecValue.
 */
#include "Autorun.h"

#include "AppId.h"
#include "DesktopFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

// Builds the first part of every error text, with the path in the platform's separators.
QString OpenKeyText(const QString& entryPath)
{
    return QStringLiteral("Unable to open key \"%1\"").arg(QDir::toNativeSeparators(entryPath));
}

// Every entry this class writes names the program so.
const QByteArray NameLine = QByteArrayLiteral("Name=Orvane Tallivue");

} // namespace

TAutorun::TAutorun(const QString& configHome)
    : m_configHome(configHome.isEmpty() ? DesktopFolders::ConfigHome() : configHome)
{}

QString TAutorun::EntryPath(const QString& executablePath) const
{
    const QString executable = QFileInfo(executablePath).fileName();
    // Only the file name counts, so one executable run from two folders shares an entry: a copy
    // named "tool" gets AppId + ".tool", while the usual name gets AppId alone.
    const QString name = executable == AppExecutableName ? AppId : AppId + QLatin1Char('.') + executable;
    return m_configHome + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

QString TAutorun::LegacyEntryPath(const QString& executablePath) const
{
    return m_configHome + QStringLiteral("/autostart/") + QFileInfo(executablePath).fileName() +
           QStringLiteral(".desktop");
}

QString TAutorun::ExecValue(const QString& executablePath)
{
    // Quoting first, then the escapes of a string value, then "%%" so that no field code is read.
    QString quoted = QStringLiteral("\"");
    // Backslash-escapes the characters that stay special inside double quotes, so /a"b becomes
    // "/a\"b".
    for (const QChar c : executablePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';

    QString value;
    // This second pass doubles the backslashes added above, so /a"b ends as "/a\\"b", and it turns
    // 50% into 50%%.
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '%':
            value += QStringLiteral("%%");
            break;
        default:
            value += c;
        }
    }
    return value;
}

void TAutorun::Enable(const QString& executablePath)
{
    const QString entryPath = EntryPath(executablePath);
    const QString content = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "%1\n"
                                           "Icon=%2\n"
                                           "Exec=%3\n")
                                .arg(QString::fromLatin1(NameLine), AppId, ExecValue(executablePath));

    // A half-written entry could start something else at the next login, so replace it whole.
    QSaveFile file(entryPath);
    // Stops at the first failing step; without commit, QSaveFile leaves the old file untouched and
    // discards its temporary one.
    const bool written = QDir().mkpath(QFileInfo(entryPath).path()) && file.open(QIODevice::WriteOnly) &&
                         file.write(content.toUtf8()) >= 0 && file.commit();
    if (!written)
        throw std::runtime_error((OpenKeyText(entryPath) + QStringLiteral(" for write")).toStdString());
    // Runs only after the new entry is committed, so a failed write keeps whatever entry started
    // the program before.
    RemoveLegacyEntry(executablePath);
}

void TAutorun::Disable(const QString& executablePath)
{
    RemoveEntry(EntryPath(executablePath));
    RemoveLegacyEntry(executablePath);
}

void TAutorun::RemoveEntry(const QString& entryPath) const
{
    const QFileInfo entry(entryPath);
    // exists() does not see a dangling link, but the link still counts as an entry and is removed.
    if (!entry.exists() && !entry.isSymLink())
        return;
    if (!QFile::remove(entryPath))
        throw std::runtime_error(
            (OpenKeyText(entryPath) + QStringLiteral(" and access value \"%1\"").arg(entry.fileName()))
                .toStdString());
}

void TAutorun::RemoveLegacyEntry(const QString& executablePath) const
{
    const QString legacyPath = LegacyEntryPath(executablePath);
    // When the two names coincide, the legacy path is the new entry itself, which must not be
    // removed.
    if (legacyPath == EntryPath(executablePath))
        return;
    // Another program's entry that happens to have the name stays.
    QFile legacy(legacyPath);
    if (!legacy.open(QIODevice::ReadOnly))
        return;
    bool ours = false;
    // Stops at the first line equal to the Name line once spaces and the line end are trimmed.
    while (!ours && !legacy.atEnd())
        ours = legacy.readLine().trimmed() == NameLine;
    legacy.close();
    if (ours)
        RemoveEntry(legacyPath);
}

bool TAutorun::IsEnabled(const QString& executablePath) const
{
    QFile file(EntryPath(executablePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An entry for another path, or with any other text in its Exec line, reads as disabled.
    const QByteArray expected = QStringLiteral("Exec=%1").arg(ExecValue(executablePath)).toUtf8();
    while (!file.atEnd()) {
        if (file.readLine().trimmed() == expected)
            return true;
    }
    return false;
}
