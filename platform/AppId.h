#pragma once

#include <QString>

// The program's reverse-DNS name, by which the desktop knows it: its desktop entry
// (net.orvane.Tallivue.desktop), icon and AppStream id, the notifications' desktop-entry hint and the
// autostart entry. The files under desktop/ carry the same name.
inline const QString AppId = QStringLiteral("net.orvane.Tallivue");

// The executable's name as installed. A copy under another name has settings, a running instance and
// an autostart entry of its own.
inline const QString AppExecutableName = QStringLiteral("orvane-tallivue");
