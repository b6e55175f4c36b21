#pragma once

#include <QString>

// The "start with the desktop session" entry: an XDG autostart file per user, named after the
// executable. Per-user because a machine-wide entry would need administrator rights.
class TAutorun
{
public:
    // An empty config home means $XDG_CONFIG_HOME, else ~/.config.
    explicit TAutorun(const QString& configHome = QString());

    // Writes or rewrites the entry so that the session starts executablePath. Throws std::runtime_error
    // with the text shown to the user when the file cannot be written.
    void Enable(const QString& executablePath);
    // Removes the entry when there is one. Throws std::runtime_error when it cannot be removed.
    void Disable(const QString& executablePath);
    // True when the entry exists and starts executablePath.
    bool IsEnabled(const QString& executablePath) const;

    QString EntryPath(const QString& executablePath) const;
    // The entry's Exec value for the path: quoted as one argument, with the escapes the
    // desktop-entry format asks for.
    static QString ExecValue(const QString& executablePath);

private:
    QString m_configHome;
};
