/*
 * Checks SameHourMinute, which matches the clock against a scheduler's set time: two moments match
 * when hour and minute agree, with seconds, milliseconds and the date ignored. Each row is checked
 * in both argument orders, so the comparison must be symmetric.
 */
#include "SchedulerTimes.h"

#include <QTest>

// How the night scheduler matches the clock against its set times.
class TestSchedulerTimes : public QObject
{
    Q_OBJECT

private slots:
    void sameHourMinute_data();
    void sameHourMinute();
};

void TestSchedulerTimes::sameHourMinute_data()
{
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<bool>("expected");

    const QDate day(2007, 3, 5);
    auto at = [](QDate d, int h, int m, int s, int ms = 0) { return QDateTime(d, QTime(h, m, s, ms)); };

    QTest::newRow("seconds ignored") << at(day, 1, 55, 40) << at(day, 1, 55, 0) << true;
    QTest::newRow("last millisecond of the minute") << at(day, 1, 55, 59, 999) << at(day, 1, 55, 0) << true;
    // One second before the minute does not match, nor does the same minute twelve hours off,
    // since hours are compared in 24-hour form.
    QTest::newRow("one second before") << at(day, 1, 54, 59) << at(day, 1, 55, 0) << false;
    QTest::newRow("date ignored") << at(day, 5, 0, 10) << at(QDate(1899, 12, 30), 5, 0, 0) << true;
    QTest::newRow("twelve hours apart") << at(day, 13, 55, 0) << at(day, 1, 55, 0) << false;
    QTest::newRow("midnight and a minute before") << at(day, 0, 0, 0) << at(day, 23, 59, 0) << false;
    // Two invalid date-times carry no time of day and do not match each other.
    QTest::newRow("no time of day") << QDateTime() << QDateTime() << false;
}

void TestSchedulerTimes::sameHourMinute()
{
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(bool, expected);
    QCOMPARE(SameHourMinute(a, b), expected);
    QCOMPARE(SameHourMinute(b, a), expected);
}

QTEST_GUILESS_MAIN(TestSchedulerTimes)
#include "tst_SchedulerTimes.moc"
