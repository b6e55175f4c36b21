// When checks that run by themselves fall due.
#include "CheckDue.h"

#include <QTest>

using namespace CheckDue;

// Registers the three types with Qt's meta-type system so QTest::addColumn and QFETCH can carry
// them in data rows.
Q_DECLARE_METATYPE(CheckDue::TInputs)
Q_DECLARE_METATYPE(CheckDue::TOccasion)
Q_DECLARE_METATYPE(CheckDue::TVerdict)

namespace {
// A fixed clock passed to Decide, so every expected time is an exact instant and none is read from
// the system.
const QDateTime Now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
// A time the given hours before Now, a negative count meaning after it: HoursAgo(-4) is 16:00 and
// HoursAgo(0.5) is 11:30.
QDateTime HoursAgo(double hours)
{
    return Now.addSecs(qint64(-hours * 3600));
}
} // namespace

class TestCheckDue : public QObject
{
    Q_OBJECT
private slots:
    void decide_data()
    {
        QTest::addColumn<TInputs>("inputs");
        QTest::addColumn<TOccasion>("occasion");
        QTest::addColumn<bool>("underWay");
        QTest::addColumn<bool>("browserInUse");
        QTest::addColumn<TVerdict>("verdict");
        // The expected due time, an invalid QDateTime unless the verdict is Wait.
        QTest::addColumn<QDateTime>("at");

        const auto timer = TOccasion::Timer;
        QTest::newRow("off") << TInputs{0, HoursAgo(30), {}} << timer << false << false << TVerdict::Off
                             << QDateTime();
        QTest::newRow("never checked: at once")
            << TInputs{6, {}, {}} << timer << false << false << TVerdict::Run << QDateTime();
        // Interval 6 hours, last check 2 hours ago: the next check is 4 hours ahead.
        QTest::newRow("restart: counts from the last check")
            << TInputs{6, HoursAgo(2), {}} << timer << false << false << TVerdict::Wait << HoursAgo(-4);
        QTest::newRow("due to the second")
            << TInputs{6, HoursAgo(6), {}} << timer << false << false << TVerdict::Run << QDateTime();
        QTest::newRow("slept past the time") << TInputs{1, HoursAgo(30), {}} << TOccasion::Wake << false
                                             << false << TVerdict::Run << QDateTime();
        QTest::newRow("woke before the time") << TInputs{6, HoursAgo(1), {}} << TOccasion::Wake << false
                                              << false << TVerdict::Wait << HoursAgo(-5);
        QTest::newRow("check under way")
            << TInputs{6, HoursAgo(7), {}} << timer << true << false << TVerdict::HeldBack << QDateTime();
        QTest::newRow("browser page shown")
            << TInputs{6, HoursAgo(7), {}} << timer << false << true << TVerdict::HeldBack << QDateTime();
        // A failure half an hour ago pushes the next try to one interval after it, 5.5 hours
        // ahead, even though the last success is overdue.
        QTest::newRow("failed: tried again an interval later")
            << TInputs{6, HoursAgo(7), HoursAgo(0.5)} << timer << false << false << TVerdict::Wait
            << HoursAgo(-5.5);
        // A Connectivity occasion runs at once despite the recent failure.
        QTest::newRow("failed: network back")
            << TInputs{6, HoursAgo(7), HoursAgo(0.5)} << TOccasion::Connectivity << false << false
            << TVerdict::Run << QDateTime();
        // With no check yet, the wait counts from the failure: 2 hours after one an hour ago is 1
        // hour ahead.
        QTest::newRow("failed, never checked")
            << TInputs{2, {}, HoursAgo(1)} << timer << false << false << TVerdict::Wait << HoursAgo(-1);
        // A failure older than the last success is passed over: 6 hours from the success 0.1 hours
        // ago gives 5.9 hours ahead.
        QTest::newRow("own check succeeded") << TInputs{6, HoursAgo(0.1), HoursAgo(0.11)} << timer << false
                                             << false << TVerdict::Wait << HoursAgo(-5.9);
    }
    void decide()
    {
        QFETCH(TInputs, inputs);
        QFETCH(TOccasion, occasion);
        QFETCH(bool, underWay);
        QFETCH(bool, browserInUse);
        QFETCH(TVerdict, verdict);
        QFETCH(QDateTime, at);
        // Now is the same fixed instant the rows were built from.
        const TDecision decision = Decide(inputs, occasion, Now, underWay, browserInUse);
        QCOMPARE(decision.verdict, verdict);
        QCOMPARE(decision.at, at);
    }
};

QTEST_GUILESS_MAIN(TestCheckDue)
#include "tst_CheckDue.moc"
