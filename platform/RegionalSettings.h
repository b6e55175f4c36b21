#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The user's regional settings as the program sees them: separators, the short date and long time
// formats (in the pattern language of FormatDateTime) and the month, day and AM/PM names.
struct TRegionalSettings
{
    QChar DecimalSeparator;
    QChar TimeSeparator;
    QChar DateSeparator;
    QString ShortDateFormat;
    QString LongTimeFormat;
    QStringList LongMonthNames;  // January first, 12 names
    QStringList ShortMonthNames; // January first, 12 names
    QStringList LongDayNames;    // Monday first (QDate::dayOfWeek() - 1), 7 names
    QStringList ShortDayNames;   // Monday first, 7 names
    QString TimeAMString;
    QString TimePMString;

    bool operator==(const TRegionalSettings&) const = default;

    // Reads the settings of a locale; its ICU-style date and time formats are turned into the pattern
    // language. A two-digit year in the short date becomes four digits, and the time zone is left out
    // of the long time, as in the desktop's own short date and long time.
    static TRegionalSettings FromLocale(const QLocale& locale);
    static TRegionalSettings System();
    // Fixed en_US settings: "." decimals, "m/d/yyyy" short date, "h:nn:ss AMPM" long time.
    static TRegionalSettings English();
};

// Number to text with up to 15 significant digits; fixed notation unless the value is below 0.00001
// or has more than 15 integer digits, then scientific ("1.5E20", "-2.5E-7").
QString FloatToStrGeneral(double x, const TRegionalSettings& rs);

// Number to text with `decimals` decimals and at most 8 significant digits (later digits show as 0),
// rounding half away from zero; more than 8 integer digits give scientific notation.
QString FloatToStrFixed(double x, int decimals, const TRegionalSettings& rs);

// Text to number: blanks, sign, digits with at most one regional decimal separator, an optional
// exponent, blanks, nothing else. Leaves *out alone when the text does not convert.
bool StrToFloat(const QString& text, const TRegionalSettings& rs, double* out);

// Renders a date pattern: d dd ddd dddd ddddd, m mm mmm mmmm (m and mm are minutes right after an
// hour), yy yyyy, h hh, n nn, s ss, AMPM am/pm a/p, c, ":" and "/" for the regional separators,
// quoted text literally; letters in any case, every other character as itself.
QString FormatDateTime(const QString& pattern, const QDateTime& dt, const TRegionalSettings& rs);

// Short date, a blank and the long time; only the date when the time is 00:00:00.
QString DateTimeToStr(const QDateTime& dt, const TRegionalSettings& rs);

// The month chooser's ten items, "mmmm yyyy" of the month of `today` and the nine before, newest first.
QStringList MonthItems(const QDate& today, const TRegionalSettings& rs);
