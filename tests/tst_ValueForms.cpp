/*
 * Checks the text forms that settings values take and the conversions back: date-times as day
 * numbers, doubles as 20 hex digits of the 80-bit extended format, colours as names or numbers,
 * yes/no words and whole numbers, and ReadTimeValue, which accepts either 20 digits or a decimal.
 * Each data slot fills a table of rows that its partner slot fetches and checks, and a conversion
 * that can fail is expected to give an empty optional. Two slots use random bit patterns instead:
 * one round-trips finite doubles, and one checks both directions against the hardware when long
 * double is the x87 format. The last slot sends a time of day through each form in turn.
 */
#include "ValueForms.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

// The text forms of settings values: date-time numbers, the 80-bit time form, colours, yes/no and
// whole numbers.
class TestValueForms : public QObject
{
    Q_OBJECT

private slots:
    void dateTimeDays_data();
    void dateTimeDays();
    void daysToDateTimeRounds_data();
    void daysToDateTimeRounds();
    void encodeExtended80_data();
    void encodeExtended80();
    void decodeExtended80_data();
    void decodeExtended80();
    void extended80RoundTrip();
    void extended80AgainstHardware();
    void colours_data();
    void colours();
    void stringToColor_data();
    void stringToColor();
    void stringToBool_data();
    void stringToBool();
    void stringToInt_data();
    void stringToInt();
    void readTimeValue_data();
    void readTimeValue();
    void timeOfDayThroughTheForms();
};

namespace {

// QDateTime built from a date and a time alone is in local time, which is the spec DaysToDateTime
// is expected to return.
QDateTime At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Doubles are compared by bit pattern because QCOMPARE on doubles is fuzzy: it would let a
// one-unit rounding error pass and cannot tell zero from negative zero.
std::uint64_t Bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// The 20-digit form of an 80-bit value given by its parts.
QString Extended(std::uint64_t significand, unsigned signExponent)
{
    QString out;
    // Each pass shifts byte i of the significand down and writes it as two hex digits, lowest byte
    // first, which is the memory order that extended80AgainstHardware compares against.
    for (int i = 0; i < 8; ++i)
        out += QStringLiteral("%1").arg(unsigned(significand >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0'));
    // The sign-and-exponent word follows, also low byte first. Its top bit, 0x8000, is the sign.
    // For example, Extended(1 << 63, 0x3FFF) gives seven 00 bytes followed by 80, FF and 3F, which
    // is what the row for 1 expects.
    out += QStringLiteral("%1").arg(signExponent & 0xFF, 2, 16, QLatin1Char('0'));
    out += QStringLiteral("%1").arg(signExponent >> 8, 2, 16, QLatin1Char('0'));
    // Upper case is the form the encoder must write; the decoder must also accept lower case.
    return out.toUpper();
}

} // namespace

void TestValueForms::dateTimeDays_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("days");

    // A day number counts whole days from the zero date, and the time of day is the fraction, so
    // 12:00 is half a day.
    QTest::newRow("zero date") << At(1899, 12, 30, 0, 0) << 0.0;
    QTest::newRow("noon of the zero date") << At(1899, 12, 30, 12, 0) << 0.5;
    // 01:55 is 115 of the 1440 minutes in a day.
    QTest::newRow("01:55") << At(1899, 12, 30, 1, 55) << 115.0 / 1440;
    // 86 399 999 of the 86 400 000 milliseconds in a day, so millisecond precision must hold at
    // the very end of the day.
    QTest::newRow("last millisecond") << At(1899, 12, 30, 23, 59, 59, 999) << 86399999.0 / 86400000;
    QTest::newRow("1900-01-01") << At(1900, 1, 1, 0, 0) << 2.0;
    // 18:00 adds 0.75 to the whole-day count.
    QTest::newRow("leap day evening") << At(2024, 3, 1, 18, 0) << 45352.75;
    // Before the zero date the day counts down while the time of day still counts up.
    QTest::newRow("day before, 06:00") << At(1899, 12, 29, 6, 0) << -1.25;
    // The whole part, -2, picks the day and the fraction's size, 0.75, picks the time. Likewise
    // -1.25 above is day -1 at 06:00.
    QTest::newRow("two days before, 18:00") << At(1899, 12, 28, 18, 0) << -2.75;
}

void TestValueForms::dateTimeDays()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, days);
    // Each row is checked both ways: the number from the date-time, then the date and time back
    // from the number.
    QCOMPARE(DateTimeToDays(dateTime), days);
    const QDateTime back = DaysToDateTime(days);
    QCOMPARE(back.date(), dateTime.date());
    QCOMPARE(back.time(), dateTime.time());
    QCOMPARE(back.timeSpec(), Qt::LocalTime);
}

void TestValueForms::daysToDateTimeRounds_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("expected"); // invalid when no date-time comes out

    // 0.0798611111 days is 6 899 999.999 ms, so rounding to the nearest millisecond gives exactly
    // 01:55:00. Truncating would give 01:54:59.999.
    QTest::newRow("hand-written 01:55") << 0.0798611111 << At(1899, 12, 30, 1, 55);
    // 0.6 ms past noon must round up to 1 ms rather than be cut to 0.
    QTest::newRow("half millisecond rounds up") << 0.5 + 0.6 / 86400000 << At(1899, 12, 30, 12, 0, 0, 1);
    // 0.9999999999 days is 86 399 999.991 ms, which rounds to a whole day, so the result carries
    // to midnight of the next day.
    QTest::newRow("just before midnight") << 0.9999999999 << At(1899, 12, 31, 0, 0);
    // The whole part, -1, picks the day before the zero date, and the fraction rounds up to a
    // whole day, carrying forward to the zero date at 00:00.
    QTest::newRow("negative just before midnight") << -1.9999999999 << At(1899, 12, 30, 0, 0);
    // With a whole part of zero there is no day for the sign to act on, so -0.5 gives the same
    // noon as 0.5.
    QTest::newRow("minus a half") << -0.5 << At(1899, 12, 30, 12, 0);
    // NaN, infinity and numbers past any date must give an invalid date-time.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QDateTime();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QDateTime();
    QTest::newRow("beyond every date") << 1e300 << QDateTime();
}

void TestValueForms::daysToDateTimeRounds()
{
    QFETCH(double, days);
    QFETCH(QDateTime, expected);
    const QDateTime actual = DaysToDateTime(days);
    // Validity is compared first, so rows that expect no date-time never compare two invalid
    // values.
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(actual, expected);
}

void TestValueForms::encodeExtended80_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("digits");

    // The 80-bit format stores its integer bit explicitly at bit 63, so a significand of 1.0 is 1
    // << 63.
    const std::uint64_t one = std::uint64_t(1) << 63;
    QTest::newRow("0.5") << 0.5 << "0000000000000080FE3F";
    QTest::newRow("1") << 1.0 << "0000000000000080FF3F";
    QTest::newRow("-1") << -1.0 << "0000000000000080FFBF";
    // 3 is binary 1.1 times 2: the top two significand bits are set and the biased exponent is
    // 16383 + 1 = 0x4000.
    QTest::newRow("3") << 3.0 << Extended(one | (one >> 1), 0x4000);
    QTest::newRow("zero") << 0.0 << "00000000000000000000";
    QTest::newRow("negative zero") << -0.0 << "00000000000000000080";
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << "00F8FFFFFFFFFFFFFE43";
    // The smallest normal double is 2^-1022, so only the bias changes: 16383 - 1022.
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min() << Extended(one, 16383 - 1022);
    // Subnormal doubles become normal extended values.
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<double>::denorm_min() << "0000000000000080CD3B";
    // 3 times 2^-1074 is 1.5 times 2^-1073, so the encoder must shift the subnormal's bits up to
    // the integer bit and lower the exponent to match.
    QTest::newRow("3 * smallest subnormal")
        << 3 * std::numeric_limits<double>::denorm_min() << Extended(one | (one >> 1), 16383 - 1073);
    QTest::newRow("negative subnormal")
        << -std::numeric_limits<double>::denorm_min() << Extended(one, 0x8000 | (16383 - 1074));
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0000000000000080FF7F";
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << "0000000000000080FFFF";
    // 115/1440 times 16 lies between 1 and 2, so the value's exponent is -4. Shifting that
    // double's bits left by 11 drops its sign and most of its exponent field and places its 52
    // fraction bits just below bit 63, which the OR then sets.
    QTest::newRow("01:55") << 115.0 / 1440 << Extended(Bits(115.0 / 1440 * 16) << 11 | one, 16383 - 4);
}

void TestValueForms::encodeExtended80()
{
    QFETCH(double, value);
    QFETCH(QString, digits);
    QCOMPARE(EncodeExtended80(value), digits);
}

void TestValueForms::decodeExtended80_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<double>("value");

    const std::uint64_t one = std::uint64_t(1) << 63;
    const double tiny = std::numeric_limits<double>::denorm_min();
    QTest::newRow("0.5") << "0000000000000080FE3F" << true << 0.5;
    QTest::newRow("lower case") << "0000000000000080fe3f" << true << 0.5;
    // Characters after the first 20 are ignored, even ones that are not hex digits.
    QTest::newRow("only the first 20 digits count") << "0000000000000080FE3FXYZ" << true << 0.5;
    QTest::newRow("-1") << "0000000000000080FFBF" << true << -1.0;
    QTest::newRow("zero") << "00000000000000000000" << true << 0.0;
    // Fewer than 20 digits are refused.
    QTest::newRow("19 digits") << "0000000000000080FE3" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    // Any non-hex character within the first 20 refuses the value, and so does a blank.
    QTest::newRow("other character") << "00000000000000-0FE3F" << false << 0.0;
    QTest::newRow("blank inside") << "0000000000000080 E3F0" << false << 0.0;
    // Infinity and NaN have no finite double, so they give no value.
    QTest::newRow("infinity") << "0000000000000080FF7F" << false << 0.0;
    QTest::newRow("nan") << "00000000000000C0FF7F" << false << 0.0;
    // 2^1024 is just past the largest double, so it overflows and is refused.
    QTest::newRow("2^1024") << Extended(one, 16383 + 1024) << false << 0.0;
    // With all 64 bits set at 2^1023, the value lies more than half a unit above the largest
    // double, so it rounds up to 2^1024 and is refused.
    QTest::newRow("rounds up to 2^1024") << Extended(~std::uint64_t(0), 16383 + 1023) << false << 0.0;
    // With only the top 53 bits set, the value is exactly the largest double.
    QTest::newRow("largest double") << Extended(~std::uint64_t(0) << 11, 16383 + 1023) << true
                                    << std::numeric_limits<double>::max();
    // Round to nearest, ties to even.
    QTest::newRow("tie rounds down to even") << Extended(one | 0x400, 0x3FFF) << true << 1.0;
    // One bit above the tie rounds up by one unit, 2^-52.
    QTest::newRow("above the tie rounds up") << Extended(one | 0x401, 0x3FFF) << true << 1.0 + 0x1p-52;
    // 0xC00 has the last bit set and a tie below it, so rounding to even carries to 0x1000, giving
    // 1 + 2^-51.
    QTest::newRow("tie rounds up to even") << Extended(one | 0xC00, 0x3FFF) << true << 1.0 + 0x1p-51;
    QTest::newRow("below the tie") << Extended(one | 0x3FF, 0x3FFF) << true << 1.0;
    // Results below the normal range round at the subnormal's last bit.
    QTest::newRow("smallest subnormal") << Extended(one, 16383 - 1074) << true << tiny;
    // 2^-1075 lies halfway between zero and the smallest subnormal, and ties to even picks zero.
    QTest::newRow("half the smallest subnormal") << Extended(one, 16383 - 1075) << true << 0.0;
    // Any bit above the half tips the result up to the smallest subnormal.
    QTest::newRow("just above half of it") << Extended(one | 1, 16383 - 1075) << true << tiny;
    // 1.5 units is a tie between 1 and 2 units of the smallest subnormal, and even gives 2.
    QTest::newRow("1.5 times the smallest subnormal")
        << Extended(one | (one >> 1), 16383 - 1074) << true << 2 * tiny;
    // Far below the subnormal range the result is zero, not a refusal.
    QTest::newRow("far below every double") << Extended(one, 1) << true << 0.0;
    QTest::newRow("extended denormal") << Extended(1, 0) << true << 0.0;
    // Underflow keeps the sign, and the bit comparison tells -0.0 from 0.0.
    QTest::newRow("negative underflow") << Extended(one, 0x8000 | 1) << true << -0.0;
    // Without the integer bit the number is what its bits say.
    QTest::newRow("unnormal") << Extended(one >> 1, 0x3FFF) << true << 0.5;
}

void TestValueForms::decodeExtended80()
{
    QFETCH(QString, digits);
    QFETCH(bool, converts);
    QFETCH(double, value);
    const std::optional<double> decoded = DecodeExtended80(digits);
    QCOMPARE(decoded.has_value(), converts);
    if (converts)
        QCOMPARE(Bits(*decoded), Bits(value));
}

void TestValueForms::extended80RoundTrip()
{
    // A fixed seed gives the same patterns on every run, so a failure repeats.
    std::mt19937_64 random(20240301);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach every exponent, subnormals and both signs.
        const double value = std::bit_cast<double>(random());
        // Infinities and NaNs are skipped because decoding refuses them.
        if (!std::isfinite(value))
            continue;
        const std::optional<double> back = DecodeExtended80(EncodeExtended80(value));
        // 17 significant digits are enough to tell any two doubles apart in the failure message.
        QVERIFY2(back && Bits(*back) == Bits(value), qPrintable(QString::number(value, 'g', 17)));
    }
}

void TestValueForms::extended80AgainstHardware()
{
    // 64 significand digits in at least 10 bytes marks long double as the x87 extended format,
    // whose first ten bytes the encoder's digits must match.
    if constexpr (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10) {
        QSKIP("long double is not the x87 80-bit format here");
    } else {
        std::mt19937_64 random(1899);
        const auto hardwareDigits = [](long double value) {
            // Bytes past the tenth are padding; they are zeroed here and never printed.
            unsigned char bytes[sizeof(long double)] = {};
            std::memcpy(bytes, &value, sizeof value);
            QString out;
            for (int i = 0; i < 10; ++i)
                out += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
            return out;
        };
        for (int i = 0; i < 20000; ++i) {
            const double value = std::bit_cast<double>(random());
            // NaN is skipped. Infinities are kept and must encode as the hardware stores them.
            if (std::isnan(value))
                continue;
            // Widening a double to long double is exact, so the hardware's bytes are the expected
            // digits.
            QCOMPARE(EncodeExtended80(value), hardwareDigits(value));

            // A normal 80-bit value around the double range, converted by the hardware's rounding.
            const std::uint64_t significand = random() | (std::uint64_t(1) << 63);
            // Exponents run from 2^-1100 to 2^1099, which covers underflow past the subnormals,
            // the whole double range and overflow.
            const unsigned exponent = 16383 - 1100 + unsigned(random() % 2200);
            const unsigned signExponent = exponent | (random() % 2 ? 0x8000 : 0);
            const QString digits = Extended(significand, signExponent);
            long double wide = 0;
            unsigned char bytes[sizeof(long double)] = {};
            // The bytes are laid out as Extended writes them, so the digits and the long double
            // describe the same value.
            for (int b = 0; b < 8; ++b)
                bytes[b] = (significand >> (8 * b)) & 0xFF;
            bytes[8] = signExponent & 0xFF;
            bytes[9] = signExponent >> 8;
            std::memcpy(&wide, bytes, sizeof wide);
            // Narrowing on the hardware rounds under the current rounding mode, and the decoder's
            // result must equal it bit for bit.
            const double expected = double(wide);
            const std::optional<double> decoded = DecodeExtended80(digits);
            // When the hardware overflows to infinity, the decoder must refuse.
            if (std::isinf(expected)) {
                QVERIFY2(!decoded, qPrintable(digits));
            } else {
                QVERIFY2(decoded, qPrintable(digits));
                QVERIFY2(Bits(*decoded) == Bits(expected), qPrintable(digits));
            }
        }
    }
}

void TestValueForms::colours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");

    // Each named colour must be written as its name and read back from it.
    QTest::newRow("clLime") << QColor(0, 255, 0) << "clLime";
    QTest::newRow("clRed") << QColor(255, 0, 0) << "clRed";
    QTest::newRow("clBlue") << QColor(0, 0, 255) << "clBlue";
    QTest::newRow("clMaroon") << QColor(128, 0, 0) << "clMaroon";
    QTest::newRow("clNavy") << QColor(0, 0, 128) << "clNavy";
    QTest::newRow("clOlive") << QColor(128, 128, 0) << "clOlive";
    QTest::newRow("clTeal") << QColor(0, 128, 128) << "clTeal";
    QTest::newRow("clYellow") << QColor(255, 255, 0) << "clYellow";
    QTest::newRow("clFuchsia") << QColor(255, 0, 255) << "clFuchsia";
    QTest::newRow("clAqua") << QColor(0, 255, 255) << "clAqua";
    QTest::newRow("clBlack") << QColor(0, 0, 0) << "clBlack";
    QTest::newRow("clWhite") << QColor(255, 255, 255) << "clWhite";
    QTest::newRow("clMoneyGreen") << QColor(192, 220, 192) << "clMoneyGreen";
    QTest::newRow("clSkyBlue") << QColor(166, 202, 240) << "clSkyBlue";
    QTest::newRow("clCream") << QColor(255, 251, 240) << "clCream";
    QTest::newRow("clMedGray") << QColor(160, 160, 164) << "clMedGray";
    // $00BBGGRR: blue in the high byte.
    QTest::newRow("no name") << QColor(1, 2, 3) << QString::number(0x030201);
    // Blue alone at 1 is 0x010000, which is 65536.
    QTest::newRow("no name, blue only") << QColor(0, 0, 1) << "65536";
    QTest::newRow("no name, red only") << QColor(1, 0, 0) << "1";
}

void TestValueForms::colours()
{
    QFETCH(QColor, colour);
    QFETCH(QString, text);
    QCOMPARE(ColorToString(colour), text);
    const std::optional<QColor> back = StringToColor(text);
    QVERIFY(back);
    // Only the packed rgb() value is compared, so the spec each QColor holds does not matter.
    QCOMPARE(back->rgb(), colour.rgb());
}

void TestValueForms::stringToColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<QColor>("colour");

    // Names match in any letter case.
    QTest::newRow("any letter case") << "CLLIME" << true << QColor(0, 255, 0);
    // $ marks hex and the low byte is red, so $0000FF is pure red.
    QTest::newRow("hex is $00BBGGRR") << "$0000FF" << true << QColor(255, 0, 0);
    // 16711680 is 0xFF0000, which is blue only.
    QTest::newRow("decimal blue") << "16711680" << true << QColor(0, 0, 255);
    QTest::newRow("largest") << "16777215" << true << QColor(255, 255, 255);
    // Negative numbers are refused.
    QTest::newRow("system colour number") << "-16777201" << false << QColor();
    QTest::newRow("above $FFFFFF") << "16777216" << false << QColor();
    QTest::newRow("unknown name") << "clBtnFace" << false << QColor();
    // A name without its cl prefix is refused.
    QTest::newRow("name without prefix") << "lime" << false << QColor();
    QTest::newRow("empty") << "" << false << QColor();
}

void TestValueForms::stringToColor()
{
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(QColor, colour);
    const std::optional<QColor> actual = StringToColor(text);
    QCOMPARE(actual.has_value(), converts);
    if (converts)
        QCOMPARE(actual->rgb(), colour.rgb());
}

void TestValueForms::stringToBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<bool>("value");

    QTest::newRow("TRUE") << "TRUE" << true << true;
    QTest::newRow("yes") << "yes" << true << true;
    QTest::newRow("Y") << "Y" << true << true;
    QTest::newRow("y") << "y" << true << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("NO") << "NO" << true << false;
    QTest::newRow("n") << "n" << true << false;
    // Numbers are read as integers: any non-zero value, including a negative or a hex one, is
    // true.
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("-3") << "-3" << true << true;
    QTest::newRow("$10") << "$10" << true << true;
    QTest::newRow("maybe") << "maybe" << false << false;
    // A bare T is refused, although a bare Y is accepted.
    QTest::newRow("T") << "T" << false << false;
    // Trailing characters refuse the whole text.
    QTest::newRow("yes!") << "yes!" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestValueForms::stringToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(bool, value);
    const std::optional<bool> actual = StringToBool(text);
    QCOMPARE(actual.has_value(), converts);
    if (converts)
        QCOMPARE(*actual, value);
}

void TestValueForms::stringToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("value");

    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("digits") << "123" << true << 123;
    QTest::newRow("minus") << "-45" << true << -45;
    QTest::newRow("plus") << "+7" << true << 7;
    // Leading blanks are skipped, while a trailing blank (below) is refused.
    QTest::newRow("leading blanks") << "  12" << true << 12;
    // Leading zeros do not count toward overflow.
    QTest::newRow("leading zeros") << "000000000000000000012" << true << 12;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // Written through the unsigned bit pattern because the literal 2147483648 does not fit an int.
    QTest::newRow("int min") << "-2147483648" << true << int(0x80000000u);
    // One past either end of the int range is refused, not wrapped.
    QTest::newRow("above int max") << "2147483648" << false << 0;
    QTest::newRow("below int min") << "-2147483649" << false << 0;
    QTest::newRow("hex") << "$FF" << true << 255;
    QTest::newRow("hex lower case") << "$ff" << true << 255;
    // Both $ and 0x introduce hex.
    QTest::newRow("0x hex") << "0x1F" << true << 31;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    // Hex is read as a 32-bit pattern, so $FFFFFFFF is -1.
    QTest::newRow("hex is 32 bits") << "$FFFFFFFF" << true << -1;
    // A 33rd bit refuses the value.
    QTest::newRow("hex beyond 32 bits") << "$100000000" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("dollar only") << "$" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("word") << "ten" << false << 0;
    // Only ASCII digits count, so full-width digits are refused.
    QTest::newRow("full-width digits") << QString::fromUtf8("\uff11\uff12") << false << 0;
}

void TestValueForms::stringToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(int, value);
    const std::optional<int> actual = StringToInt(text);
    QCOMPARE(actual.has_value(), converts);
    if (converts)
        QCOMPARE(*actual, value);
}

void TestValueForms::readTimeValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<double>("days");

    const QChar dot(u'.');
    const QChar comma(u',');
    QTest::newRow("20 digits") << "0000000000000080FE3F" << dot << true << 0.5;
    // Characters after the 20 digits are ignored, as in DecodeExtended80.
    QTest::newRow("20 digits and more") << "0000000000000080FE3F0000" << dot << true << 0.5;
    QTest::newRow("decimal days") << "0.0798611111" << dot << true << 0.0798611111;
    // The decimal separator is the one passed in.
    QTest::newRow("decimal comma") << "0,0798611111" << comma << true << 0.0798611111;
    // A dot is refused when the separator given is a comma.
    QTest::newRow("other separator") << "0.0798611111" << comma << false << 0.0;
    QTest::newRow("19 digits") << "0000000000000080FE3" << dot << false << 0.0;
    // A whole number with no separator is refused.
    QTest::newRow("short digits are no decimal") << "12" << dot << false << 0.0;
    // Digits that decode to infinity are refused and are not read as a decimal either.
    QTest::newRow("20 digits of infinity") << "0000000000000080FF7F" << dot << false << 0.0;
    QTest::newRow("neither") << "noon" << dot << false << 0.0;
    QTest::newRow("empty") << "" << dot << false << 0.0;
}

void TestValueForms::readTimeValue()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(bool, converts);
    QFETCH(double, days);
    const std::optional<double> actual = ReadTimeValue(text, separator);
    QCOMPARE(actual.has_value(), converts);
    if (converts)
        QCOMPARE(*actual, days);
}

void TestValueForms::timeOfDayThroughTheForms()
{
    // A picker's 01:55 goes out as 20 digits and comes back as 01:55; so does a hand-written decimal.
    const QString digits = EncodeExtended80(DateTimeToDays(At(1899, 12, 30, 1, 55)));
    // The day number of 01:55 must encode to exactly 20 digits so that ReadTimeValue takes the
    // 80-bit form.
    QCOMPARE(digits.size(), 20);
    const std::optional<double> days = ReadTimeValue(digits, u'.');
    QVERIFY(days);
    QCOMPARE(DaysToDateTime(*days).time(), QTime(1, 55));

    // The hand-written decimal must round back to the same minute.
    const std::optional<double> handWritten = ReadTimeValue(QStringLiteral("0.0798611111"), u'.');
    QVERIFY(handWritten);
    QCOMPARE(DaysToDateTime(*handWritten).time(), QTime(1, 55));
}

QTEST_GUILESS_MAIN(TestValueForms)
#include "tst_ValueForms.moc"
