#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// One month as the new portal's month codes name it: "MAR-2007-UnBilled", "FEB-2007-Billed".
struct TDemoMonth
{
    QDate First; // first day of the month
    bool Billed = false;
};

// The usage figures the demo portal shows for a month, volumes in kilobytes.
struct TDemoFigures
{
    qint64 DownloadKB = 0;
    qint64 UploadKB = 0;
    qint64 ChargedKB = 0;
    QString LastUpdate; // "yyyy-MM-dd hh:mm:ss" as the portal writes it
};

// Empty when the text is no month code the portal knows.
std::optional<TDemoMonth> ParseMonthCode(const QString& code);
QString MonthCode(const TDemoMonth& month);

// Plausible figures that depend only on the month code, except that the unbilled figures of the
// current month grow with the days gone by: now says which month is current and how far it is.
TDemoFigures DemoFiguresFor(const TDemoMonth& month, const QDateTime& now);
