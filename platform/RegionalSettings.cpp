/*
 * Turns a locale into TRegionalSettings and uses those settings to write and read numbers and to
 * render dates. FromLocale takes the separators from Qt's short date and long time formats and
 * rewrites both formats, character by character, into the program's own pattern language.
 * AppendFormatted later renders that language with the same settings, so the two must agree on
 * which letters and characters carry a meaning. Numbers become correctly rounded decimal digits
 * with an exponent, are rounded further where needed, and are then laid out by Fixed or Scientific
 * with the regional decimal separator; StrToFloat checks the text itself before handing a plain
 * form to from_chars.
 */
#include "RegionalSettings.h"

#include <QTime>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// ---- Regional settings from a locale -------------------------------------------------------------

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The first punctuation or symbol outside quotes: the separator between the fields of a format.
// Direction marks and other format characters (as in Arabic dates) are not separators.
QChar FindSeparator(const QString& qtFormat, QChar fallback)
{
    // Quote state toggles on each single quote, so in "dd.MM.yyyy" the result is '.', while
    // punctuation inside 'quoted text' is never taken.
    bool quoted = false;
    for (QChar c : qtFormat) {
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && !c.isSpace() && (c.isPunct() || c.isSymbol())) {
            return c;
        }
    }
    return fallback;
}

int RunLength(const QString& s, qsizetype i)
{
    qsizetype j = i;
    // Length of the run of equal characters starting at i, e.g. 4 for "yyyy" at its start; at
    // least 1 whenever i is inside the string.
    while (j < s.size() && s.at(j) == s.at(i))
        ++j;
    return int(j - i);
}

// Literal text of a converted format. Letters and the characters the pattern language gives a meaning
// to go into quotes; everything else is written as it is.
class TLiteralWriter
{
public:
    // Holds a reference to the output, so the writer must not outlive it. Literal text is buffered
    // in m_text and only written, quoted where needed, when a token arrives or Flush is called,
    // which keeps literals and tokens in their original order.
    explicit TLiteralWriter(QString& out) : m_out(out) {}

    void Add(QChar c)
    {
        // After a dropped field, blanks are swallowed until the first other character, which ends
        // the skipping.
        if (m_skipSpace && c.isSpace())
            return;
        m_skipSpace = false;
        m_text += c;
    }

    // Drops the blanks before a left-out field and those after it.
    void DropSpaceAround()
    {
        // Blanks are trimmed from the pending text, and after flushing also from what was already
        // written, because they may have been written before the dropped field was reached.
        while (!m_text.isEmpty() && m_text.back().isSpace())
            m_text.chop(1);
        Flush();
        while (!m_out.isEmpty() && m_out.back().isSpace())
            m_out.chop(1);
        m_skipSpace = true;
    }

    void Flush()
    {
        QString quoted;
        auto closeQuotes = [&] {
            if (!quoted.isEmpty())
                m_out += u'"' + quoted + u'"';
            quoted.clear();
        };
        for (QChar c : m_text) {
            // AppendFormatted closes quoted text at the next matching quote of either kind, so a
            // double quote is written inside single quotes instead.
            if (c == u'"') {
                // A double quote cannot stand inside "...".
                closeQuotes();
                m_out += QStringLiteral("'\"'");
            } else if (IsAsciiLetter(c) || c == u'/' || c == u':' || c == u'\'') {
                quoted += c;
            } else {
                closeQuotes();
                m_out += c;
            }
        }
        closeQuotes();
        m_text.clear();
    }

    void Token(const QString& t)
    {
        // Pending literal text goes out before the token so it keeps its place, and a token ends
        // any blank skipping started by DropSpaceAround.
        Flush();
        m_skipSpace = false;
        m_out += t;
    }

private:
    QString& m_out;
    QString m_text;
    bool m_skipSpace = false;
};

// Turns one of Qt's date or time formats into the pattern language. `separator` is the locale's field
// separator in that format; it becomes `placeholder` ("/" or ":"), which renders the regional one.
QString ConvertQtFormat(const QString& f, QChar separator, QChar placeholder, bool fourDigitYear)
{
    QString out;
    TLiteralWriter literal(out);
    auto token = [&](const QString& t) { literal.Token(t); };

    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        if (c == u'\'') {
            // Quoted text; '' stands for one quote, inside quotes or out.
            if (i + 1 < f.size() && f.at(i + 1) == u'\'') {
                literal.Add(u'\'');
                i += 2;
                continue;
            }
            ++i;
            while (i < f.size()) {
                if (f.at(i) == u'\'') {
                    if (i + 1 < f.size() && f.at(i + 1) == u'\'') {
                        literal.Add(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal.Add(f.at(i));
                ++i;
            }
            continue;
        }
        if (!IsAsciiLetter(c)) {
            // The regional separator becomes the placeholder, e.g. "dd.MM.yy" with separator '.'
            // becomes "dd/mm/yyyy", and "/" renders as the DateSeparator taken from the same
            // format.
            if (c == separator) {
                token(QString(placeholder));
            } else {
                literal.Add(c);
            }
            ++i;
            continue;
        }

        // Qt's letters map onto the pattern language: M (month) becomes m, m (minutes) becomes n,
        // and h and H both become h, because the pattern language decides 12- or 24-hour by the
        // presence of AMPM.
        const int run = RunLength(f, i);
        int used = 1;
        switch (c.unicode()) {
        case u'd':
            // Capped at four so that a longer run of d never becomes "ddddd", which the pattern
            // language reads as the whole short date; the rest of the run starts a new token.
            used = qMin(run, 4);
            token(QString(used, u'd'));
            break;
        case u'M':
            used = qMin(run, 4);
            token(QString(used, u'm'));
            break;
        case u'y':
            // A run of three gives "yy" (or "yyyy") for two letters, and the third y is written as
            // a literal; a single y is only a literal.
            if (run >= 4) {
                used = 4;
                token(QStringLiteral("yyyy"));
            } else if (run >= 2) {
                used = 2;
                token(fourDigitYear ? QStringLiteral("yyyy") : QStringLiteral("yy"));
            } else {
                literal.Add(c);
            }
            break;
        case u'h':
        case u'H':
            used = qMin(run, 2);
            token(QString(used, u'h'));
            break;
        case u'm':
            used = qMin(run, 2);
            token(QString(used, u'n'));
            break;
        case u's':
            used = qMin(run, 2);
            token(QString(used, u's'));
            break;
        case u'z':
            // Milliseconds have no place in the pattern language.
            used = run >= 3 ? 3 : 1;
            break;
        case u'a':
        case u'A':
            // "ap" or "AP" is consumed as two letters, a lone a or A as one; both become the
            // regional AM/PM text.
            used = (i + 1 < f.size() && (f.at(i + 1) == u'p' || f.at(i + 1) == u'P')) ? 2 : 1;
            token(QStringLiteral("AMPM"));
            break;
        case u't':
            // The time zone is no part of the long time.
            used = run;
            literal.DropSpaceAround();
            break;
        default:
            // Letters with no meaning here are kept as text; Flush quotes them so the pattern
            // language does not read them.
            used = run;
            for (int k = 0; k < run; ++k)
                literal.Add(c);
            break;
        }
        i += used;
    }
    literal.Flush();
    // The trim removes blanks left at either end, such as those before a dropped time zone at the
    // end.
    return out.trimmed();
}

QStringList Names(const QLocale& locale, int count, QLocale::FormatType type, bool months)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << (months ? locale.standaloneMonthName(i, type) : locale.standaloneDayName(i, type));
    return names;
}

// ---- Number texts -------------------------------------------------------------------------------

// A positive finite value as 0.D x 10^Exponent, D being `significant` correctly rounded digits.
struct TDecimal
{
    std::string Digits;
    int Exponent = 0;
};

TDecimal ToDecimal(double positive, int significant)
{
    char buf[64];
    // With significant - 1 digits after the point, e.g. 1234.5 with 15 gives
    // "1.23450000000000e+03": the digits are "123450000000000" and the exponent is 3 + 1 = 4, i.e.
    // 0.12345 x 10^4.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, positive);
    TDecimal d;
    const std::string s(buf);
    const auto e = s.find('e');
    for (std::size_t k = 0; k < e; ++k) {
        if (s[k] != '.')
            d.Digits += s[k];
    }
    d.Exponent = std::stoi(s.substr(e + 1)) + 1;
    return d;
}

void TrimTrailingZeros(std::string& digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
}

QString NonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Mantissa with the decimal separator only when needed, "E", and the exponent, signed only when negative.
QString Scientific(bool negative, const std::string& digits, int exponent, QChar sep)
{
    QString s = negative ? QStringLiteral("-") : QString();
    // Needs at least one digit; callers only pass digits of a non-zero value with trailing zeros
    // trimmed, so the first digit is never 0. Exponent - 1 turns 0.D back into D.DDD, e.g. digits
    // "15" with exponent 21 give "1.5E20".
    s += QLatin1Char(digits[0]);
    if (digits.size() > 1)
        s += sep + QString::fromLatin1(digits.data() + 1, qsizetype(digits.size() - 1));
    s += QLatin1Char('E') + QString::number(exponent - 1);
    return s;
}

// Fixed notation of 0.digits x 10^exponent with `decimals` decimals; missing digits are zeros.
QString Fixed(bool negative, const std::string& digits, int exponent, int decimals, QChar sep)
{
    // Position k stands for the k-th digit of 0.D, so digits "5" with exponent -1 and 2 decimals
    // give "0" and then digitAt(-1) = 0 and digitAt(0) = 5, i.e. "0.05".
    auto digitAt = [&](int pos) -> QChar {
        return pos >= 0 && pos < int(digits.size()) ? QLatin1Char(digits[std::size_t(pos)])
                                                    : QLatin1Char('0');
    };
    QString s = negative ? QStringLiteral("-") : QString();
    if (exponent <= 0) {
        s += u'0';
    } else {
        for (int pos = 0; pos < exponent; ++pos)
            s += digitAt(pos);
    }
    if (decimals > 0) {
        s += sep;
        for (int k = 0; k < decimals; ++k)
            s += digitAt(exponent + k);
    }
    return s;
}

// ---- Date texts ---------------------------------------------------------------------------------

bool StartsWithNoCase(const QString& s, qsizetype i, QLatin1String word)
{
    return QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Any AM/PM specifier outside quotes turns the hours of the whole pattern into 12-hour ones.
bool HasAmPm(const QString& p)
{
    QChar quote;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        // Both quote kinds hide their content, matching how AppendFormatted treats quoted text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if ((c == u'a' || c == u'A') && (StartsWithNoCase(p, i, QLatin1String("AMPM")) ||
                                                StartsWithNoCase(p, i, QLatin1String("AM/PM")) ||
                                                StartsWithNoCase(p, i, QLatin1String("A/P")))) {
            return true;
        }
    }
    return false;
}

QString TwoDigits(int n)
{
    // Pads to two digits only; a value of 100 or more keeps all its digits.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString NameAt(const QStringList& names, int oneBased)
{
    // An empty name for an index out of range, e.g. dayOfWeek() of an invalid date.
    return oneBased >= 1 && oneBased <= names.size() ? names.at(oneBased - 1) : QString();
}

// Nested formats ("c", "ddddd") expand at most two levels deep, so a short date format holding "c"
// cannot recurse for ever.
constexpr int MaxNesting = 2;

void AppendFormatted(QString& out, const QString& p, const QDateTime& dt, const TRegionalSettings& rs,
                     int level)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    // Decided once over the whole pattern, so "hh" before a later AMPM is also 12-hour; nested
    // formats decide again for their own pattern.
    const bool twelveHour = HasAmPm(p);
    QChar lastToken;

    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p.at(i);
        if (c == u'\'' || c == u'"') {
            // A quote with no closing one runs to the end of the pattern.
            qsizetype end = p.indexOf(c, i + 1);
            if (end < 0)
                end = p.size();
            out += QStringView(p).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'/') {
            out += rs.DateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += rs.TimeSeparator;
            ++i;
            continue;
        }
        if (!IsAsciiLetter(c)) {
            out += c;
            ++i;
            continue;
        }

        // A run of one letter in any case is one specifier.
        qsizetype end = i + 1;
        // A run is case-insensitive, so "Dd" is one specifier of count 2.
        while (end < p.size() && p.at(end).toUpper() == c.toUpper())
            ++end;
        const int count = int(end - i);
        QChar token = c.toUpper();
        // Only letter runs update lastToken, so in "hh:mm" the ':' does not stand between them and
        // mm is minutes; in "mm/dd" it is the month.
        if (token == u'M' && lastToken == u'H')
            token = u'N';
        lastToken = token;

        switch (token.unicode()) {
        case u'D':
            if (count == 1)
                out += QString::number(date.day());
            else if (count == 2)
                out += TwoDigits(date.day());
            else if (count == 3)
                out += NameAt(rs.ShortDayNames, date.dayOfWeek());
            else if (count == 4)
                out += NameAt(rs.LongDayNames, date.dayOfWeek());
            else if (level < MaxNesting)
                AppendFormatted(out, rs.ShortDateFormat, dt, rs, level + 1);
            break;
        case u'M':
            if (count == 1)
                out += QString::number(date.month());
            else if (count == 2)
                out += TwoDigits(date.month());
            else if (count == 3)
                out += NameAt(rs.ShortMonthNames, date.month());
            else
                out += NameAt(rs.LongMonthNames, date.month());
            break;
        case u'Y':
            // One or two Y give the year modulo 100 as two digits; three or more give at least
            // four digits, e.g. "yyy" renders the full year.
            if (count <= 2)
                out += TwoDigits(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case u'H': {
            int hour = time.hour();
            if (twelveHour) {
                // 12-hour clock: hour 0 shows as 12 and hour 13 as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : TwoDigits(hour);
            break;
        }
        case u'N':
            out += count == 1 ? QString::number(time.minute()) : TwoDigits(time.minute());
            break;
        case u'S':
            out += count == 1 ? QString::number(time.second()) : TwoDigits(time.second());
            break;
        case u'C':
            if (level < MaxNesting) {
                AppendFormatted(out, rs.ShortDateFormat, dt, rs, level + 1);
                // The time is appended only when hours, minutes or seconds are non-zero;
                // milliseconds are not looked at.
                if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
                    out += u' ';
                    AppendFormatted(out, rs.LongTimeFormat, dt, rs, level + 1);
                }
            }
            break;
        case u'A': {
            const bool pm = time.hour() >= 12;
            // The run of letters counted above does not fit these specifiers, since "AMPM" is A
            // followed by M, so end is set to each specifier's own length. AM/PM copies two
            // letters of the pattern (at i for AM, at i + 3 for PM), A/P copies one, and a lone A
            // is written as itself.
            if (StartsWithNoCase(p, i, QLatin1String("AMPM"))) {
                out += pm ? rs.TimePMString : rs.TimeAMString;
                end = i + 4;
            } else if (StartsWithNoCase(p, i, QLatin1String("AM/PM"))) {
                // The letters keep the case the pattern writes them in.
                out += QStringView(p).mid(pm ? i + 3 : i, 2);
                end = i + 5;
            } else if (StartsWithNoCase(p, i, QLatin1String("A/P"))) {
                out += p.at(pm ? i + 2 : i);
                end = i + 3;
            } else {
                out += c;
                end = i + 1;
            }
            break;
        }
        default:
            // Any other letter run is written as it stands.
            out += QStringView(p).mid(i, count);
            break;
        }
        i = end;
    }
}

} // namespace

TRegionalSettings TRegionalSettings::FromLocale(const QLocale& locale)
{
    TRegionalSettings rs;
    const QString decimal = locale.decimalPoint();
    // The first character of the locale's decimal point, or '.' when it gives none.
    rs.DecimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.at(0);

    const QString qtDate = locale.dateFormat(QLocale::ShortFormat);
    const QString qtTime = locale.timeFormat(QLocale::LongFormat);
    rs.DateSeparator = FindSeparator(qtDate, u'/');
    rs.TimeSeparator = FindSeparator(qtTime, u':');
    // Each format is converted with the separator found in that same format; the two-digit year is
    // widened only in the date.
    rs.ShortDateFormat = ConvertQtFormat(qtDate, rs.DateSeparator, u'/', true);
    rs.LongTimeFormat = ConvertQtFormat(qtTime, rs.TimeSeparator, u':', false);

    rs.LongMonthNames = Names(locale, 12, QLocale::LongFormat, true);
    rs.ShortMonthNames = Names(locale, 12, QLocale::ShortFormat, true);
    rs.LongDayNames = Names(locale, 7, QLocale::LongFormat, false);
    rs.ShortDayNames = Names(locale, 7, QLocale::ShortFormat, false);
    rs.TimeAMString = locale.amText();
    rs.TimePMString = locale.pmText();
    return rs;
}

TRegionalSettings TRegionalSettings::System()
{
    return FromLocale(QLocale::system());
}

TRegionalSettings TRegionalSettings::English()
{
    TRegionalSettings rs;
    rs.DecimalSeparator = u'.';
    rs.TimeSeparator = u':';
    rs.DateSeparator = u'/';
    rs.ShortDateFormat = QStringLiteral("m/d/yyyy");
    rs.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    rs.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
    rs.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    rs.LongDayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    rs.ShortDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    rs.TimeAMString = QStringLiteral("AM");
    rs.TimePMString = QStringLiteral("PM");
    return rs;
}

QString FloatToStrGeneral(double x, const TRegionalSettings& rs)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    if (x == 0)
        return QStringLiteral("0");

    // Fifteen significant digits with trailing zeros removed, e.g. 0.1 gives digits "1" and
    // exponent 0.
    TDecimal d = ToDecimal(std::fabs(x), 15);
    TrimTrailingZeros(d.Digits);
    const bool negative = x < 0;
    // 0.D x 10^-4 is the smallest magnitude at or above 0.00001.
    if (d.Exponent > 15 || d.Exponent < -4)
        return Scientific(negative, d.Digits, d.Exponent, rs.DecimalSeparator);
    // Digits past the integer part become decimals, e.g. 0.00001 gives digits "1" and exponent -4,
    // so 1 - (-4) = 5 decimals, i.e. "0.00001"; 0.000001 has exponent -5 and goes to Scientific as
    // "1E-6".
    const int decimals = qMax(0, int(d.Digits.size()) - d.Exponent);
    return Fixed(negative, d.Digits, d.Exponent, decimals, rs.DecimalSeparator);
}

QString FloatToStrFixed(double x, int decimals, const TRegionalSettings& rs)
{
    if (!std::isfinite(x))
        return NonFinite(x);
    // Decimals are held to 0..18.
    decimals = qBound(0, decimals, 18);
    // Zero, including -0.0, shows as unsigned zeros, e.g. "0.00" for two decimals.
    if (x == 0)
        return Fixed(false, {}, 0, decimals, rs.DecimalSeparator);

    // Two roundings on purpose: to 18 digits first, then half away from zero on those digits.
    TDecimal d = ToDecimal(std::fabs(x), 18);
    // Digits kept are the integer digits plus the decimals, never more than 8. With 18 digits and
    // keep at most 8, Digits[keep] is always in range. Example: 2.345 with 2 decimals has exponent
    // 1, keep 3, and digit '5' rounds "234" up to "235", i.e. "2.35"; 123456789.5 keeps 8 and
    // becomes "12345679" with exponent 9.
    const int keep = qMin(8, d.Exponent + decimals);
    // The value lies below the last kept decimal, e.g. 0.0004 with 2 decimals has exponent -3 and
    // keep -1, so it becomes zero.
    if (keep < 0) {
        d.Digits.clear();
    } else {
        const bool up = d.Digits[std::size_t(keep)] >= '5';
        d.Digits.resize(std::size_t(keep));
        if (up) {
            int k = keep - 1;
            while (k >= 0 && d.Digits[std::size_t(k)] == '9')
                d.Digits[std::size_t(k--)] = '0';
            if (k >= 0) {
                ++d.Digits[std::size_t(k)];
            } else {
                // Every kept digit was 9, so the carry adds a digit in front, e.g. 9.996 with 2
                // decimals gives "1000", exponent 2, i.e. "10.00"; 0.005 with 2 decimals gives
                // keep 0 and ends as "1" with exponent -1, i.e. "0.01".
                d.Digits.insert(d.Digits.begin(), '1');
                ++d.Exponent;
            }
        }
    }
    TrimTrailingZeros(d.Digits);
    // Rounded away entirely, e.g. -0.001 with 2 decimals, so the result is zero without a sign.
    if (d.Digits.empty())
        return Fixed(false, {}, 0, decimals, rs.DecimalSeparator);

    const bool negative = x < 0;
    // Nine or more integer digits ignore `decimals`, e.g. "1.2345679E8".
    if (d.Exponent > 8)
        return Scientific(negative, d.Digits, d.Exponent, rs.DecimalSeparator);
    return Fixed(negative, d.Digits, d.Exponent, decimals, rs.DecimalSeparator);
}

bool StrToFloat(const QString& text, const TRegionalSettings& rs, double* out)
{
    // Checked here character by character and handed to from_chars in its own ("C") form.
    std::string plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto at = [&](qsizetype k) { return k < n ? text.at(k) : QChar(); };
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };

    // Only the plain blank is skipped, not tabs or other white space.
    while (at(i) == u' ')
        ++i;
    bool negative = false;
    if (at(i) == u'+' || at(i) == u'-') {
        negative = at(i) == u'-';
        ++i;
    }
    int mantissaDigits = 0;
    while (isDigit(at(i))) {
        plain += char(at(i).unicode());
        ++mantissaDigits;
        ++i;
    }
    // Past the end at() gives a null QChar, which must not match a null separator.
    if (!at(i).isNull() && at(i) == rs.DecimalSeparator) {
        plain += '.';
        ++i;
        while (isDigit(at(i))) {
            plain += char(at(i).unicode());
            ++mantissaDigits;
            ++i;
        }
    }
    // At least one digit on either side of the separator, so "5." and ".5" convert but "." and ""
    // do not.
    if (mantissaDigits == 0)
        return false;
    if (at(i) == u'e' || at(i) == u'E') {
        plain += 'e';
        ++i;
        if (at(i) == u'+' || at(i) == u'-') {
            plain += char(at(i).unicode());
            ++i;
        }
        // An exponent needs digits, so "1e" and "1e+" are rejected.
        if (!isDigit(at(i)))
            return false;
        while (isDigit(at(i))) {
            plain += char(at(i).unicode());
            ++i;
        }
    }
    while (at(i) == u' ')
        ++i;
    // Anything else left rejects the whole text, e.g. a thousands separator as in "1,000".
    if (i != n)
        return false;

    double value = 0;
    const char* first = plain.data();
    const char* last = first + plain.size();
    const auto result = std::from_chars(first, last, value);
    // Both overflow and underflow of a double report out of range, so the text is read again as
    // long double to tell them apart: a magnitude below 1 is tiny and rounds to a double near or
    // at zero, while a wider value is too large. When even the long double is out of range, a
    // negative exponent marks it tiny.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large does not convert.
        long double wide = 0;
        const auto wideResult = std::from_chars(first, last, wide);
        const bool tiny =
            wideResult.ec == std::errc() ? std::fabs(wide) < 1.0L : plain.find("e-") != std::string::npos;
        if (!tiny)
            return false;
        value = wideResult.ec == std::errc() ? double(wide) : 0.0;
    } else if (result.ec != std::errc() || result.ptr != last) {
        return false;
    }
    *out = negative ? -value : value;
    return true;
}

QString FormatDateTime(const QString& pattern, const QDateTime& dt, const TRegionalSettings& rs)
{
    QString out;
    AppendFormatted(out, pattern, dt, rs, 0);
    return out;
}

QString DateTimeToStr(const QDateTime& dt, const TRegionalSettings& rs)
{
    return FormatDateTime(QStringLiteral("c"), dt, rs);
}

QStringList MonthItems(const QDate& today, const TRegionalSettings& rs)
{
    QStringList items;
    // Starting from day 1 keeps the day at 1 as months are stepped back, so addMonths never has to
    // shorten it; the time of day plays no part in "mmmm yyyy".
    QDate month(today.year(), today.month(), 1);
    for (int k = 0; k < 10; ++k) {
        items << FormatDateTime(QStringLiteral("mmmm yyyy"), QDateTime(month, QTime(0, 0), Qt::UTC), rs);
        month = month.addMonths(-1);
    }
    return items;
}
