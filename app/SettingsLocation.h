#pragma once

#include <QString>

// Where the settings file lives: "<config home>/OTLV/<executable name>.ini".
namespace SettingsLocation {

// The settings folder under a config home.
QString Folder(const QString& configHome);

// The settings file in that folder, named like the executable with the extension ".ini".
QString FileName(const QString& folder, const QString& executablePath);

// Creates the folder with its parents if missing, for the user alone (0700), and takes group and other
// permissions off an existing folder of the user's; a failure is not reported.
void EnsureFolder(const QString& folder);

// A settings file beside the executable is copied once into the settings folder: only while no
// settings file exists there. A failed copy is ignored.
void CopyLegacyFile(const QString& executablePath, const QString& settingsFile);

} // namespace SettingsLocation
