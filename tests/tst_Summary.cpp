/*
 * Checks ComputeSummary and FillEmptyVolumes against hand-worked expectations. Each data row gives
 * a usage record, a plan index, a month value, the current time and the gauge's previous maximum,
 * and pairs them with a full expected TSummary. Most expected summaries are built by editing
 * BalanceSummary or ExcessSummary. The figures show volumes given as GB text turned into MB by
 * ×1024 and rounded up, averages divided by today's day of the month, and remaining days counted
 * with today included. In the conversion-error case FillEmptyVolumes runs first, and the record
 * must still hold its zeros after ComputeSummary throws.
 */
#include "Summary.h"

#include <QTest>

using namespace UtilProcs;

// Both types travel through QTest data columns and QFETCH, which need them registered as
// metatypes.
Q_DECLARE_METATYPE(UtilProcs::TUsage)
Q_DECLARE_METATYPE(TSummary)

// The summary and bill computed from a usage record, a plan and today's date.
class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    void computeSummary_data();
    void computeSummary();
    // Checks that the regional decimal separator governs both reading the volumes and writing the
    // money figures.
    void regionalDecimalSeparator();
    void fillEmptyVolumes_data();
    void fillEmptyVolumes();
    // Uses a stamp whose month is 13, so the date cannot be converted.
    void conversionErrorLeavesOnlyTheZeros();
};

namespace {

// The rows show Home250 with a 1024 MB quota billed 250.00, HomeUL750 with no quota billed 750.00,
// and NoPlan with a quota of 0 and nothing billed.
constexpr int Home250 = 1;
constexpr int HomeUL750 = 11;
constexpr int NoPlan = -1;
// Appears in the heading, the hint and the notification title.
const QString UserId = QStringLiteral("abc123");
// Comes out as "Mar 05, 2007 14:03:09" in the heading and as "Mar 05,2007 14:03:09", without the
// space, in the hint.
const QString Stamp = QStringLiteral("2007-03-05 14:03:09");

// The default hour of 11 is what the empty-record row shows as 11:00:00 once the record has no
// stamp of its own.
QDateTime At(int y, int mo, int d, int h = 11)
{
    return QDateTime(QDate(y, mo, d), QTime(h, 0));
}

// Day 10 of a 31-day month, so averages divide by 10 and 31 − 10 + 1 = 22 days remain.
const QDateTime Today = At(2007, 3, 10);

TUsage Usage(const char* download, const char* upload, const char* total, const char* charged,
             const QString& lastUpdate = Stamp)
{
    // Fields go download, upload, total, charged, then a fifth field fixed at "0", the stamp and
    // an empty last field; volumes are GB written as text.
    return {download, upload, total, charged, "0", lastUpdate, ""};
}

QString Heading(const char* stamp)
{
    // Expected lblUsgSumm; lines in the summary texts are joined by CRLF.
    return QStringLiteral("Summary for abc123\r\nLast upadate at KVTL site: ") + QLatin1String(stamp);
}

// Home 250 with 0.25 GB used on 10 March: the balance example.
TSummary BalanceSummary()
{
    // 0.2, 0.05 and 0.25 GB become 204.8, 51.2 and 256 MB, shown rounded up as 205, 52 and 256;
    // the average is 256 / 10 = 25.6 → 26, the balance 1024 − 256 = 768, and per day 768 / 22 =
    // 34.9 → 35.
    TSummary s;
    s.lblCharged = "256 MB";
    s.lblTotalUsed = "256 MB";
    s.lblTx = "52 MB";
    s.lblRx = "205 MB";
    s.lblAvg = "26 MB";
    s.lblUsgSumm = Heading("Mar 05, 2007 14:03:09");
    s.lblBal = "Balance Bandwidth :";
    s.BalanceColor = TColor::Black();
    s.lblBalBW = "768 MB";
    s.lblBalAvgPerDay = "35 MB";
    s.lblDaysRem = "22";
    s.GaugeMax = 1024;
    s.GaugeProgress = 256;
    s.GaugeColor = TColor::Lime();
    s.Hint = "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 256 MB\r\nBalance :768 MB\r\n"
             "Balance per Day: 35 MB\r\nRemaining Days: 22";
    s.lblPlanChargeVal = "250.00";
    s.lblExcessChargeVal = "0.00";
    s.lblTotalChargeVal = "250.00";
    // 30.60 is 250.00 × 0.1224, the same ratio every tax figure here follows (710.80 → 87.00,
    // 750.00 → 91.80).
    s.lblStaxAmt = "30.60";
    s.lblTotalAmtInclTax = "280.60";
    s.NotificationTitle = "Usage Summary for abc123";
    return s;
}

// Home 250 with 1.5 GB used: the excess example.
TSummary ExcessSummary()
{
    // 1.5 GB used against 1024 MB leaves −512 MB, so the caption and colour switch to excess and
    // the gauge stops at its maximum of 1024; the average is 1536 / 10 = 153.6 → 154 MB.
    TSummary s = BalanceSummary();
    s.lblCharged = "1.4 GB";
    s.lblTotalUsed = "1.5 GB";
    s.lblTx = "308 MB";
    s.lblRx = "1.2 GB";
    s.lblAvg = "154 MB";
    s.lblBal = "Excess Bandwidth :";
    s.BalanceColor = TColor::Red();
    s.lblBalBW = "-512 MB";
    s.lblBalAvgPerDay = "Nil";
    s.GaugeProgress = 1024;
    s.GaugeColor = TColor::Red();
    // In the excess form the hint writes "Balance : Nil" with a space and adds a blank line, and
    // it shows the charged 1.4 GB rather than the 1.5 GB used.
    s.Hint = "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 1.4 GB\r\nBalance : Nil\r\n\r\n"
             "Balance per Day: Nil\r\nRemaining Days: 22";
    s.lblExcessChargeVal = "460.80";
    s.lblTotalChargeVal = "710.80";
    s.lblStaxAmt = "87.00";
    s.lblTotalAmtInclTax = "797.80";
    return s;
}

// Home 250 with the same volume downloaded, used and charged, nothing uploaded.
TSummary GaugeEdgeSummary(const char* mb, const char* avg, const char* balance, const char* perDay,
                          int progress, TColor color)
{
    // Only the volume, average, balance, per-day balance, gauge position and colour vary between
    // the gauge rows.
    TSummary s = BalanceSummary();
    s.lblCharged = s.lblTotalUsed = s.lblRx = mb;
    s.lblTx = "0 B";
    s.lblAvg = avg;
    s.lblBalBW = balance;
    s.lblBalAvgPerDay = perDay;
    s.GaugeProgress = progress;
    s.GaugeColor = color;
    s.Hint = QStringLiteral("Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : %1\r\nBalance :%2\r\n"
                            "Balance per Day: %3\r\nRemaining Days: 22")
                 .arg(mb, balance, perDay);
    return s;
}

// Turns the optional colour into text so QCOMPARE can print a mismatch, and an unset colour
// compares as "untouched".
QString ColorText(const std::optional<TColor>& c)
{
    if (!c)
        return QStringLiteral("untouched");
    return QStringLiteral("rgb(%1,%2,%3)").arg(c->R).arg(c->G).arg(c->B);
}

TRegionalSettings CommaSettings()
{
    // Only the decimal separator differs from the English settings, so any change in the regional
    // test comes from the comma.
    TRegionalSettings rs = TRegionalSettings::English();
    rs.DecimalSeparator = u',';
    return rs;
}

} // namespace

void TestSummary::computeSummary_data()
{
    QTest::addColumn<TUsage>("usage");
    QTest::addColumn<int>("plan");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDateTime>("now");
    // The gauge maximum before the call; the unlimited rows show that a plan without a quota keeps
    // it.
    QTest::addColumn<int>("previousMax");
    QTest::addColumn<TSummary>("expected");

    // These two records feed several rows, which vary only the month, the date or the plan.
    const TUsage balance = Usage("0.2", "0.05", "0.25", "0.25");
    const TUsage excess = Usage("1.2", "0.3", "1.5", "1.4");

    QTest::newRow("excess") << excess << Home250 << 0 << Today << 100 << ExcessSummary();
    QTest::newRow("balance") << balance << Home250 << 0 << Today << 100 << BalanceSummary();

    {
        // The balance caption and colour stay as they were; the gauge keeps its maximum.
        TSummary s;
        s.lblCharged = s.lblTotalUsed = "12.5 GB";
        s.lblTx = "2.5 GB";
        s.lblRx = "10 GB";
        s.lblAvg = "1.25 GB";
        s.lblUsgSumm = Heading("Mar 05, 2007 14:03:09");
        s.lblBalBW = s.lblBalAvgPerDay = "Unlimited";
        s.lblDaysRem = "22";
        // 20480 is this row's previousMax, kept as it was; 12800 = 12.5 × 1024 is 62 % of it,
        // hence yellow.
        s.GaugeMax = 20480;
        s.GaugeProgress = 12800;
        s.GaugeColor = TColor::Yellow();
        s.Hint =
            "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 12.5 GB\r\nBalance : Unlimited\r\n\r\n"
            "Balance per Day: Unlimited\r\nRemaining Days: 22";
        s.lblPlanChargeVal = "750.00";
        s.lblExcessChargeVal = "0.00";
        s.lblTotalChargeVal = "750.00";
        s.lblStaxAmt = "91.80";
        s.lblTotalAmtInclTax = "841.80";
        s.NotificationTitle = "Usage Summary for abc123";
        QTest::newRow("unlimited") << Usage("10", "2.5", "12.5", "12.5") << HomeUL750 << 0 << Today << 20480
                                   << s;
        // With a kept maximum of 100, the position is capped at 100 and, being full, the gauge
        // turns red.
        s.GaugeMax = 100;
        s.GaugeProgress = 100;
        s.GaugeColor = TColor::Red();
        QTest::newRow("unlimited, gauge position stops at the kept maximum")
            << Usage("10", "2.5", "12.5", "12.5") << HomeUL750 << 0 << Today << 100 << s;
    }
    {
        TSummary s = BalanceSummary();
        // A month other than 0 gives no remaining days and a per-day balance of "0", while the
        // average stays 26 MB.
        s.lblDaysRem = s.lblBalAvgPerDay = "0";
        s.Hint = "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 256 MB\r\nBalance :768 MB\r\n"
                 "Balance per Day: 0\r\nRemaining Days: 0";
        QTest::newRow("earlier month") << balance << Home250 << 1 << Today << 100 << s;
    }
    {
        TSummary s = ExcessSummary();
        // Even in excess, the per-day figure becomes "0" rather than "Nil" once the month is not
        // 0.
        s.lblDaysRem = s.lblBalAvgPerDay = "0";
        s.Hint = "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 1.4 GB\r\nBalance : Nil\r\n\r\n"
                 "Balance per Day: 0\r\nRemaining Days: 0";
        QTest::newRow("earlier month in excess") << excess << Home250 << 2 << Today << 100 << s;
    }

    // Colour goes by the truncated percentage: 624 / 1024 = 60.9 → 60 stays lime, 625 gives 61.03
    // → 61 yellow, 931 gives 90.9 still yellow, and 932 gives 91.01 red. Per day, 400 / 22 = 18.2
    // rounds up to 19.
    QTest::newRow("gauge 624 MB = 60 %")
        << Usage("0.609375", "0", "0.609375", "0.609375") << Home250 << 0 << Today << 100
        << GaugeEdgeSummary("624 MB", "63 MB", "400 MB", "19 MB", 624, TColor::Lime());
    QTest::newRow("gauge 625 MB = 61 %")
        << Usage("0.6103515625", "0", "0.6103515625", "0.6103515625") << Home250 << 0 << Today << 100
        << GaugeEdgeSummary("625 MB", "63 MB", "399 MB", "19 MB", 625, TColor::Yellow());
    QTest::newRow("gauge 931 MB = 90 %")
        << Usage("0.9091796875", "0", "0.9091796875", "0.9091796875") << Home250 << 0 << Today << 100
        << GaugeEdgeSummary("931 MB", "94 MB", "93 MB", "5 MB", 931, TColor::Yellow());
    QTest::newRow("gauge 932 MB = 91 %")
        << Usage("0.91015625", "0", "0.91015625", "0.91015625") << Home250 << 0 << Today << 100
        << GaugeEdgeSummary("932 MB", "94 MB", "92 MB", "5 MB", 932, TColor::Red());

    {
        // Exactly the quota: no excess yet, nothing left per day, the gauge full.
        TSummary s = GaugeEdgeSummary("1 GB", "103 MB", "0 B", "0 B", 1024, TColor::Red());
        // 1024 − 1024 leaves 0 B, which still counts as balance rather than excess, while the
        // gauge at 100 % is red; the average is 102.4 → 103 MB.
        QTest::newRow("exactly the quota") << Usage("1", "0", "1", "1") << Home250 << 0 << Today << 100 << s;
    }
    {
        TSummary s = BalanceSummary();
        s.lblAvg = "9 MB";
        s.lblBalAvgPerDay = "768 MB";
        // March 31 leaves one day, today, so all 768 MB is the per-day figure, and the average is
        // 256 / 31 = 8.3 → 9.
        s.lblDaysRem = "1";
        s.Hint = "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 256 MB\r\nBalance :768 MB\r\n"
                 "Balance per Day: 768 MB\r\nRemaining Days: 1";
        QTest::newRow("last day of the month") << balance << Home250 << 0 << At(2007, 3, 31) << 100 << s;
    }
    {
        TSummary s = BalanceSummary();
        s.lblAvg = "10 MB";
        s.lblBalAvgPerDay = "384 MB";
        // February 2008 has 29 days, so the 28th leaves two, giving 768 / 2 = 384, and the average
        // is 256 / 28 = 9.1 → 10.
        s.lblDaysRem = "2";
        s.Hint = "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 256 MB\r\nBalance :768 MB\r\n"
                 "Balance per Day: 384 MB\r\nRemaining Days: 2";
        QTest::newRow("February of a leap year") << balance << Home250 << 0 << At(2008, 2, 28) << 100 << s;
    }
    {
        // What FillEmptyVolumes leaves of a record that no check has filled yet.
        TSummary s = BalanceSummary();
        s.lblCharged = s.lblTotalUsed = s.lblTx = s.lblRx = s.lblAvg = "0 B";
        // With no stamp in the record, the heading and the hint take the time from now, 10 March
        // at 11:00.
        s.lblUsgSumm = Heading("Mar 10, 2007 11:00:00");
        s.lblBalBW = "1 GB";
        // 1024 / 22 = 46.5 rounds up to 47.
        s.lblBalAvgPerDay = "47 MB";
        s.GaugeProgress = 0;
        s.Hint = "Summary for abc123 as of Mar 10,2007 11:00:00\r\nUsed : 0 B\r\nBalance :1 GB\r\n"
                 "Balance per Day: 47 MB\r\nRemaining Days: 22";
        QTest::newRow("empty record") << Usage("0", "0", "0", "0", "") << Home250 << 0 << Today << 100 << s;
    }
    {
        // No plan selected: a quota of 0, so any use is excess, and nothing to bill.
        TSummary s = BalanceSummary();
        s.lblBal = "Excess Bandwidth :";
        s.BalanceColor = TColor::Red();
        s.lblBalBW = "-256 MB";
        s.lblBalAvgPerDay = "Nil";
        // Without a quota, the gauge has neither maximum nor position and stays lime, although the
        // balance is excess.
        s.GaugeMax = 0;
        s.GaugeProgress = 0;
        s.GaugeColor = TColor::Lime();
        s.Hint = "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 256 MB\r\nBalance : Nil\r\n\r\n"
                 "Balance per Day: Nil\r\nRemaining Days: 22";
        s.lblPlanChargeVal = s.lblExcessChargeVal = s.lblTotalChargeVal = s.lblStaxAmt =
            s.lblTotalAmtInclTax = "0.00";
        QTest::newRow("no plan") << balance << NoPlan << 0 << Today << 100 << s;
    }
}

void TestSummary::computeSummary()
{
    QFETCH(TUsage, usage);
    QFETCH(int, plan);
    QFETCH(int, month);
    QFETCH(QDateTime, now);
    QFETCH(int, previousMax);
    QFETCH(TSummary, expected);

    const TSummary s =
        ComputeSummary(usage, plan, UserId, month, now, previousMax, TRegionalSettings::English());

    // Fields are compared one at a time so that a failure names the field that differs.
    QCOMPARE(s.lblRx, expected.lblRx);
    QCOMPARE(s.lblTx, expected.lblTx);
    QCOMPARE(s.lblTotalUsed, expected.lblTotalUsed);
    QCOMPARE(s.lblCharged, expected.lblCharged);
    QCOMPARE(s.lblAvg, expected.lblAvg);
    QCOMPARE(s.lblUsgSumm, expected.lblUsgSumm);
    // lblBal and BalanceColor are optional; the unlimited rows expect them unset, which compares
    // as "untouched".
    QCOMPARE(s.lblBal.value_or("untouched"), expected.lblBal.value_or("untouched"));
    QCOMPARE(ColorText(s.BalanceColor), ColorText(expected.BalanceColor));
    QCOMPARE(s.lblBalBW, expected.lblBalBW);
    QCOMPARE(s.lblBalAvgPerDay, expected.lblBalAvgPerDay);
    QCOMPARE(s.lblDaysRem, expected.lblDaysRem);
    QCOMPARE(s.GaugeMax, expected.GaugeMax);
    QCOMPARE(s.GaugeProgress, expected.GaugeProgress);
    QCOMPARE(ColorText(s.GaugeColor), ColorText(expected.GaugeColor));
    QCOMPARE(s.Hint, expected.Hint);
    QCOMPARE(s.lblPlanChargeVal, expected.lblPlanChargeVal);
    QCOMPARE(s.lblExcessChargeVal, expected.lblExcessChargeVal);
    QCOMPARE(s.lblTotalChargeVal, expected.lblTotalChargeVal);
    QCOMPARE(s.lblStaxAmt, expected.lblStaxAmt);
    QCOMPARE(s.lblTotalAmtInclTax, expected.lblTotalAmtInclTax);
    QCOMPARE(s.NotificationTitle, expected.NotificationTitle);
    // Catches a field added to the summary but left out above.
    QVERIFY(s == expected);
}

void TestSummary::regionalDecimalSeparator()
{
    const TRegionalSettings rs = CommaSettings();
    // Volumes written with commas parse under these settings to the same figures as the dot-based
    // balance row.
    const TSummary s =
        ComputeSummary(Usage("0,2", "0,05", "0,25", "0,25"), Home250, UserId, 0, Today, 100, rs);
    QCOMPARE(s.lblAvg, "26 MB");
    QCOMPARE(s.lblBalBW, "768 MB");
    QCOMPARE(s.lblBalAvgPerDay, "35 MB");
    QCOMPARE(s.lblStaxAmt, "30,60");
    QCOMPARE(s.lblTotalAmtInclTax, "280,60");

    // With a comma separator, the dotted volumes are not numbers, and the conversion throws.
    QVERIFY_THROWS_EXCEPTION(EConvertError, ComputeSummary(Usage("0.2", "0.05", "0.25", "0.25"), Home250,
                                                           UserId, 0, Today, 100, rs));
}

void TestSummary::fillEmptyVolumes_data()
{
    QTest::addColumn<TUsage>("usage");
    QTest::addColumn<TUsage>("expected");

    // Empty volumes all become "0", including the fifth field, while the stamp and the last field
    // are left alone.
    QTest::newRow("nothing read yet")
        << TUsage{"", "", "", "", "", "", ""} << TUsage{"0", "0", "0", "0", "0", "", ""};
    // Whether anything is filled depends on the total alone: with it empty, even the download "1"
    // and the charged "x" are overwritten.
    QTest::newRow("time stamp and plan text stay") << TUsage{"1", "", "", "x", "", Stamp, "Home 250"}
                                                   << TUsage{"0", "0", "0", "0", "0", Stamp, "Home 250"};
    // With a total present, the empty download, upload and charged fields stay empty.
    QTest::newRow("a total is there: nothing changes")
        << TUsage{"", "", "1.5", "", "", "", ""} << TUsage{"", "", "1.5", "", "", "", ""};
}

void TestSummary::fillEmptyVolumes()
{
    QFETCH(TUsage, usage);
    QFETCH(TUsage, expected);
    // FillEmptyVolumes changes the record in place, so the same variable is compared afterwards.
    FillEmptyVolumes(usage);
    QVERIFY(usage == expected);
}

void TestSummary::conversionErrorLeavesOnlyTheZeros()
{
    // Volumes are left empty so that FillEmptyVolumes has something to write before the date
    // fails.
    TUsage usage{"", "", "", "", "", "2007-13-05 14:03:09", "Home 250"};
    FillEmptyVolumes(usage);
    try {
        ComputeSummary(usage, Home250, UserId, 0, Today, 100, TRegionalSettings::English());
        QFAIL("an impossible date was read");
    } catch (const EConvertError& e) {
        // The message quotes the stamp exactly as it was read.
        QCOMPARE(QString::fromStdString(e.what()), "'2007-13-05 14:03:09' is not a valid date");
    }
    // The throw leaves the record as FillEmptyVolumes left it.
    QVERIFY(usage == (TUsage{"0", "0", "0", "0", "0", "2007-13-05 14:03:09", "Home 250"}));
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_Summary.moc"
