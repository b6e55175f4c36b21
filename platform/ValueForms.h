#pragma once

#include <QChar>
#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// The text forms that values take in the settings file: the date-time number, the 80-bit time of day,
// colours, yes/no and whole numbers, as the file's original program wrote and read them.

// Days since 30 December 1899 with the time of day as the fraction, taken from the wall-clock reading
// of `dateTime` (no time zone conversion). Days before the zero date count negative with the time of
// day still added as a positive fraction of that day: -1.25 is 29 December 1899, 06:00.
double DateTimeToDays(const QDateTime& dateTime);
// The reverse, in local time, to the nearest millisecond. NaN, infinities and values beyond the
// range of dates give an invalid QDateTime.
QDateTime DaysToDateTime(double days);

// 20 upper-case hex digits: the x87 80-bit extended value of `value` in memory order (the 64-bit
// significand with its explicit integer bit, little-endian, then sign and exponent, little-endian).
// Every double, subnormals included, is exact in that format.
QString EncodeExtended80(double value);
// Decodes the first 20 hex digits (either case). Shorter texts, other characters among the first 20,
// infinities, NaNs and values too large for a double give nullopt; values too small for one round
// to the nearest subnormal or zero.
std::optional<double> DecodeExtended80(const QString& digits);

// The colour-constant name where the colour has one ("clLime"), else the decimal number $00BBGGRR.
// Alpha is ignored.
QString ColorToString(const QColor& color);
// A colour-constant name (letter case ignored) or a number in StringToInt's forms within
// $000000..$FFFFFF; nullopt otherwise.
std::optional<QColor> StringToColor(const QString& text);

// "TRUE", "YES", "Y" / "FALSE", "NO", "N" in any letter case, otherwise a whole number (non-zero is
// yes), otherwise nullopt.
std::optional<bool> StringToBool(const QString& text);

// A whole number as the GUI toolkit's StrToInt reads it: leading blanks, an optional sign, then decimal
// digits or "$" (also "0x") and up to 8 hex digits, which are taken as 32 bits ("$FFFFFFFF" is -1).
// Nothing may follow. Decimal values outside the int range give nullopt.
std::optional<int> StringToInt(const QString& text);

// A stored time of day as a number of days: the 20-digit form first; a value holding characters other
// than hex digits as a decimal number with `decimalSeparator`; anything else (a shorter run of hex
// digits among them) gives nullopt.
std::optional<double> ReadTimeValue(const QString& text, QChar decimalSeparator);
