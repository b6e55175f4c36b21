// Waking from sleep and the network coming back, from logind and NetworkManager as python3-dbusmock
// plays them on a private bus.
#include "ConnectivityWatcher.h"
#include "NetworkManagerMock.h"
#include "WakeWatcher.h"

#include <QSignalSpy>
#include <QtTest>

class TestSystemWatchers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(TNetworkManagerMock::UseSessionBusAsSystemBus(), "needs dbus-run-session");
    }

    void wakingUpIsPrepareForSleepFalse()
    {
        QProcess logind;
        logind.setStandardOutputFile(QProcess::nullDevice());
        logind.start(QStringLiteral(ORVANE_SYSTEM_PYTHON), {"-m", "dbusmock", "--template", "logind"});
        QVERIFY(logind.waitForStarted());
        const QDBusConnection bus = QDBusConnection::systemBus();
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered("org.freedesktop.login1"), 15000);

        TWakeWatcher watcher(bus);
        QSignalSpy woken(&watcher, &TWakeWatcher::Woken);
        const auto prepareForSleep = [&](bool sleeping) {
            QDBusMessage call =
                QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                               "org.freedesktop.DBus.Mock", "EmitSignal");
            call << "org.freedesktop.login1.Manager"
                 << "PrepareForSleep"
                 << "b" << QVariantList{QVariant::fromValue(QDBusVariant(sleeping))};
            const QDBusMessage reply = bus.call(call);
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        };
        prepareForSleep(true);
        prepareForSleep(false);
        QTRY_COMPARE(woken.size(), 1);
        // Going to sleep is no waking; a second round is.
        prepareForSleep(true);
        QTest::qWait(200);
        QCOMPARE(woken.size(), 1);
        prepareForSleep(false);
        QTRY_COMPARE(woken.size(), 2);
        logind.terminate();
        logind.waitForFinished();
    }

    void fullConnectivityRegained()
    {
        TNetworkManagerMock nm;
        nm.Start();
        TConnectivityWatcher watcher(QDBusConnection::systemBus());
        QSignalSpy regained(&watcher, &TConnectivityWatcher::FullConnectivityRegained);
        // The first reading only tells where things stand.
        QTRY_COMPARE(watcher.Connectivity(), TConnectivityWatcher::Full);
        QCOMPARE(regained.size(), 0);

        nm.SetConnectivity(1); // none
        QTRY_COMPARE(watcher.Connectivity(), 1u);
        nm.SetConnectivity(3); // limited
        QTRY_COMPARE(watcher.Connectivity(), 3u);
        QCOMPARE(regained.size(), 0);
        nm.SetConnectivity(TConnectivityWatcher::Full);
        QTRY_COMPARE(regained.size(), 1);
        // Full again without a loss in between is nothing new.
        nm.SetConnectivity(TConnectivityWatcher::Full);
        QTest::qWait(200);
        QCOMPARE(regained.size(), 1);

        // NetworkManager restarting with full connectivity is where it stands, not a return.
        nm.Stop();
        QTRY_COMPARE(watcher.Connectivity(), 0u);
        nm.Start();
        QTRY_COMPARE(watcher.Connectivity(), TConnectivityWatcher::Full);
        QCOMPARE(regained.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSystemWatchers)
#include "tst_SystemWatchers.moc"
