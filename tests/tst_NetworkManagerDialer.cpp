#include "NetworkManagerDialer.h"
#include "NetworkManagerMock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The dialer's events in the order they came, by name.
struct TEvents
{
    explicit TEvents(IDialer& dialer)
    {
        QObject::connect(&dialer, &IDialer::ConnectDevice, [this] { names << "ConnectDevice"; });
        QObject::connect(&dialer, &IDialer::Authenticated, [this] { names << "Authenticated"; });
        QObject::connect(&dialer, &IDialer::Connected, [this] { names << "Connected"; });
        QObject::connect(&dialer, &IDialer::Disconnected, [this] { names << "Disconnected"; });
        QObject::connect(&dialer, &IDialer::DialRefused, [this](const QString& name, const QString& reason) {
            names << "Refused " + name + ": " + reason;
        });
    }
    QStringList names;
};

} // namespace

// The dialer against NetworkManager as python3-dbusmock plays it, on a private bus.
class TestNetworkManagerDialer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(TNetworkManagerMock::UseSessionBusAsSystemBus(), "needs dbus-run-session");
    }
    void cleanup() { m_nm.Stop(); }

    void entriesAreTheSavedDialUpConnectionsKeptUntilRefresh()
    {
        m_nm.Start();
        const QList<QPair<QString, QString>> saved = {
            {"My DSL", "pppoe"},   {"Home Wi-Fi", "802-11-wireless"}, {"Phone", "gsm"},
            {"Office VPN", "vpn"}, {"LAN", "802-3-ethernet"},         {"Tunnel", "wireguard"},
            {"Old Modem", "cdma"},
        };
        for (const auto& [name, type] : saved)
            m_nm.AddConnection(name, type);
        TNetworkManagerDialer dialer(QDBusConnection::systemBus());
        const QStringList dialUp{"My DSL", "Phone", "Office VPN", "Tunnel", "Old Modem"};
        QTRY_COMPARE(dialer.SystemEntries(), dialUp);
        QCOMPARE(dialer.PhonebookEntries(), dialUp);

        // More connections reach the kept list only through a refresh, and then 50 at the most.
        for (int i = 0; i < 50; ++i)
            m_nm.AddConnection(QString("DSL %1").arg(i), "pppoe");
        QTRY_COMPARE(dialer.SystemEntries().size(), 55);
        QCOMPARE(dialer.PhonebookEntries(), dialUp);
        dialer.RefreshPhonebook();
        const QStringList kept = dialer.PhonebookEntries();
        QCOMPARE(kept.size(), 50);
        QCOMPARE(kept.mid(0, 6), dialUp + QStringList{"DSL 0"});
        QCOMPARE(kept.last(), QString("DSL 44"));
    }

    void dialReportsEachStageOnceInOrder()
    {
        m_nm.Start();
        m_nm.AddConnection("My DSL", "pppoe");
        const QString device = m_nm.AddEthernetDevice("ppp0");
        TNetworkManagerDialer dialer(QDBusConnection::systemBus());
        TEvents events(dialer);
        QTRY_COMPARE(dialer.PhonebookEntries(), QStringList{"My DSL"});

        QVERIFY(dialer.DialEntry(0));
        QVERIFY2(!dialer.DialEntry(0), "a second dial is refused while the first is in progress");
        QTRY_COMPARE(events.names, QStringList{"ConnectDevice"});
        const QString active = m_nm.ActiveConnections().value(0);
        m_nm.AttachDevice(active, device);
        m_nm.SetDeviceState(device, TNetworkManagerMock::DeviceConfig);
        m_nm.SetDeviceState(device, TNetworkManagerMock::DeviceIpConfig);
        QTRY_COMPARE(events.names, QStringList({"ConnectDevice", "Authenticated"}));
        m_nm.SetActiveState(active, TNetworkManagerMock::Activated);
        QTRY_COMPARE(events.names, QStringList({"ConnectDevice", "Authenticated", "Connected"}));
        QCOMPARE(dialer.ActiveEntryName(), QString("My DSL"));
        QVERIFY(!dialer.DialEntry(0));

        // Ended by someone else: the dialer lets go of it and can dial again.
        m_nm.Deactivate(active);
        QTRY_COMPARE(events.names.size(), 4);
        QCOMPARE(events.names.last(), QString("Disconnected"));
        QVERIFY(dialer.DialEntry(0));
        // Straight to "activated": the stages it went through are still reported.
        QTRY_COMPARE(m_nm.ActiveConnections().size(), 1);
        m_nm.SetActiveState(m_nm.ActiveConnections().value(0), TNetworkManagerMock::Activated);
        QTRY_COMPARE(events.names.size(), 7);
        QCOMPARE(events.names.mid(4), QStringList({"ConnectDevice", "Authenticated", "Connected"}));
    }

    void refusedDialIsReportedAndLetGo()
    {
        m_nm.Start();
        m_nm.AddConnection("My DSL", "pppoe");
        TNetworkManagerDialer dialer(QDBusConnection::systemBus());
        TEvents events(dialer);
        QTRY_COMPARE(dialer.PhonebookEntries(), QStringList{"My DSL"});
        m_nm.RefuseActivation("Not authorized to control networking.");
        QVERIFY(dialer.DialEntry(0));
        QTRY_COMPARE(events.names, QStringList{"Refused My DSL: Not authorized to control networking."});

        // The connection was deleted after the list was kept: the system's reason is reported.
        m_nm.RefuseActivation(QString());
        m_nm.Stop();
        m_nm.Start();
        QVERIFY(dialer.DialEntry(0));
        QTRY_COMPARE(events.names.size(), 2);
        QVERIFY2(events.names.last().startsWith("Refused My DSL: Connection /org/freedesktop/NetworkManager/"
                                                "Settings/0 is not known"),
                 qPrintable(events.names.last()));
        QVERIFY(!dialer.DialEntry(5));
    }

    void activeEntryNameTakesOverTheFirstExactMatch()
    {
        m_nm.Start();
        const QString wifi = m_nm.AddConnection("Home Wi-Fi", "802-11-wireless");
        const QString dsl = m_nm.AddConnection("My DSL", "pppoe");
        TNetworkManagerDialer dialer(QDBusConnection::systemBus());
        TEvents events(dialer);
        QTRY_COMPARE(dialer.PhonebookEntries(), QStringList{"My DSL"});
        QCOMPARE(dialer.ActiveEntryName(), QString());

        // Only dial-up connections count, and only the first of them.
        m_nm.Activate(wifi);
        const QString phone = m_nm.AddConnection("Phone", "gsm");
        m_nm.Activate(phone);
        const QString dslActive = m_nm.Activate(dsl);
        QTRY_COMPARE(dialer.SystemEntries().size(), 2);
        QTest::qWait(50);
        QCOMPARE(dialer.ActiveEntryName(), QString()); // Phone is not in the kept list yet
        dialer.RefreshPhonebook();
        QTRY_COMPARE(dialer.ActiveEntryName(), QString("Phone"));

        // Taken over, it is hung up; the dialer reports nothing after its own hang-up.
        dialer.HangUp();
        QCOMPARE(m_nm.ActiveConnections().size(), 2);
        QVERIFY(m_nm.ActiveConnections().contains(dslActive));
        QTRY_COMPARE(dialer.ActiveEntryName(), QString("My DSL"));
        dialer.HangUp();
        QCOMPARE(m_nm.ActiveConnections().size(), 1);
        QTest::qWait(50);
        QVERIFY(events.names.isEmpty());
        dialer.HangUp(); // nothing of its own: nothing happens
        QCOMPARE(m_nm.ActiveConnections().size(), 1);
    }

    void hangUpWaitsBrieflyWhenTheSystemReportsAnError()
    {
        m_nm.Start();
        const QString dsl = m_nm.AddConnection("My DSL", "pppoe");
        TNetworkManagerDialer dialer(QDBusConnection::systemBus());
        QTRY_COMPARE(dialer.PhonebookEntries(), QStringList{"My DSL"});

        // The error comes, yet the connection goes a moment later: the hang-up waits for it.
        m_nm.Activate(dsl);
        QTRY_COMPARE(dialer.ActiveEntryName(), QString("My DSL"));
        m_nm.RefuseDeactivation("Busy", 30);
        QElapsedTimer clock;
        clock.start();
        dialer.HangUp();
        qInfo("hang-up with an error, connection gone after 30 ms: %lld ms", clock.elapsed());
        QCOMPARE(m_nm.ActiveConnections(), QStringList());

        // It never goes: the dialer gives up after its checks and forgets it all the same.
        const QString stuck = m_nm.Activate(dsl);
        QTRY_COMPARE(dialer.ActiveEntryName(), QString("My DSL"));
        m_nm.RefuseDeactivation("Busy", -1);
        clock.restart();
        dialer.HangUp();
        qInfo("hang-up with an error, connection stays: %lld ms", clock.elapsed());
        QCOMPARE(m_nm.ActiveConnections(), QStringList{stuck});
        QVERIFY(dialer.DialEntry(0));
    }

    void withoutNetworkManagerNothingUntilItAppears()
    {
        // No system bus at all.
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        TNetworkManagerDialer busless(none);
        QCOMPARE(busless.PhonebookEntries(), QStringList());
        QVERIFY(!busless.DialEntry(0));

        // A bus without NetworkManager.
        TNetworkManagerDialer dialer(QDBusConnection::systemBus());
        TEvents events(dialer);
        QTest::qWait(100);
        QCOMPARE(dialer.PhonebookEntries(), QStringList());
        QCOMPARE(dialer.ActiveEntryName(), QString());
        QVERIFY(!dialer.DialEntry(0));
        dialer.HangUp();
        QVERIFY(events.names.isEmpty());

        m_nm.Start();
        const QString dsl = m_nm.AddConnection("My DSL", "pppoe");
        QTRY_COMPARE(dialer.SystemEntries(), QStringList{"My DSL"});
        QCOMPARE(dialer.PhonebookEntries(), QStringList{"My DSL"}); // the kept list was empty
        m_nm.Activate(dsl);
        QTRY_COMPARE(dialer.ActiveEntryName(), QString("My DSL"));

        // It goes away: the view empties and the hold ends without a word; the kept list stays.
        m_nm.Stop();
        QTRY_COMPARE(dialer.SystemEntries(), QStringList());
        QCOMPARE(dialer.ActiveEntryName(), QString());
        QCOMPARE(dialer.PhonebookEntries(), QStringList{"My DSL"});
        QVERIFY(events.names.isEmpty());
    }

private:
    TNetworkManagerMock m_nm;
};

QTEST_GUILESS_MAIN(TestNetworkManagerDialer)
#include "tst_NetworkManagerDialer.moc"
