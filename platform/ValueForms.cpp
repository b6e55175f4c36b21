#include "ValueForms.h"

#include "RegionalSettings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const QDate ZeroDate(1899, 12, 30);
constexpr qint64 MSecsPerDay = 86400000;

// ---- 80-bit extended ------------------------------------------------------------------------------

constexpr int DoubleBias = 1023;
constexpr int ExtendedBias = 16383;

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

bool IsHexDigit(QChar c)
{
    return HexDigitValue(c) >= 0;
}

// ---- Colours --------------------------------------------------------------------------------------

struct TColorName
{
    const char* name;
    quint32 bgr; // $00BBGGRR
};

constexpr std::array<TColorName, 20> ColorNames{{
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
}};

} // namespace

double DateTimeToDays(const QDateTime& dateTime)
{
    const double days = double(ZeroDate.daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(MSecsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DaysToDateTime(double days)
{
    // Far beyond any date QDate can hold, and keeps the millisecond count inside 64 bits.
    if (!std::isfinite(days) || std::fabs(days) > 1e12)
        return {};
    const double whole = std::trunc(days);
    qint64 msecs = std::llround(std::fabs(days - whole) * double(MSecsPerDay));
    QDate date = ZeroDate.addDays(qint64(whole));
    if (msecs >= MSecsPerDay) {
        // Rounded up to the next midnight; the time of day always runs forward, before the zero date too.
        date = date.addDays(1);
        msecs -= MSecsPerDay;
    }
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::LocalTime);
}

QString EncodeExtended80(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int doubleExponent = int((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);

    std::uint64_t significand = 0;
    int exponent = 0; // biased, 15 bits
    if (doubleExponent == 0x7FF) {
        // Infinity keeps only the integer bit; a NaN keeps its payload below it (a quiet NaN sets the
        // top fraction bit, as the hardware does).
        exponent = 0x7FFF;
        significand = (std::uint64_t(1) << 63) | (fraction << 11);
    } else if (doubleExponent != 0) {
        exponent = doubleExponent - DoubleBias + ExtendedBias;
        significand = (std::uint64_t(1) << 63) | (fraction << 11);
    } else if (fraction != 0) {
        // A subnormal double is a normal extended value: move its leading one to the integer bit.
        const int top = 63 - std::countl_zero(fraction); // 0..51
        significand = fraction << (63 - top);
        exponent = top - 1074 + ExtendedBias;
    }
    const int signExponent = (negative ? 0x8000 : 0) | exponent;

    QString out;
    out.reserve(20);
    const auto addByte = [&out](unsigned byte) {
        static const char digits[] = "0123456789ABCDEF";
        out += QLatin1Char(digits[byte >> 4]);
        out += QLatin1Char(digits[byte & 0xF]);
    };
    for (int i = 0; i < 8; ++i)
        addByte(unsigned(significand >> (8 * i)) & 0xFF);
    addByte(unsigned(signExponent) & 0xFF);
    addByte(unsigned(signExponent >> 8) & 0xFF);
    return out;
}

std::optional<double> DecodeExtended80(const QString& digits)
{
    if (digits.size() < 20)
        return std::nullopt;
    std::array<unsigned, 10> bytes{};
    for (int i = 0; i < 10; ++i) {
        const int high = HexDigitValue(digits.at(2 * i));
        const int low = HexDigitValue(digits.at(2 * i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = unsigned(high * 16 + low);
    }
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i)
        significand = (significand << 8) | bytes[i];
    const unsigned signExponent = bytes[8] | (bytes[9] << 8);
    const bool negative = (signExponent & 0x8000) != 0;
    const int exponent = int(signExponent & 0x7FFF);

    if (exponent == 0x7FFF)
        return std::nullopt;
    if (significand == 0)
        return negative ? -0.0 : 0.0;

    // value = significand * 2^scale; the extended denormals (exponent 0) share the scale of exponent 1.
    // The integer bit is taken at its face value, so an unnormal reads as the number its bits say.
    int scale = std::max(exponent, 1) - ExtendedBias - 63;
    const int lead = std::countl_zero(significand);
    significand <<= lead;
    scale -= lead;
    // Now the top bit is set: value = 1.xxx * 2^(scale + 63).
    const int unbiased = scale + 63;
    if (unbiased > DoubleBias)
        return std::nullopt;

    // Bits of the significand a double keeps: 53 for a normal result, fewer towards and below the
    // smallest subnormal.
    const int keep = unbiased >= 1 - DoubleBias ? 53 : 53 - (1 - DoubleBias - unbiased);
    const int drop = 64 - keep;
    std::uint64_t kept = 0;
    bool roundUp = false;
    if (drop < 64) {
        kept = significand >> drop;
        const std::uint64_t rest = drop == 0 ? 0 : significand << (64 - drop);
        const std::uint64_t half = std::uint64_t(1) << 63;
        roundUp = rest > half || (rest == half && (kept & 1) != 0);
    } else if (drop == 64) {
        // Below half the smallest subnormal only a value above one half of it rounds up.
        const std::uint64_t half = std::uint64_t(1) << 63;
        roundUp = significand > half;
    }
    if (roundUp)
        ++kept;
    // Exact: `kept` has at most 54 bits and the result is a multiple of the smallest subnormal.
    const double magnitude = std::ldexp(double(kept), scale + drop);
    if (std::isinf(magnitude))
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

QString ColorToString(const QColor& color)
{
    const QRgb rgb = color.rgb();
    const quint32 bgr = quint32(qBlue(rgb)) << 16 | quint32(qGreen(rgb)) << 8 | quint32(qRed(rgb));
    for (const TColorName& entry : ColorNames) {
        if (entry.bgr == bgr)
            return QString::fromLatin1(entry.name);
    }
    return QString::number(bgr);
}

std::optional<QColor> StringToColor(const QString& text)
{
    for (const TColorName& entry : ColorNames) {
        if (text.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return QColor(int(entry.bgr & 0xFF), int((entry.bgr >> 8) & 0xFF), int(entry.bgr >> 16));
    }
    const std::optional<int> number = StringToInt(text);
    // Above $00FFFFFF lie the toolkit's system and special colours, which have no fixed RGB.
    if (!number || *number < 0 || *number > 0xFFFFFF)
        return std::nullopt;
    return QColor(*number & 0xFF, (*number >> 8) & 0xFF, (*number >> 16) & 0xFF);
}

std::optional<bool> StringToBool(const QString& text)
{
    static const char* const yes[] = {"TRUE", "YES", "Y"};
    static const char* const no[] = {"FALSE", "NO", "N"};
    for (const char* word : yes) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* word : no) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    }
    if (const std::optional<int> number = StringToInt(text))
        return *number != 0;
    return std::nullopt;
}

std::optional<int> StringToInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text.at(i) == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return std::nullopt;

    // Leading zeros never overflow, so the limits below count significant digits only.
    qint64 value = 0;
    const qint64 limit = hex ? qint64(0xFFFFFFFF) : qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        const int digit = hex ? HexDigitValue(c) : (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > limit)
            return std::nullopt;
    }
    if (hex) {
        // Hex digits give the 32 bits of the number; the sign applies afterwards, wrapping as well.
        const auto bits = quint32(value);
        return negative ? int(0u - bits) : int(bits);
    }
    if (negative)
        return int(-value);
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

std::optional<double> ReadTimeValue(const QString& text, QChar decimalSeparator)
{
    if (std::optional<double> days = DecodeExtended80(text))
        return days;
    if (std::all_of(text.begin(), text.end(), IsHexDigit))
        return std::nullopt;
    TRegionalSettings rs = TRegionalSettings::English();
    rs.DecimalSeparator = decimalSeparator;
    double days = 0;
    if (!StrToFloat(text, rs, &days))
        return std::nullopt;
    return days;
}
