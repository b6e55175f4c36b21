// The real program with a hand-written settings file drops and re-dials the chosen connection at its
// set minute, with NetworkManager played by python3-dbusmock and the program's own timers.
#include "NetworkManagerMock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A time of day as the settings file holds it: the fraction of a day.
QString DayFraction(const QTime& time)
{
    return QString::number(time.msecsSinceStartOfDay() / 86400000.0, 'f', 10);
}

QTime Minute(const QDateTime& at)
{
    return QTime(at.time().hour(), at.time().minute());
}

} // namespace

class TestDialerProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(TNetworkManagerMock::UseSessionBusAsSystemBus(), "needs dbus-run-session");
    }

    void schedulerRedialsAtTheSetMinute()
    {
        TNetworkManagerMock nm;
        nm.Start();
        const QString dsl = nm.AddConnection("My DSL", "pppoe");
        nm.SetActiveState(nm.Activate(dsl), TNetworkManagerMock::Activated);

        // The first tick comes 59 s after start, a little later than that on a busy machine: the
        // first pair of times covers the minute it is due in, the second the next one.
        const QDateTime start = QDateTime::currentDateTime();
        const QTime first = Minute(start.addSecs(59));
        const QTime second = Minute(start.addSecs(65));
        QTemporaryDir dir;
        const QString settings = dir.path() + "/scheduler.ini";
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("[frmMain]\r\n"
                           "cbEnableConnScheduler_Checked=TRUE\r\n"
                           "cbReconnect_Checked=TRUE\r\n"
                           "dtDisconnect1_Time=%1\r\n"
                           "dtDisconnect2_Time=%2\r\n"
                           "dtReconnect1_Time=%1\r\n"
                           "dtReconnect2_Time=%2\r\n"
                           "cmboConnection_Text=My DSL\r\n"
                           "gbRasDial_Visible=TRUE\r\n")
                       .arg(DayFraction(first), DayFraction(second))
                       .toUtf8());
        file.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("HOME", dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(ORVANE_EXECUTABLE, {"--settings", settings});
        QVERIFY(program.waitForStarted());

        QTest::qWait(5000);
        QCOMPARE(nm.Calls("DeactivateConnection"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(nm.Calls("DeactivateConnection"), 1, 90000);
        QTRY_COMPARE(nm.Calls("ActivateConnection"), 2);
        QCOMPARE(nm.ActiveConnections().size(), 1);
        QCOMPARE(program.state(), QProcess::Running);

        ::kill(program.processId(), SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(TestDialerProgram)
#include "tst_DialerProgram.moc"
