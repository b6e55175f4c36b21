#pragma once

#include <QString>

// The "start with the desktop session" entry: an XDG autostart file per user, named by the program's
// reverse-DNS name (net.orvane.Tallivue.desktop). A copy under another executable name has settings of
// its own and gets an entry of its own, net.orvane.Tallivue.<name>.desktop. Per-user because a
// machine-wide entry would need administrator rights.
//
// Earlier versions named the entry after the executable (orvane-tallivue.desktop). Such an entry would
// start the program a second time at login, so writing or removing the entry also removes it, when it
// is one this class wrote.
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
    // Where earlier versions kept the entry.
    QString LegacyEntryPath(const QString& executablePath) const;
    // The entry's Exec value for the path: quoted as one argument, with the escapes the
    // desktop-entry format asks for.
    static QString ExecValue(const QString& executablePath);

private:
    void RemoveEntry(const QString& entryPath) const;
    void RemoveLegacyEntry(const QString& executablePath) const;

    QString m_configHome;
};
