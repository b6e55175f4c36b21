#pragma once

#include <QString>

// Fixed texts of the program: its names, credits and the version text.
namespace AppTexts {

inline const QString DisplayName = QStringLiteral("Orvane Tallivue");
inline const QString AuthorCredit = QStringLiteral("by Tallivue Labs");
// The program's title: message boxes, notifications, and the tray icon's hint until the first check.
inline const QString ApplicationTitle = DisplayName + QLatin1Char(' ') + AuthorCredit;
inline const QString VersionLabelTemplate = QStringLiteral("Version: %s ");

// The program's own web and mail addresses.
inline const QString HomePageAddress = QStringLiteral("https://tallivue.orvane.example/");
inline const QString AuthorMailAddress = QStringLiteral("tallivue@orvane.example");
inline const QString DonationPageAddress = QStringLiteral("https://tallivue.orvane.example/donate");

// The default key that scrambles passwords where no keyring answers (14 printable characters, no
// blanks). It only disguises: the keyring is what protects a password.
inline const QByteArray DefaultCipherKey = QByteArrayLiteral("Tq7#Vz!kR2m@Lp");

// The executable's file version, four numbers joined by points.
QString FileVersion();

// Fills a caption template: "%s" takes the argument, "%%" is a percent sign, anything else stays.
// A template without a placeholder comes back unchanged.
QString FormatTemplate(const QString& templ, const QString& arg);

} // namespace AppTexts
