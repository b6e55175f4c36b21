/*
 * Checks the plan catalogue in UtilProcs: the 32 plans with their names, quotas, charges and
 * excess rates, the plan info text, the monthly bill, and DetectPlan, which picks a list index
 * from free text. planTable_data lists the expected table and first checks its size, so each row's
 * index lines up with the catalogue. Indexes outside the table must give zeros and a zero plan's
 * text. The DetectPlan rows probe its rules: item names matched ignoring spaces and case, fixed
 * words, a UL fallback, and lists other than the catalogue.
 */
#include "UtilProcs.h"

#include <QTest>

#include <climits>

using namespace UtilProcs;

// The plan catalogue: its table, the plan line, the bill and plan detection.
class TestUtilProcs : public QObject
{
    Q_OBJECT

private slots:
    void planTable_data();
    void planTable();
    void outsideTheTable_data();
    void outsideTheTable();
    void planInfoText_data();
    void planInfoText();
    void billAmount_data();
    void billAmount();
    void detectPlan_data();
    void detectPlan();
    void detectPlanOfEachName_data();
    void detectPlanOfEachName();
    void detectPlanInOtherLists_data();
    void detectPlanInOtherLists();
};

void TestUtilProcs::planTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("quota");
    QTest::addColumn<double>("charge");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("night");

    // Quota is in MB with -1 for unlimited, charge is the monthly charge in Rs, rate is Rs per MB
    // over the quota, and night marks plans whose info text has the night part.
    struct TRow
    {
        const char* name;
        int quota;
        double charge;
        double rate;
        bool night;
    };
    const TRow rows[] = {
        {"Home 125", 150, 125, 0.9, false},
        {"Home 250", 1024, 250, 0.9, false},
        {"Home 500", 2560, 500, 0.8, true},
        {"Home 1000", 5120, 1000, 0.8, true},
        {"Home 1800", 10240, 1800, 0.7, true},
        {"Home 3300", 20480, 3300, 0.7, true},
        {"Home Combo 199", 250, 199, 0.9, false},
        {"Home Combo 299", 1024, 299, 0.9, false},
        {"Home Combo 500C", 1536, 500, 0.8, true},
        {"Home Combo 500C+", 2560, 600, 0.8, true},
        {"Home Flexi 350", 1843, 350, 0.8, false},
        {"Home UL 750", -1, 750, 0, false},
        {"Home UL 750 Plus", -1, 750, 0, false},
        {"Home UL 1350", -1, 1350, 0, false},
        {"Home UL 1350 Plus", -1, 1350, 0, false},
        {"Business 700", 4096, 700, 0.8, false},
        {"Business 1200", 8192, 1200, 0.8, false},
        {"Business 3000", 20480, 3000, 0.5, false},
        {"Business 5000", 35840, 5000, 0.5, false},
        {"Business 9000", 76800, 9000, 0.5, false},
        {"Business UL 3300", -1, 3300, 0, false},
        {"Business UL 3300 Plus", -1, 3300, 0, false},
        {"Business UL 6000", -1, 6000, 0, false},
        {"Business UL 6000 Plus", -1, 6000, 0, false},
        {"Business UL 9000", -1, 9000, 0, false},
        {"Business UL 9000 Plus", -1, 9000, 0, false},
        {"Business UL 15000", -1, 15000, 0, false},
        {"Business UL 15000 Plus", -1, 15000, 0, false},
        {"Business Combo 1000", 6144, 1000, 0.8, false},
        {"Business 2000", 12288, 2000, 0.7, false},
        {"Business 4000", 27648, 4000, 0.5, false},
        {"Business 15000", 128000, 15000, 0.4, false},
    };
    // Both the count and the name list must match the table before any row is added.
    QCOMPARE(PlanCount(), int(std::size(rows)));
    QCOMPARE(PlanNames().size(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const TRow& r = rows[i];
        // Rows are named by index and plan name, so a failing row points at its plan.
        QTest::addRow("%d %s", i, r.name) << i << QString(r.name) << r.quota << r.charge << r.rate << r.night;
    }
}

void TestUtilProcs::planTable()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, quota);
    QFETCH(double, charge);
    QFETCH(double, rate);
    QFETCH(bool, night);

    QCOMPARE(PlanNames().at(index), name);
    QCOMPARE(PlanQuotaMB(index), quota);
    QCOMPARE(PlanCharge(index), charge);
    QCOMPARE(ExcessRate(index), rate);
    const QString info = PlanInfoText(index, TRegionalSettings::English());
    // The night part and the Unlimited start are checked as exact substrings, spelling included.
    QCOMPARE(info.contains(" Night Unlimted ; "), night);
    QCOMPARE(info.startsWith("Bandwidth Allowed:Unlimited ; "), quota == -1);
}

void TestUtilProcs::outsideTheTable_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("no selection") << -1;
    // 32 is the plan count, so it is the first index past the end.
    QTest::newRow("one past the end") << 32;
    // A very negative index must be treated like -1.
    QTest::newRow("far below") << INT_MIN;
}

void TestUtilProcs::outsideTheTable()
{
    QFETCH(int, index);
    QCOMPARE(PlanQuotaMB(index), 0);
    QCOMPARE(PlanCharge(index), 0.0);
    QCOMPARE(ExcessRate(index), 0.0);
    // Even with volume used, a missing plan bills nothing.
    QCOMPARE(BillAmount(index, 12.5), 0.0);
    QCOMPARE(PlanInfoText(index, TRegionalSettings::English()),
             QString("Bandwidth Allowed:0 MB ; Rate Per MB for Excess Usage:Rs 0.00"));
}

void TestUtilProcs::planInfoText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("expected");

    const QChar dot(u'.');
    QTest::newRow("Home 125") << 0 << dot
                              << "Bandwidth Allowed:150 MB ; Rate Per MB for Excess Usage:Rs 0.90";
    QTest::newRow("Home 1000 night")
        << 3 << dot << "Bandwidth Allowed:5120 MB ; Night Unlimted ;  Rate Per MB for Excess Usage:Rs 0.80";
    QTest::newRow("Home UL 750") << 11 << dot
                                 << "Bandwidth Allowed:Unlimited ;  Rate Per MB for Excess Usage:Rs 0.00";
    QTest::newRow("no plan") << -1 << dot << "Bandwidth Allowed:0 MB ; Rate Per MB for Excess Usage:Rs 0.00";
    // The rate has two decimals and the regional separator; the quota is a plain integer.
    QTest::newRow("comma decimals") << 31 << QChar(u',')
                                    << "Bandwidth Allowed:128000 MB ; Rate Per MB for Excess Usage:Rs 0,40";
}

void TestUtilProcs::planInfoText()
{
    QFETCH(int, index);
    QFETCH(QChar, decimal);
    QFETCH(QString, expected);
    TRegionalSettings rs = TRegionalSettings::English();
    rs.DecimalSeparator = decimal;
    QCOMPARE(PlanInfoText(index, rs), expected);
}

void TestUtilProcs::billAmount_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("usedGB");
    QTest::addColumn<double>("expected");

    QTest::newRow("Home 250 exactly the quota") << 1 << 1.0 << 250.0;
    // 1.5 GB is 1536 MB, 512 MB over the 1024 MB quota: 250 + 512 × 0.9 = 710.8.
    QTest::newRow("Home 250 over") << 1 << 1.5 << 710.8;
    // 0.2 GB is 204.8 MB, 54.8 over the 150 MB quota: 125 + 54.8 × 0.9 = 174.32.
    QTest::newRow("Home 125 over") << 0 << 0.2 << 174.32;
    QTest::newRow("Home 125 within") << 0 << 0.1 << 125.0;
    // Usage within the quota, zero included, bills just the charge.
    QTest::newRow("nothing used") << 0 << 0.0 << 125.0;
    QTest::newRow("Business UL 6000 any volume") << 22 << 400.0 << 6000.0;
    QTest::newRow("Business 15000 exactly the quota") << 31 << 125.0 << 15000.0;
    // 130 GB is 133120 MB, 5120 over 128000: 15000 + 5120 × 0.4 = 17048.
    QTest::newRow("Business 15000 over") << 31 << 130.0 << 17048.0;
    QTest::newRow("Home Combo 500C+ charge") << 9 << 1.0 << 600.0;
    QTest::newRow("no plan") << -1 << 3.0 << 0.0;
}

void TestUtilProcs::billAmount()
{
    QFETCH(int, index);
    QFETCH(double, usedGB);
    QFETCH(double, expected);
    const double bill = BillAmount(index, usedGB);
    // Compared with a tolerance because the bill is floating point; on failure the bill is printed
    // with 17 significant digits.
    QVERIFY2(qAbs(bill - expected) < 1e-9, qPrintable(QString("bill %1").arg(bill, 0, 'g', 17)));
}

void TestUtilProcs::detectPlan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // Case is ignored when matching item names.
    QTest::newRow("lower case") << "home 250" << 1;
    QTest::newRow("upper case") << "HOME 1800" << 4;
    QTest::newRow("Home 1000") << "Home 1000" << 3;
    // Business UL 9000 comes before its Plus item and its name is already in the text, so the
    // earlier index wins.
    QTest::newRow("UL item wins over plain item") << "Business UL 9000 Plus" << 24;
    QTest::newRow("earlier item wins") << "Home UL 750 Plus" << 11;
    // Spaces are removed from text and names before matching, so H o m e  Flexi350 becomes
    // homeflexi350 and finds Home Flexi 350.
    QTest::newRow("blanks anywhere") << "Your plan: H o m e  Flexi350 (monthly)" << 10;
    // Text holding UL but no item name gives the last item, 31.
    QTest::newRow("unknown UL") << "XYZ UL" << 31;
    // Nothing found gives 0, the first item.
    QTest::newRow("nothing known") << "Flat tariff" << 0;
    QTest::newRow("empty") << "" << 0;
    // Only ordinary spaces are removed; a tab or a no-break space keeps the words apart.
    QTest::newRow("tab is not removed") << "Home\t250" << 0;
    QTest::newRow("no-break space is not removed") << QString("Home") + QChar(0xA0) + "250" << 0;

    // Fixed words, after the items and before "UL".
    QTest::newRow("Business 15000") << "Business 15000" << 31;
    QTest::newRow("Business 5000") << "Business 5000" << 18;
    QTest::newRow("startup plan") << "Startup Plan" << 0;
    // Startup Plan gives 0 even with UL in the text.
    QTest::newRow("startup plan before UL") << "Startup Plan UL" << 0;
    // The combo and plus words choose between the two Home Combo 500C plans.
    QTest::newRow("500 Combo Plus") << "500 Combo Plus" << 9;
    QTest::newRow("500 Combo") << "500 combo" << 8;
    QTest::newRow("500") << "Plan 500 (old)" << 2;
    // A standalone 500 gives Home 500 ahead of the UL fallback.
    QTest::newRow("500 before UL") << "UL 500" << 2;
    // 500 counts when it stands apart, even after a longer number that contains it.
    QTest::newRow("500 after a longer number") << "15000 or 500" << 2;
    // Inside 5000 or 15000 the digits 500 do not count.
    QTest::newRow("5000 is not 500") << "Plan 5000" << 0;
    QTest::newRow("15000 is not 500") << "UL 15000" << 31;
}

void TestUtilProcs::detectPlan()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(DetectPlan(text, PlanNames()), expected);
}

void TestUtilProcs::detectPlanOfEachName_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");

    // A name holding an earlier item's name finds that item.
    const QList<int> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  8,  10, 11, 11, 13, 13, 15,
                                 16, 17, 18, 19, 20, 20, 22, 22, 24, 24, 26, 26, 28, 29, 30, 31};
    for (int i = 0; i < expected.size(); ++i)
        QTest::addRow("%d %s", i, qPrintable(PlanNames().value(i))) << i << expected.at(i);
}

void TestUtilProcs::detectPlanOfEachName()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    const QStringList names = PlanNames();
    QCOMPARE(DetectPlan(names.at(index), names), expected);
}

void TestUtilProcs::detectPlanInOtherLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("expected");

    const QStringList few = {"Basic", "Home 500", "Extra"};
    // UL gives the last item of whatever list is passed, here 2.
    QTest::newRow("UL gives the last item") << "Some UL plan" << few << 2;
    // The 500 rule looks up the item named with 500 instead of using a fixed index.
    QTest::newRow("500 looked up by item") << "500" << few << 1;
    // 500 Combo maps to a name this list lacks, giving 0.
    QTest::newRow("500 Combo not in the list") << "500 Combo" << few << 0;
    QTest::newRow("startup plan is the first item") << "STARTUP PLAN" << few << 0;
    // A name that is empty once spaces are removed must not match, or it would match every text.
    QTest::newRow("blank item matches nothing") << "Extra" << QStringList{" ", "Extra"} << 1;
    // An empty list gives -1, as there is no first item to fall back on.
    QTest::newRow("empty list") << "Home 250" << QStringList{} << -1;
}

void TestUtilProcs::detectPlanInOtherLists()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QFETCH(int, expected);
    QCOMPARE(DetectPlan(text, items), expected);
}

// Runs the slots without creating a GUI application object.
QTEST_GUILESS_MAIN(TestUtilProcs)
#include "tst_UtilProcs.moc"
