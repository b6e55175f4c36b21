// The month-end forecast and the plan comparison over the plan catalogue.
#include "Forecast.h"
#include "UtilProcs.h"

#include <QTest>

using namespace Forecast;

// Checks MonthEnd, ComparePlans, Sentence and Money against figures worked out by hand, with plans
// given as catalogue indexes and -1 for none.
class TestForecast : public QObject
{
    Q_OBJECT
private slots:
    // Each expected total is the use so far scaled to the whole month, used × days in month ÷ day
    // of month. For example, 0.1 GB on 1 Dec gives 0.1 × 31 = 3.1 GB, billed 250 + (3174.4 − 1024)
    // × 0.9 = 2185.36.
    void monthEnd_data()
    {
        QTest::addColumn<double>("usedGB");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("plan");
        QTest::addColumn<double>("totalGB");
        QTest::addColumn<double>("bill");
        // Home 250: 1024 MB for Rs 250, Rs 0.90 a MB beyond.
        QTest::newRow("first day") << 0.1 << QDate(2026, 12, 1) << 1 << 3.1
                                   << 250 + (3.1 * 1024 - 1024) * 0.9;
        QTest::newRow("last day: what was used") << 0.5 << QDate(2026, 12, 31) << 1 << 0.5 << 250.0;
        // 2028 is a leap year, so 1.0 GB by 10 Feb becomes 1.0 × 29 ÷ 10 = 2.9 GB. In 2027, 1.0 GB
        // by 14 Feb becomes 1.0 × 28 ÷ 14 = 2.0 GB.
        QTest::newRow("leap February")
            << 1.0 << QDate(2028, 2, 10) << 1 << 2.9 << 250 + (2.9 * 1024 - 1024) * 0.9;
        QTest::newRow("common February")
            << 1.0 << QDate(2027, 2, 14) << 1 << 2.0 << 250 + (2.0 * 1024 - 1024) * 0.9;
        // 0.25 × 31 ÷ 16 ≈ 0.48 GB stays under the 1024 MB quota, so only the Rs 250 base is
        // billed.
        QTest::newRow("within quota") << 0.25 << QDate(2026, 12, 16) << 1 << 0.25 * 31 / 16 << 250.0;
        // 40 GB by 2 Dec scales to 40 × 31 ÷ 2 = 620 GB, yet the bill stays a flat 750.
        QTest::newRow("unlimited plan") << 40.0 << QDate(2026, 12, 2) << 11 << 620.0 << 750.0;
        // Without a plan the volume is still forecast, but the bill is 0.
        QTest::newRow("no plan") << 1.0 << QDate(2026, 12, 31) << -1 << 1.0 << 0.0;
    }
    void monthEnd()
    {
        QFETCH(double, usedGB);
        QFETCH(QDate, today);
        QFETCH(int, plan);
        QFETCH(double, totalGB);
        QFETCH(double, bill);
        // With the third argument 0 a forecast is expected; earlierMonthsAreFinal shows that 1 and
        // 9 give none.
        const std::optional<TForecast> forecast = MonthEnd(usedGB, today, 0, plan);
        QVERIFY(forecast);
        // Adding 1 to both sides lets qFuzzyCompare handle values at or near zero, which it cannot
        // compare directly.
        QVERIFY(qFuzzyCompare(1 + forecast->totalGB, 1 + totalGB));
        QVERIFY2(qFuzzyCompare(1 + forecast->bill, 1 + bill), qPrintable(QString::number(forecast->bill)));
        // The tax-inclusive bill is the bill times 1.1224; rows whose expected bill is 0 skip this
        // check.
        QVERIFY(qFuzzyCompare(forecast->billInclTax, forecast->bill * 1.1224) || bill == 0);
    }

    void earlierMonthsAreFinal()
    {
        QVERIFY(!MonthEnd(1.0, QDate(2026, 12, 16), 1, 1));
        QVERIFY(!MonthEnd(1.0, QDate(2026, 12, 16), 9, 1));
    }

    // All items must share the selected plan's family, here Home.
    void plansOfTheSameFamilyCheapestFirst()
    {
        // 5 GB a month on Home 250 costs far more than on a larger Home plan.
        const TPlanComparison c = ComparePlans(5.0, 1);
        QCOMPARE(c.volumeGB, 5.0);
        QVERIFY(!c.items.isEmpty());
        for (const TPlanCost& item : c.items)
            QVERIFY2(item.name.startsWith("Home "), qPrintable(item.name));
        // Items run from the lowest tax-inclusive bill up, and equal bills keep catalogue index
        // order.
        for (qsizetype i = 1; i < c.items.size(); ++i) {
            QVERIFY(c.items[i - 1].billInclTax <= c.items[i].billInclTax);
            if (c.items[i - 1].billInclTax == c.items[i].billInclTax)
                QVERIFY(c.items[i - 1].index < c.items[i].index); // ties in catalogue order
        }
        QCOMPARE(c.cheapest, c.items.first().index);
        // The saving is what the selected plan charges for 5 GB with tax, minus the cheapest
        // item's tax-inclusive bill.
        const double selected = UtilProcs::BillAmount(1, 5.0) * 1.1224;
        QVERIFY(qFuzzyCompare(c.saving, selected - c.items.first().billInclTax));
        QVERIFY(c.saving > 0);
    }

    void cheapestSelectedSavesNothing()
    {
        // Within Home 125's quota nothing is cheaper than Home 125.
        const TPlanComparison c = ComparePlans(0.05, 0);
        // The selected plan is itself the cheapest, so the saving is exactly 0.
        QCOMPARE(c.cheapest, 0);
        QCOMPARE(c.saving, 0.0);
    }

    void tiesKeepCatalogueOrder()
    {
        // Business UL 3300 and Business UL 3300 Plus cost the same for any volume.
        const TPlanComparison c = ComparePlans(500.0, 20);
        QStringList names;
        for (const TPlanCost& item : c.items)
            names << item.name;
        QVERIFY(names.indexOf("Business UL 3300") < names.indexOf("Business UL 3300 Plus"));
        for (const TPlanCost& item : c.items)
            QVERIFY(item.name.startsWith("Business "));
    }

    void sentence()
    {
        // The fields are total GB, bill and bill with tax. The sentence shows the last of these
        // with grouping, and the month's last day.
        TForecast forecast{3.1, 1798.86, 2019.04};
        QCOMPARE(Sentence(forecast, QDate(2026, 12, 16), TRegionalSettings::English()),
                 QString("At this pace: 3.10 GB by 31 Dec, bill Rs 2,019.04 with service tax"));
        QCOMPARE(Money(1234567.891, TRegionalSettings::English()), QString("1,234,567.89"));
        QCOMPARE(Money(0.5, TRegionalSettings::English()), QString("0.50"));
        // Rounding to two places carries into the thousands group, so 999.999 becomes 1,000.00.
        QCOMPARE(Money(999.999, TRegionalSettings::English()), QString("1,000.00"));
    }

    void noPlanNoComparison()
    {
        // Plan -1 gives no items and a cheapest index of -1.
        const TPlanComparison c = ComparePlans(2.0, -1);
        QVERIFY(c.items.isEmpty());
        QCOMPARE(c.cheapest, -1);
    }
};

QTEST_GUILESS_MAIN(TestForecast)
#include "tst_Forecast.moc"
