/*
 * Checks the functions that turn numbers and dates into text and back under a TRegionalSettings
 * value, which carries the separators, the date and time format strings and the month and day
 * names. Most rows start from TRegionalSettings::English() and change a single field, so each row
 * isolates one rule. The FromLocale cases build the settings from a QLocale and check both the
 * derived fields and a full date-time stamp made with them.
 */
#include "RegionalSettings.h"

#include <QTest>

#include <cmath>
#include <limits>

// Number and date texts under pinned regional settings, and settings read from real locales.
class TestRegionalSettings : public QObject
{
    Q_OBJECT

private slots:
    void floatToStrGeneral_data();
    void floatToStrGeneral();
    void floatToStrFixed_data();
    void floatToStrFixed();
    void strToFloat_data();
    void strToFloat();
    void formatDateTime_data();
    void formatDateTime();
    void formatDateTimeUsesRegionalSeparators();
    void nestedFormatsStop();
    void fromLocale_data();
    void fromLocale();
    void germanNumbers();
    void monthItems_data();
    void monthItems();
};

namespace {

// Only the decimal separator changes, so number rows differ from each other in that one character.
TRegionalSettings WithDecimal(QChar separator)
{
    TRegionalSettings rs = TRegionalSettings::English();
    rs.DecimalSeparator = separator;
    return rs;
}

QDateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

void TestRegionalSettings::floatToStrGeneral_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    const QChar dot(u'.');
    QTest::newRow("zero") << 0.0 << dot << "0";
    QTest::newRow("negative zero") << -0.0 << dot << "0";
    QTest::newRow("integer") << 100.0 << dot << "100";
    QTest::newRow("fraction") << 1.5 << dot << "1.5";
    QTest::newRow("negative") << -2.25 << dot << "-2.25";
    // 0.1 + 0.2 is not exactly 0.3 in binary; rounding to 15 significant digits drops that noise.
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << dot << "0.3";
    QTest::newRow("15 significant digits") << 1.0 / 3 << dot << "0.333333333333333";
    // Fixed notation reaches down to 0.00001; 0.0000012345, just below it, switches to scientific
    // form with a capital E, no plus sign and no leading zeros in the exponent.
    QTest::newRow("smallest fixed") << 0.00001 << dot << "0.00001";
    QTest::newRow("below 0.00001") << 0.0000012345 << dot << "1.2345E-6";
    QTest::newRow("1E-6") << 1e-6 << dot << "1E-6";
    QTest::newRow("negative small") << -2.5e-7 << dot << "-2.5E-7";
    // Fixed notation holds up to 15 integer digits. One more switches to scientific and cuts the
    // mantissa to 15 significant digits, so 1234567890123456 becomes 1.23456789012346E15. 1E15
    // itself is already scientific.
    QTest::newRow("15 integer digits") << 123456789012345.0 << dot << "123456789012345";
    QTest::newRow("16 integer digits") << 1234567890123456.0 << dot << "1.23456789012346E15";
    QTest::newRow("1E15") << 1e15 << dot << "1E15";
    QTest::newRow("large") << 1.5e20 << dot << "1.5E20";
    QTest::newRow("comma") << 1.5 << QChar(u',') << "1,5";
    QTest::newRow("comma scientific") << 1.5e-7 << QChar(u',') << "1,5E-7";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << dot << "NAN";
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << dot << "-INF";
}

void TestRegionalSettings::floatToStrGeneral()
{
    QFETCH(double, value);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStrGeneral(value, WithDecimal(separator)), expected);
}

void TestRegionalSettings::floatToStrFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Trailing zeros are kept up to the requested decimals, so 0.9 with 2 gives 0.90 and 87.00192
    // gives 87.00.
    QTest::newRow("0.9") << 0.9 << 2 << "0.90";
    QTest::newRow("87.00192") << 87.00192 << 2 << "87.00";
    // 0.125 is exact in binary and lies on the half. It rounds away from zero to 0.13, and -0.125
    // to -0.13, not to the even 0.12.
    QTest::newRow("half away from zero") << 0.125 << 2 << "0.13";
    QTest::newRow("negative half away from zero") << -0.125 << 2 << "-0.13";
    QTest::newRow("GB ratio") << 1073741824 * 1.5 / 1073741824 << 3 << "1.500";
    // Exactly below the half in binary, a half in 18 digits: rounds up.
    QTest::newRow("0.1245 via 18 digits") << 0.1245 << 3 << "0.125";
    QTest::newRow("0.0195 via 18 digits") << 0.0195 << 3 << "0.020";
    // 1.005 is held a little below 1.005 in binary, and the 18-digit view still shows it below the
    // half, so it rounds down to 1.00.
    QTest::newRow("below the half in 18 digits") << 1.005 << 2 << "1.00";
    QTest::newRow("below the half only from the 18th digit") << 0.105 << 2 << "0.10";
    // Results carry at most eight significant digits: 1234567.891 becomes 1234567.9, padded to
    // 1234567.90. Likewise 0.000123456789 becomes 0.00012345679, padded to 12 decimals.
    QTest::newRow("eight significant digits") << 1234567.891 << 2 << "1234567.90";
    QTest::newRow("eight significant small") << 0.000123456789 << 12 << "0.000123456790";
    QTest::newRow("rounds to the first digit") << 0.005 << 2 << "0.01";
    QTest::newRow("rounds to zero") << 0.004 << 2 << "0.00";
    QTest::newRow("far below") << 0.0005 << 2 << "0.00";
    // A value that rounds to zero, or negative zero, prints with no minus sign.
    QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
    QTest::newRow("negative rounds to zero") << -0.001 << 2 << "0.00";
    QTest::newRow("no decimals") << 2.5 << 0 << "3";
    QTest::newRow("no decimals negative") << -2.5 << 0 << "-3";
    QTest::newRow("carry into a new digit") << 9.996 << 2 << "10.00";
    // Eight integer digits still print in fixed form. A ninth switches to scientific with eight
    // significant digits, so 123456789 gives 1.2345679E8.
    QTest::newRow("eight integer digits") << 12345678.4 << 2 << "12345678.00";
    QTest::newRow("nine integer digits") << 123456789.0 << 2 << "1.2345679E8";
    // 99999999.995 rounds at eight significant digits to 100000000, which has nine integer digits,
    // so the carry itself forces the scientific form 1E8.
    QTest::newRow("carry to nine integer digits") << 99999999.995 << 2 << "1E8";
}

void TestRegionalSettings::floatToStrFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStrFixed(value, decimals, TRegionalSettings::English()), expected);
}

void TestRegionalSettings::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    const QChar dot(u'.');
    const QChar comma(u',');
    QTest::newRow("decimal") << "1.5" << dot << true << 1.5;
    QTest::newRow("blanks, sign, exponent") << "  -2.5e3  " << dot << true << -2500.0;
    QTest::newRow("plus") << "+3" << dot << true << 3.0;
    QTest::newRow("trailing separator") << "1." << dot << true << 1.0;
    QTest::newRow("leading separator") << ".5" << dot << true << 0.5;
    QTest::newRow("negative exponent") << "1E-2" << dot << true << 0.01;
    // Underflow yields zero and success, while overflow at 1e400 fails.
    QTest::newRow("underflow is zero") << "1e-400" << dot << true << 0.0;
    QTest::newRow("comma separator") << "1,5" << comma << true << 1.5;
    // For rows with ok false the value 0.0 only fills the column; the test checks that the output
    // was left alone instead.
    QTest::newRow("empty") << "" << dot << false << 0.0;
    QTest::newRow("blanks only") << "   " << dot << false << 0.0;
    QTest::newRow("sign only") << "-" << dot << false << 0.0;
    QTest::newRow("separator only") << "." << dot << false << 0.0;
    // The separator must be the one in the settings; the other character fails even though it is a
    // common decimal mark.
    QTest::newRow("foreign separator comma") << "1,5" << dot << false << 0.0;
    QTest::newRow("foreign separator dot") << "1.5" << comma << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << dot << false << 0.0;
    QTest::newRow("exponent sign only") << "1e+" << dot << false << 0.0;
    QTest::newRow("two separators") << "1.2.3" << dot << false << 0.0;
    QTest::newRow("blank inside") << "1 2" << dot << false << 0.0;
    // Only the space counts as a blank to skip; a tab before the digits makes the text fail.
    QTest::newRow("tab is no blank") << "\t1" << dot << false << 0.0;
    QTest::newRow("hex") << "0x10" << dot << false << 0.0;
    QTest::newRow("inf") << "inf" << dot << false << 0.0;
    QTest::newRow("overflow") << "1e400" << dot << false << 0.0;
    QTest::newRow("letters after") << "12abc" << dot << false << 0.0;
}

void TestRegionalSettings::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(bool, ok);
    QFETCH(double, value);

    // out is preset to an odd value so the second check can tell whether a failed parse wrote to
    // it; a success must write the parsed value.
    const double untouched = 42.25;
    double out = untouched;
    QCOMPARE(StrToFloat(text, WithDecimal(separator), &out), ok);
    QCOMPARE(out, ok ? value : untouched);
}

void TestRegionalSettings::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QString>("expected");

    // The two moments also differ in hour, and the afternoon one needs 12-hour conversion. A wrong
    // choice between month and minute, or between 12- and 24-hour time, therefore shows in the
    // text.
    const QDateTime afternoon = At(2007, 3, 5, 14, 3, 9); // a Monday
    const QDateTime morning = At(2007, 11, 5, 9, 37, 4);  // month and minute differ

    QTest::newRow("month list item") << "mmmm yyyy" << afternoon << "March 2007";
    QTest::newRow("last update") << "mmm dd, yyyyy hh:nn:ss" << afternoon << "Mar 05, 2007 14:03:09";
    QTest::newRow("last update no blank") << "mmm dd,yyyyy hh:nn:ss" << afternoon << "Mar 05,2007 14:03:09";
    QTest::newRow("upper case letters") << "MMMM YYYY" << afternoon << "March 2007";
    // Single d and m print without padding; here m is the month, as no hour precedes it.
    QTest::newRow("numeric date") << "d/m/yy" << morning << "5/11/07";
    QTest::newRow("padded date") << "dd/mm/yyyy" << morning << "05/11/2007";
    QTest::newRow("one y is two digits") << "y" << afternoon << "07";
    QTest::newRow("three y are four digits") << "yyy" << afternoon << "2007";
    QTest::newRow("day names") << "ddd dddd" << afternoon << "Mon Monday";
    // Five d letters expand the short date format, which for these settings puts the month first:
    // 3/5/2007.
    QTest::newRow("short date") << "ddddd" << afternoon << "3/5/2007";
    // m right after an hour means minutes. Blanks, separators and quoted text between them keep
    // that link, but another date letter breaks it, so in hh d mm the mm is the month 11.
    QTest::newRow("minutes after hours") << "hh:mm" << morning << "09:37";
    QTest::newRow("minutes after hours unpadded") << "h:m:s" << morning << "9:37:4";
    QTest::newRow("minutes after hours and a blank") << "hh mm" << morning << "09 37";
    QTest::newRow("minutes after hours and quoted text") << "hh'h'mm" << morning << "09h37";
    QTest::newRow("month after another letter") << "hh d mm" << morning << "09 5 11";
    QTest::newRow("month before hours") << "mm hh" << morning << "11 09";
    QTest::newRow("n and s") << "nn ss" << morning << "37 04";
    // An AMPM, am/pm or a/p marker switches hours to 12-hour form even when it stands before the
    // hour, so 14 becomes 2 with PM.
    QTest::newRow("AMPM") << "h AMPM" << afternoon << "2 PM";
    QTest::newRow("am/pm keeps case") << "hh am/pm" << afternoon << "02 pm";
    QTest::newRow("AM/PM morning") << "h AM/PM" << morning << "9 AM";
    QTest::newRow("a/p") << "h a/p" << afternoon << "2 p";
    QTest::newRow("A/P morning") << "h A/P" << morning << "9 A";
    QTest::newRow("AMPM before the hour") << "AMPM h" << afternoon << "PM 2";
    // Quoted AMPM is plain text, so it does not switch the hour and 14 stays.
    QTest::newRow("quoted AMPM is text") << "h \"AMPM\"" << afternoon << "14 AMPM";
    QTest::newRow("midnight 12-hour") << "h AMPM" << At(2007, 3, 5, 0, 30, 0) << "12 AM";
    QTest::newRow("noon 12-hour") << "h AMPM" << At(2007, 3, 5, 12, 0, 0) << "12 PM";
    QTest::newRow("quoted text") << "'mm' \"dd\" x" << afternoon << "mm dd x";
    // A quote left open takes the rest of the pattern as text.
    QTest::newRow("unterminated quote") << "yyyy 'abc" << afternoon << "2007 abc";
    // c prints the short date and then the long time. The time is left out when it is exactly
    // midnight with milliseconds ignored: 00:00:00.999 gives the date alone, while 00:00:01 adds
    // the time.
    QTest::newRow("c") << "c" << afternoon << "3/5/2007 2:03:09 PM";
    QTest::newRow("c at midnight") << "c" << At(2007, 3, 5, 0, 0, 0) << "3/5/2007";
    QTest::newRow("c ignores milliseconds") << "c" << At(2007, 3, 5, 0, 0, 0, 999) << "3/5/2007";
    QTest::newRow("c one second past") << "c" << At(2007, 3, 5, 0, 0, 1) << "3/5/2007 12:00:01 AM";
}

void TestRegionalSettings::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QDateTime, dt);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(pattern, dt, TRegionalSettings::English()), expected);
}

void TestRegionalSettings::formatDateTimeUsesRegionalSeparators()
{
    TRegionalSettings rs = TRegionalSettings::English();
    // Both separators are set to characters the English settings lack, so each output shows
    // whether ':' and '/' were replaced, and the quoted case shows they are not replaced inside
    // quotes.
    rs.TimeSeparator = u'.';
    rs.DateSeparator = u'-';
    const QDateTime dt = At(2007, 3, 5, 14, 3, 9);
    QCOMPARE(FormatDateTime("hh:nn", dt, rs), QString("14.03"));
    QCOMPARE(FormatDateTime("dd/mm/yyyy", dt, rs), QString("05-03-2007"));
    QCOMPARE(FormatDateTime("'a:b/c'", dt, rs), QString("a:b/c"));
    QCOMPARE(DateTimeToStr(dt, rs), QString("3-5-2007 2.03.09 PM"));
}

void TestRegionalSettings::nestedFormatsStop()
{
    // A short date format that refers to itself must not expand without end.
    TRegionalSettings rs = TRegionalSettings::English();
    // c inside the short date format expands to that same format again. The test asserts only that
    // some text comes out and that it stays short.
    rs.ShortDateFormat = "c ddddd";
    const QString text = DateTimeToStr(At(2007, 3, 5, 0, 0, 0), rs);
    QVERIFY(!text.isEmpty());
    QVERIFY(text.size() < 100);
}

void TestRegionalSettings::fromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("longTime");
    QTest::addColumn<QString>("stamp"); // DateTimeToStr of 5 March 2007 14:03:09

    // Format strings keep the settings' own letters, with '/' and ':' standing for the locale's
    // separators and n for minutes. So de_DE's dd/mm/yyyy with its '.' gives 05.03.2007, and
    // fr_CA's yyyy/mm/dd gives 2007-03-05.
    QTest::newRow("en_US") << "en_US" << QChar(u'.') << "m/d/yyyy"
                           << "h:nn:ss AMPM"
                           << "3/5/2007 2:03:09 PM";
    QTest::newRow("de_DE") << "de_DE" << QChar(u',') << "dd/mm/yyyy"
                           << "hh:nn:ss"
                           << "05.03.2007 14:03:09";
    QTest::newRow("fi_FI time separator") << "fi_FI" << QChar(u',') << "d/m/yyyy"
                                          << "h:nn:ss"
                                          << "5.3.2007 14.03.09";
    QTest::newRow("fr_CA quoted letters") << "fr_CA" << QChar(u',') << "yyyy/mm/dd"
                                          << "hh \"h\" nn \"min\" ss \"s\""
                                          << "2007-03-05 14 h 03 min 09 s";
    // Of the two colons in this long time, the first stands for the time separator and prints as
    // '.', while the quoted one is text, giving 14.03:09 h.
    QTest::newRow("fr_CH colon as text") << "fr_CH" << QChar(u',') << "dd/mm/yyyy"
                                         << "hh:nn\":\"ss \"h\""
                                         << "05.03.2007 14.03:09 h";
    // The day-period marker comes before the hour here, and its text comes from the locale.
    QTest::newRow("ko_KR AM/PM first")
        << "ko_KR" << QChar(u'.') << "yyyy/ m/ d/" << QString::fromUtf8("AMPM h시 n분 s초")
        << QString::fromUtf8("2007. 3. 5. 오후 2시 3분 9초");
}

void TestRegionalSettings::fromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QChar, decimal);
    QFETCH(QString, shortDate);
    QFETCH(QString, longTime);
    QFETCH(QString, stamp);

    const TRegionalSettings rs = TRegionalSettings::FromLocale(QLocale(locale));
    QCOMPARE(rs.DecimalSeparator, decimal);
    QCOMPARE(rs.ShortDateFormat, shortDate);
    QCOMPARE(rs.LongTimeFormat, longTime);
    QCOMPARE(DateTimeToStr(At(2007, 3, 5, 14, 3, 9), rs), stamp);
    QCOMPARE(rs.LongMonthNames.size(), 12);
    QCOMPARE(rs.ShortMonthNames.size(), 12);
    QCOMPARE(rs.LongDayNames.size(), 7);
    QCOMPARE(rs.ShortDayNames.size(), 7);
}

void TestRegionalSettings::germanNumbers()
{
    // One settings value steers both directions: numbers print with a comma, parsing accepts only
    // the comma, and month and day names are German.
    const TRegionalSettings rs = TRegionalSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FloatToStrFixed(0.9, 2, rs), QString("0,90"));
    QCOMPARE(FloatToStrGeneral(2.3456, rs), QString("2,3456"));
    double value = 0;
    QVERIFY(StrToFloat("1,5", rs, &value));
    QCOMPARE(value, 1.5);
    QVERIFY(!StrToFloat("1.5", rs, &value));
    QCOMPARE(FormatDateTime("mmmm yyyy", At(2007, 3, 5, 0, 0, 0), rs), QString::fromUtf8("März 2007"));
    QCOMPARE(FormatDateTime("dddd", At(2007, 3, 5, 0, 0, 0), rs), QString("Montag"));
}

void TestRegionalSettings::monthItems_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");

    // Ten months, newest first, starting at the month of the given day. The day within the month
    // makes no difference, and the second row crosses into the previous year.
    QTest::newRow("March 2007") << QDate(2007, 3, 10)
                                << QStringList{"March 2007",     "February 2007", "January 2007",
                                               "December 2006",  "November 2006", "October 2006",
                                               "September 2006", "August 2006",   "July 2006",
                                               "June 2006"};
    QTest::newRow("across the year") << QDate(2008, 1, 31)
                                     << QStringList{"January 2008", "December 2007",  "November 2007",
                                                    "October 2007", "September 2007", "August 2007",
                                                    "July 2007",    "June 2007",      "May 2007",
                                                    "April 2007"};
}

void TestRegionalSettings::monthItems()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    QCOMPARE(MonthItems(today, TRegionalSettings::English()), expected);
}

QTEST_GUILESS_MAIN(TestRegionalSettings)
#include "tst_RegionalSettings.moc"
