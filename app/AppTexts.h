#pragma once

#include <QString>

// Fixed texts of the program: its names, credits and the version text.
namespace AppTexts {

inline const QString DisplayName = QStringLiteral("Orvane Tallivue");
inline const QString AuthorCredit = QStringLiteral("by Tallivue Labs");
// The program's title: message boxes, notifications, and the tray icon's hint until the first check.
inline const QString ApplicationTitle = DisplayName + QLatin1Char(' ') + AuthorCredit;
inline const QString VersionLabelTemplate = QStringLiteral("Version: %s ");

// The executable's file version, four numbers joined by points.
QString FileVersion();

// Fills a caption template: "%s" takes the argument, "%%" is a percent sign, anything else stays.
// A template without a placeholder comes back unchanged.
QString FormatTemplate(const QString& templ, const QString& arg);

} // namespace AppTexts
