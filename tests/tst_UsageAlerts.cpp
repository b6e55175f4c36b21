// Which usage alert a check raises, once per threshold and month.
#include "UsageAlerts.h"

#include <QTest>

using namespace UsageAlerts;

// Lets TRules serve as a QTest column type.
Q_DECLARE_METATYPE(UsageAlerts::TRules)

class TestUsageAlerts : public QObject
{
    Q_OBJECT
private slots:
    void decide_data()
    {
        QTest::addColumn<double>("usedGB");
        QTest::addColumn<int>("plan");
        QTest::addColumn<int>("month");
        // fired holds the marks already raised this month; a mark listed there is not raised
        // again.
        QTest::addColumn<QStringList>("fired");
        QTest::addColumn<TRules>("rules");
        QTest::addColumn<QStringList>("marks"); // empty: no alert

        // Home 250 has a quota of 1 GB; the check is on 16 December, so the forecast is used * 31 / 16.
        TRules noForecast;
        // noForecast keeps both thresholds on and turns only the forecast off, so those rows test
        // the 80 and 100 marks alone.
        noForecast.forecastOn = false;
        const TRules defaults;
        TRules firstOff = noForecast;
        firstOff.firstOn = false;
        TRules bothOff = noForecast;
        bothOff.firstOn = bothOff.secondOn = false;

        // Plan 1 is Home 250 with 1 GB, so 0.85 GB is 85 % and crosses only the 80 % threshold.
        QTest::newRow("0 to 85 %") << 0.85 << 1 << 0 << QStringList{} << noForecast << QStringList{"80"};
        QTest::newRow("85 to 101 %") << 1.01 << 1 << 0 << QStringList{"80"} << noForecast
                                     << QStringList{"100"};
        QTest::newRow("0 to 140 % marks both")
            << 1.40 << 1 << 0 << QStringList{} << noForecast << QStringList{"80", "100"};
        QTest::newRow("just below 80 %") << 0.7999 << 1 << 0 << QStringList{} << noForecast << QStringList{};
        // The threshold is inclusive: exactly 80 % raises it.
        QTest::newRow("exactly 80 %") << 0.8 << 1 << 0 << QStringList{} << noForecast << QStringList{"80"};
        QTest::newRow("second check, same month")
            << 0.86 << 1 << 0 << QStringList{"80"} << noForecast << QStringList{};
        QTest::newRow("both fired") << 1.5 << 1 << 0 << QStringList{"80", "100"} << noForecast
                                    << QStringList{};
        // Plan 11 has no quota and plan -1 is no plan, so neither row raises any alert.
        QTest::newRow("unlimited plan") << 500.0 << 11 << 0 << QStringList{} << defaults << QStringList{};
        QTest::newRow("no plan") << 1.0 << -1 << 0 << QStringList{} << defaults << QStringList{};
        // A month of 1 gets no alert even at 140 %.
        QTest::newRow("earlier month") << 1.4 << 1 << 1 << QStringList{} << defaults << QStringList{};
        QTest::newRow("first threshold off")
            << 1.4 << 1 << 0 << QStringList{} << firstOff << QStringList{"100"};
        QTest::newRow("thresholds off") << 1.4 << 1 << 0 << QStringList{} << bothOff << QStringList{};
        // 0.6 × 31 / 16 is 1.1625 GB, over the quota, while 0.5 gives 0.96875 GB, within it.
        QTest::newRow("forecast over quota alone")
            << 0.6 << 1 << 0 << QStringList{} << defaults << QStringList{"forecast"};
        QTest::newRow("forecast within quota") << 0.5 << 1 << 0 << QStringList{} << defaults << QStringList{};
        QTest::newRow("forecast goes with a threshold")
            << 0.85 << 1 << 0 << QStringList{} << defaults << QStringList{"80", "forecast"};
        QTest::newRow("forecast warned already")
            << 0.7 << 1 << 0 << QStringList{"forecast"} << defaults << QStringList{};
        // Once a threshold fires, the forecast mark is raised with it again even though it was
        // already fired.
        QTest::newRow("threshold after the forecast warning")
            << 0.9 << 1 << 0 << QStringList{"forecast"} << defaults << QStringList{"80", "forecast"};
    }
    void decide()
    {
        QFETCH(double, usedGB);
        QFETCH(int, plan);
        QFETCH(int, month);
        QFETCH(QStringList, fired);
        QFETCH(TRules, rules);
        QFETCH(QStringList, marks);
        const std::optional<TAlert> alert =
            Decide({QStringLiteral("ann"), plan, month, usedGB, QDate(2026, 12, 16)}, rules, fired,
                   TRegionalSettings::English());
        // A missing alert counts as an empty mark list, so rows with no marks expect no alert at
        // all.
        QCOMPARE(alert ? alert->marks : QStringList{}, marks);
        if (alert) {
            QCOMPARE(alert->title, QStringLiteral("Usage alert for ann"));
            // The forecast sentence appears exactly when the forecast mark is raised.
            QCOMPARE(alert->text.contains(QStringLiteral("At this pace")), marks.contains(ForecastMark));
        }
    }

    void texts_data()
    {
        QTest::addColumn<double>("usedGB");
        QTest::addColumn<int>("plan");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        QTest::newRow("threshold") << 0.857 << 1 << QDate(2026, 12, 16)
                                   << "85% of the 1 GB quota of Home 250 used, 16 days left.";
        // Plan 2, Home 500, has 2560 MB, 2.5 GB, so 2.6 GB is 104 %; on the last day one day is
        // left and the singular is used.
        QTest::newRow("last day") << 2.6 << 2 << QDate(2026, 12, 31)
                                  << "104% of the 2.5 GB quota of Home 500 used, 1 day left.";
        // 0.8 × 31 / 16 gives 1.55 GB; the Home 250 bill for that is 250 + 563.2 MB × 0.9 = 756.88
        // before the tax that brings it to 849.52.
        QTest::newRow("with the forecast")
            << 0.8 << 1 << QDate(2026, 12, 16)
            << "80% of the 1 GB quota of Home 250 used, 16 days left.\n"
               "At this pace: 1.55 GB by 31 Dec, bill Rs 849.52 with service tax.";
    }
    void texts()
    {
        QFETCH(double, usedGB);
        QFETCH(int, plan);
        QFETCH(QDate, today);
        QFETCH(QString, text);
        TRules rules;
        // Only the forecast row turns the forecast on, so the other texts are a single sentence.
        rules.forecastOn = text.contains(QStringLiteral("pace"));
        const std::optional<TAlert> alert =
            Decide({QStringLiteral("ann"), plan, 0, usedGB, today}, rules, {}, TRegionalSettings::English());
        QVERIFY(alert);
        QCOMPARE(alert->text, text);
    }
};

QTEST_GUILESS_MAIN(TestUsageAlerts)
#include "tst_UsageAlerts.moc"
