/*
 * Checks the UtilProcs helpers that turn a usage record's volume strings into display text, and
 * into numbers plus a local time stamp, through QTest data-driven rows. Each *_data slot declares
 * columns and rows, and its paired slot fetches one row at a time, builds regional settings
 * through Settings and calls the function under test. Volumes builds records with a fixed stamp by
 * default, and Now is the clock UsageValues falls back on, so every expected value is fixed. A
 * record that cannot be read must throw EConvertError, whose message is compared exactly.
 */
#include "UtilProcs.h"

#include <QTest>

using namespace UtilProcs;

// Registers TUsage with Qt's meta-type system so it can be a QTest column type and be read back
// with QFETCH.
Q_DECLARE_METATYPE(UtilProcs::TUsage)

// The usage record's display texts and its reading as numbers and a time stamp.
class TestUsage : public QObject
{
    Q_OBJECT

private slots:
    void formatBytes_data();
    void formatBytes();
    void formatGB_data();
    void formatGB();
    void formatUsage();
    void usageValues_data();
    void usageValues();
    void usageValuesErrors_data();
    void usageValuesErrors();
};

namespace {

// Bytes in one GB, 2^30; rows near the GB boundary are built from it so their exact byte counts
// are clear.
constexpr qint64 GB = 1073741824;

// Starts from the English settings and overrides only the two separators the tests vary, so every
// other regional field keeps its English value.
TRegionalSettings Settings(QChar decimal, QChar time = u':')
{
    TRegionalSettings rs = TRegionalSettings::English();
    rs.DecimalSeparator = decimal;
    rs.TimeSeparator = time;
    return rs;
}

// Fills the seven TUsage fields in aggregate order: the five volume strings, the stamp and a plan
// text that no test here looks at. The default stamp is the one the usageValues rows expect as
// their stamp value.
TUsage Volumes(const char* download, const char* upload, const char* total, const char* charged,
               const char* free, const char* lastUpdate = "2007-03-05 14:03:09")
{
    return {download, upload, total, charged, free, lastUpdate, "plan text"};
}

// Fixed clock passed to UsageValues; a record with an empty stamp must come back with exactly this
// value.
const QDateTime Now(QDate(2007, 3, 10), QTime(11, 0));

} // namespace

void TestUsage::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    const QChar dot(u'.');
    QTest::newRow("0") << qint64(0) << dot << "0 B";
    QTest::newRow("-5") << qint64(-5) << dot << "-5 B";
    QTest::newRow("999") << qint64(999) << dot << "999 B";
    // The KB step starts at 1000 bytes, not 1024, and units round up: 1025 / 1024 is just over 1,
    // so 2 KB.
    QTest::newRow("1000 is already KB") << qint64(1000) << dot << "1 KB";
    QTest::newRow("1025 rounds up") << qint64(1025) << dot << "2 KB";
    QTest::newRow("102399") << qint64(102399) << dot << "100 KB";
    // MB start at 100 KB, 102400 bytes: 102400 / 1048576 is about 0.098, rounded up to 1 MB.
    QTest::newRow("102400 is already MB") << qint64(102400) << dot << "1 MB";
    QTest::newRow("1048577 rounds up") << qint64(1048577) << dot << "2 MB";
    // Everything below a GB stays in MB, so GB - 1 rounds up to 1024 MB rather than showing as
    // 1.000 GB.
    QTest::newRow("1 byte short of a GB") << GB - 1 << dot << "1024 MB";
    // From one GB on, the value is shown with three decimals and the regional decimal separator.
    QTest::newRow("1 GB") << GB << dot << "1.000 GB";
    QTest::newRow("1.5 GB") << GB * 3 / 2 << dot << "1.500 GB";
    // 17/16 GB is exactly 1.0625, a tie at the third decimal, so the row expects 1.063.
    QTest::newRow("1.0625 GB rounds half away from zero") << GB * 17 / 16 << dot << "1.063 GB";
    QTest::newRow("regional separator") << GB * 3 / 2 << QChar(u',') << "1,500 GB";
}

void TestUsage::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    // Each row changes only the decimal separator; the time separator stays at its default.
    QCOMPARE(FormatBytes(bytes, Settings(separator)), expected);
}

void TestUsage::formatGB_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    const QChar dot(u'.');
    const QChar comma(u',');
    // At 1 GB or more the text itself is kept and only cut after two decimals; below 1 GB the
    // value goes through a byte count and the FormatBytes rules.
    QTest::newRow("2.3456 is cut") << "2.3456" << dot << "2.34 GB";
    QTest::newRow("1.999 is cut, not rounded") << "1.999" << dot << "1.99 GB";
    QTest::newRow("one decimal") << "12.3" << dot << "12.3 GB";
    QTest::newRow("no point") << "125" << dot << "125 GB";
    // 0.5 GB is 536870912 bytes, exactly 512 MB.
    QTest::newRow("0.5") << "0.5" << dot << "512 MB";
    // 0.0001 GB is about 107374 bytes, just over the 102400-byte MB step, so it rounds up to 1 MB.
    QTest::newRow("0.0001") << "0.0001" << dot << "1 MB";
    // 0.00009 GB is about 96637 bytes, below the MB step; 96637 / 1024 is about 94.4, rounded up
    // to 95 KB.
    QTest::newRow("0.00009") << "0.00009" << dot << "95 KB";
    QTest::newRow("0") << "0" << dot << "0 B";
    // The byte count is rounded first: about 1073741823.9 becomes 1073741824, a full GB, which
    // then shows in the GB form.
    QTest::newRow("just below 1 rounds to a GB") << "0.9999999999" << dot << "1.000 GB";
    // Text that does not parse with the given decimal separator yields a bare 0 with no unit.
    QTest::newRow("abc") << "abc" << dot << "0";
    QTest::newRow("empty") << "" << dot << "0";
    QTest::newRow("foreign separator") << "1,5" << dot << "0";
    // Byte counts that fall on a half round to the even neighbour.
    QTest::newRow("0.5 bytes") << "4.656612873077392578125E-10" << dot << "0 B";
    QTest::newRow("2.5 bytes") << "2.3283064365386962890625E-9" << dot << "2 B";
    QTest::newRow("998.5 bytes") << "9.299255907535552978515625E-7" << dot << "998 B";
    QTest::newRow("comma below 1 GB") << "0,5" << comma << "512 MB";
    // With a comma separator nothing is cut at the comma, so all three decimals stay.
    QTest::newRow("comma, only a point is cut") << "1,999" << comma << "1,999 GB";
    // A point is not read as a decimal separator under comma settings, so the text counts as
    // unreadable.
    QTest::newRow("point under comma settings") << "0.5" << comma << "0";
}

void TestUsage::formatGB()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(FormatGB(text, Settings(separator)), expected);
}

void TestUsage::formatUsage()
{
    // Download and Total are at least 1 GB and keep their text; Upload 0.3 GB is about 322122547
    // bytes, 307.2 MB, rounded up to 308 MB; Charged is unreadable and becomes 0.
    const TUsageFmt fmt =
        FormatUsage(Volumes("1.2", "0.3", "1.5", "abc", "not a number"), TRegionalSettings::English());
    QCOMPARE(fmt.Download, "1.2 GB");
    QCOMPARE(fmt.Upload, "308 MB");
    QCOMPARE(fmt.Total, "1.5 GB");
    QCOMPARE(fmt.Charged, "0");
    // Free is not formatted at all: its text passes through unchanged even when it is no number.
    QCOMPARE(fmt.Free, "not a number");
}

void TestUsage::usageValues_data()
{
    QTest::addColumn<TUsage>("usage");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("time");
    QTest::addColumn<QList<double>>("volumes"); // Download, Upload, Total, Charged, Free
    QTest::addColumn<QDateTime>("lastUpdate");

    const QChar dot(u'.');
    const QChar colon(u':');
    // The stamp is read as local date and time in year, month, day, hour, minute, second order.
    const QDateTime stamp(QDate(2007, 3, 5), QTime(14, 3, 9));
    QTest::newRow("time stamp") << Volumes("1.2", "0.3", "1.5", "1.4", "0") << dot << colon
                                << QList<double>{1.2, 0.3, 1.5, 1.4, 0} << stamp;
    QTest::newRow("empty time stamp is now")
        << Volumes("0", "0", "0", "0", "0", "") << dot << colon << QList<double>{0, 0, 0, 0, 0} << Now;
    // Leading and trailing blanks, explicit signs and exponents are accepted, and -0 compares
    // equal to 0.
    QTest::newRow("blanks, signs and exponent") << Volumes(" 1.5 ", "-0", "1E1", "2e-1", "+3") << dot << colon
                                                << QList<double>{1.5, 0, 10, 0.2, 3} << stamp;
    QTest::newRow("leap day") << Volumes("0", "0", "0", "0", "0", "2008-02-29 23:59:59") << dot << colon
                              << QList<double>{0, 0, 0, 0, 0}
                              << QDateTime(QDate(2008, 2, 29), QTime(23, 59, 59));
    // Date and time fields are taken by position, so the characters between them are not checked.
    QTest::newRow("separator characters are not looked at")
        << Volumes("0", "0", "0", "0", "0", "2007/03/05T14:03:09") << dot << colon
        << QList<double>{0, 0, 0, 0, 0} << stamp;
    QTest::newRow("characters after the time are not looked at")
        << Volumes("0", "0", "0", "0", "0", "2007-03-05 14:03:09.5 IST") << dot << colon
        << QList<double>{0, 0, 0, 0, 0} << stamp;
    QTest::newRow("comma decimal separator") << Volumes("1,2", "0,3", "1,5", "1,4", "0") << QChar(u',')
                                             << colon << QList<double>{1.2, 0.3, 1.5, 1.4, 0} << stamp;
    // The time separator comes from the regional settings; the same text fails under colon
    // settings in the error rows.
    QTest::newRow("regional time separator") << Volumes("0", "0", "0", "0", "0", "2007-03-05 14.03.09") << dot
                                             << QChar(u'.') << QList<double>{0, 0, 0, 0, 0} << stamp;
}

void TestUsage::usageValues()
{
    QFETCH(TUsage, usage);
    QFETCH(QChar, decimal);
    QFETCH(QChar, time);
    QFETCH(QList<double>, volumes);
    QFETCH(QDateTime, lastUpdate);

    // Every row reads against the same Now, which only matters for the empty stamp.
    const TUsageVal val = UsageValues(usage, Now, Settings(decimal, time));
    QCOMPARE(val.Download, volumes.at(0));
    QCOMPARE(val.Upload, volumes.at(1));
    QCOMPARE(val.Total, volumes.at(2));
    QCOMPARE(val.Charged, volumes.at(3));
    QCOMPARE(val.Free, volumes.at(4));
    QCOMPARE(val.LastUpdate, lastUpdate);
    // Besides comparing equal, the stamp must carry local time rather than UTC or an offset.
    QCOMPARE(val.LastUpdate.timeSpec(), Qt::LocalTime);
}

void TestUsage::usageValuesErrors_data()
{
    QTest::addColumn<TUsage>("usage");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("message");

    const QChar dot(u'.');
    // Each message quotes the whole stamp or field text in single quotes, followed by the kind of
    // value it failed to be.
    QTest::newRow("impossible month") << Volumes("0", "0", "0", "0", "0", "2007-13-05 14:03:09") << dot
                                      << "'2007-13-05 14:03:09' is not a valid date";
    QTest::newRow("29 February of a common year") << Volumes("0", "0", "0", "0", "0", "2007-02-29 14:03:09")
                                                  << dot << "'2007-02-29 14:03:09' is not a valid date";
    QTest::newRow("letters in the day") << Volumes("0", "0", "0", "0", "0", "2007-03-xx 14:03:09") << dot
                                        << "'2007-03-xx 14:03:09' is not a valid date";
    // A stamp without its time part passes the date check and fails on the time.
    QTest::newRow("date without time")
        << Volumes("0", "0", "0", "0", "0", "2007-03-05") << dot << "'2007-03-05' is not a valid time";
    QTest::newRow("hour 24") << Volumes("0", "0", "0", "0", "0", "2007-03-05 24:03:09") << dot
                             << "'2007-03-05 24:03:09' is not a valid time";
    QTest::newRow("foreign time separator") << Volumes("0", "0", "0", "0", "0", "2007-03-05 14.03.09") << dot
                                            << "'2007-03-05 14.03.09' is not a valid time";
    // A lone sign is no number, although signed numbers are accepted.
    QTest::newRow("Free of a single -")
        << Volumes("0", "0", "0", "0", "-") << dot << "'-' is not a valid floating point value";
    QTest::newRow("foreign decimal separator")
        << Volumes("1,5", "0", "0", "0", "0") << dot << "'1,5' is not a valid floating point value";
    QTest::newRow("point under comma settings")
        << Volumes("0", "0", "1.5", "0", "0") << QChar(u',') << "'1.5' is not a valid floating point value";
    // An empty volume is an error, unlike an empty stamp, which means Now.
    QTest::newRow("empty volume") << Volumes("0", "0", "", "0", "0") << dot
                                  << "'' is not a valid floating point value";
    // Upload is read before Download.
    QTest::newRow("first unreadable field")
        << Volumes("down", "up", "0", "0", "0") << dot << "'up' is not a valid floating point value";
    // A volume a byte count cannot hold is no volume at all.
    QTest::newRow("negative volume") << Volumes("-0.5", "0", "0", "0", "0") << dot
                                     << "'-0.5' is not a volume in GB";
    // 1e308 GB parses as a double but is far past anything a byte count can hold.
    QTest::newRow("volume past any byte count")
        << Volumes("0", "0", "1e308", "0", "0") << dot << "'1e308' is not a volume in GB";
    // 2^33 GB is 2^63 bytes, one more than the largest qint64.
    QTest::newRow("2^33 GB is one byte too many")
        << Volumes("0", "0", "0", "8589934592", "0") << dot << "'8589934592' is not a volume in GB";
    // The month-13 stamp would fail too, but the volume error is the one reported, so every volume
    // is checked before the stamp.
    QTest::newRow("volumes before the time stamp") << Volumes("0", "0", "0", "x", "0", "2007-13-05 14:03:09")
                                                   << dot << "'x' is not a valid floating point value";
}

void TestUsage::usageValuesErrors()
{
    QFETCH(TUsage, usage);
    QFETCH(QChar, decimal);
    QFETCH(QString, message);

    try {
        // Reaching the next line means nothing was thrown, which fails the row.
        UsageValues(usage, Now, Settings(decimal));
        QFAIL("the record was read");
    } catch (const EConvertError& e) {
        // The exception text must match the message column exactly.
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
}

// Runs the test slots without creating a GUI application object.
QTEST_GUILESS_MAIN(TestUsage)
#include "tst_Usage.moc"
