/*
 * Tests desktop notifications and the tray icon against the notification_daemon template of
 * python3-dbusmock, run as a child process on the session bus. Each test starts its own daemon
 * through StartDaemon, which waits until the service name is registered; cleanup stops the daemon
 * and waits until the name is gone, so no test sees another test's daemon. The checks read back
 * what the daemon received through the mock's GetCalls method, which Calls parses into a method
 * name and an argument list. Indexes into Notify arguments follow the freedesktop Notify
 * signature: application name, replaced id, icon, summary, body, actions, hints and timeout.
 */
#include "Notifications.h"
#include "TrayIcon.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QtTest>
#include <QWidget>

namespace {

// The bus name serves both to tell whether the daemon is up and as the target of every query to
// the mock.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// One call the daemon recorded; the mock's timestamp is read and dropped.
struct TCall
{
    QString method;
    QVariantList args;
};

} // namespace

// Notifications through a real notification daemon (python3-dbusmock) on a private session bus.
class TestNotifications : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void notifyReplacesOurPrevious();
    void bodyStaysPlainWithoutMarkup();
    void closedNotificationIsNotReplaced();
    void onlyNewestWaitsForCallInFlight();
    void namesTheDesktopEntry();
    void noDaemonShowsNothingAndRecovers();
    void trayWithoutHostUsesDesktopNotifications();
    void desktopOfferAsksTheBus();

private:
    // A null capabilities string keeps the template's default capabilities, while any non-null
    // string, even an empty one, replaces them.
    void StartDaemon(const QString& capabilities = QString());
    void StopDaemon();
    QList<TCall> Calls(const QString& method) const;

    // A single process object is reused by every test; cleanup makes sure that it is stopped
    // before the next test starts.
    QProcess m_daemon;
};

void TestNotifications::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (dbus-run-session)");
}

void TestNotifications::cleanup()
{
    StopDaemon();
}

void TestNotifications::StartDaemon(const QString& capabilities)
{
    QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                     QStringLiteral("notification_daemon")};
    if (!capabilities.isNull())
        args << QStringLiteral("-p") << QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
    // The daemon's stderr goes to the test log, so a failed start can be seen there.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral(ORVANE_SYSTEM_PYTHON), args);
    QVERIFY(m_daemon.waitForStarted());
    // Python starts slowly, so the wait allows up to 15 s; a notification sent before the name is
    // owned would reach no daemon.
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService), 15000);
}

void TestNotifications::StopDaemon()
{
    // Returns at once when no daemon was started, as in tests that never start one.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // The daemon gets 5 s to quit on SIGTERM before it is killed.
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // Waiting until the name is released keeps the next test from finding the old daemon still
    // registered.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
}

QList<TCall> TestNotifications::Calls(const QString& method) const
{
    // A blocking call; when no daemon answers, the reply is an error and the list comes back
    // empty.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls")));
    QList<TCall> calls;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return calls;
    // The reply is an array of structures, each holding a timestamp, a method name and an array of
    // variants.
    const QDBusArgument all = reply.arguments().value(0).value<QDBusArgument>();
    all.beginArray();
    while (!all.atEnd()) {
        TCall call;
        quint64 time = 0;
        all.beginStructure();
        all >> time >> call.method;
        all.beginArray();
        while (!all.atEnd()) {
            QDBusVariant arg;
            all >> arg;
            call.args << arg.variant();
        }
        all.endArray();
        all.endStructure();
        // The filter runs only after the whole structure has been read, so that the cursor stays
        // aligned for the next entry.
        if (call.method == method)
            calls << call;
    }
    all.endArray();
    return calls;
}

void TestNotifications::notifyReplacesOurPrevious()
{
    StartDaemon();
    TDesktopNotifications notifications(QStringLiteral("Orvane Tallivue"));
    notifications.Show({QStringLiteral("Usage <now>"),
                        QStringLiteral("Line 1\r\nA & B <b>bold</b> \"q\" 'a'"), TNotifyIcon::Information,
                        20000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 1);

    const QVariantList first = Calls(QStringLiteral("Notify")).at(0).args;
    QCOMPARE(first.size(), 8);
    QCOMPARE(first[0].toString(), QStringLiteral("Orvane Tallivue"));
    // Replaced id 0 asks for a new notification.
    QCOMPARE(first[1].toUInt(), 0u);
    QCOMPARE(first[2].toString(), QStringLiteral("dialog-information"));
    // The summary is never markup; the body is, on this daemon.
    QCOMPARE(first[3].toString(), QStringLiteral("Usage <now>"));
    // This daemon advertises body markup, so &, < and > are escaped in the body, quotes stay as
    // typed, and \r\n becomes \n.
    QCOMPARE(first[4].toString(), QStringLiteral("Line 1\nA &amp; B &lt;b&gt;bold&lt;/b&gt; \"q\" 'a'"));
    QCOMPARE(first[7].toInt(), 20000);

    // The daemon hands out 1 for the first notification of its life.
    notifications.Show({QStringLiteral("Error"), QStringLiteral("No connection"), TNotifyIcon::Error, 10000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 2);
    const QVariantList second = Calls(QStringLiteral("Notify")).at(1).args;
    // The second notification passes the id of the first, so it replaces that one instead of
    // stacking a new one.
    QCOMPARE(second[1].toUInt(), 1u);
    QCOMPARE(second[2].toString(), QStringLiteral("dialog-error"));
    QCOMPARE(second[4].toString(), QStringLiteral("No connection"));
    QCOMPARE(second[7].toInt(), 10000);
    // Capabilities are asked for once, even though Show ran twice.
    QCOMPARE(Calls(QStringLiteral("GetCapabilities")).size(), 1);
}

void TestNotifications::bodyStaysPlainWithoutMarkup()
{
    StartDaemon(QStringLiteral("body icon-static"));
    TDesktopNotifications notifications(QStringLiteral("Orvane Tallivue"));
    notifications.Show(
        {QStringLiteral("T"), QStringLiteral("a\r\nb & <c>\r\n"), TNotifyIcon::Information, 5000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 1);
    // Without body-markup among the capabilities, only the line breaks change, the trailing one
    // included.
    QCOMPARE(Calls(QStringLiteral("Notify")).at(0).args.value(4).toString(), QStringLiteral("a\nb & <c>\n"));
}

void TestNotifications::closedNotificationIsNotReplaced()
{
    StartDaemon();
    TDesktopNotifications notifications(QStringLiteral("Orvane Tallivue"));
    notifications.Show({QStringLiteral("One"), QString(), TNotifyIcon::Information, 5000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 1);

    // The user closed it: its id is free and must not be passed on.
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification")) << 1u);
    // The pause lets the daemon's notice of the close reach the notifications object before the
    // next Show.
    QTest::qWait(200);
    notifications.Show({QStringLiteral("Two"), QString(), TNotifyIcon::Information, 5000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 2);
    QCOMPARE(Calls(QStringLiteral("Notify")).at(1).args.value(1).toUInt(), 0u);
}

void TestNotifications::onlyNewestWaitsForCallInFlight()
{
    StartDaemon();
    TDesktopNotifications notifications(QStringLiteral("Orvane Tallivue"));
    for (const char* title : {"A", "B", "C"})
        notifications.Show({QString::fromLatin1(title), QString(), TNotifyIcon::Information, 5000});
    // Three Shows in a row produce a single Notify; what was queued behind an outstanding call is
    // replaced by the newest.
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 1);
    // The extra wait shows that no delayed call for A or B follows.
    QTest::qWait(200);
    const QList<TCall> calls = Calls(QStringLiteral("Notify"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).args.value(3).toString(), QStringLiteral("C"));
}

// The desktop-entry hint carries the application's desktop file name, so that the desktop shows the
// program's name and icon with the notification; without a name there is no hint.
void TestNotifications::namesTheDesktopEntry()
{
    StartDaemon();
    const auto hints = [this](int call) {
        // Index 6 holds the hints dictionary, which qdbus_cast turns into a QVariantMap.
        return qdbus_cast<QVariantMap>(Calls(QStringLiteral("Notify")).at(call).args.value(6));
    };
    TDesktopNotifications notifications(QStringLiteral("Orvane Tallivue"));
    // The name is set after the notifications object is built, so it must be read each time Show
    // is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.orvane.Tallivue"));
    notifications.Show({QStringLiteral("One"), QString(), TNotifyIcon::Information, 5000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 1);
    QCOMPARE(hints(0).value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("net.orvane.Tallivue"));

    // Clearing the name also keeps later tests free of this global setting.
    QGuiApplication::setDesktopFileName(QString());
    notifications.Show({QStringLiteral("Two"), QString(), TNotifyIcon::Information, 5000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 2);
    QVERIFY(!hints(1).contains(QStringLiteral("desktop-entry")));
}

void TestNotifications::noDaemonShowsNothingAndRecovers()
{
    TDesktopNotifications notifications(QStringLiteral("Orvane Tallivue"));
    QElapsedTimer timer;
    timer.start();
    notifications.Show({QStringLiteral("Lost"), QString(), TNotifyIcon::Error, 5000});
    // With no daemon, Show must not block the caller on the bus; it returns within 100 ms.
    QVERIFY(timer.elapsed() < 100);
    QTest::qWait(300);

    // A daemon that starts later gets the next notification, as a new one.
    StartDaemon();
    notifications.Show({QStringLiteral("Found"), QString(), TNotifyIcon::Information, 5000});
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 1);
    const QVariantList args = Calls(QStringLiteral("Notify")).at(0).args;
    QCOMPARE(args.value(3).toString(), QStringLiteral("Found"));
    // The failed show left no id behind, so this one is new.
    QCOMPARE(args.value(1).toUInt(), 0u);
}

void TestNotifications::trayWithoutHostUsesDesktopNotifications()
{
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
        QSKIP("a tray host shows the balloons here");
    StartDaemon();
    // The display name becomes the application-name argument.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvane Tallivue"));
    QWidget window;
    TTrayIcon tray(&window);
    QPixmap picture(16, 16);
    picture.fill(Qt::green);
    tray.SetIcon(QIcon(picture));
    tray.SetIconVisible(true);

    // The 70-character title arrives cut to 63 characters, and the timeout of 10 is sent to the
    // daemon as 10000 ms.
    tray.ShowNotification(QString(70, u't'), QStringLiteral("a\r\nb"), TNotifyIcon::Error, 10);
    QTRY_COMPARE(Calls(QStringLiteral("Notify")).size(), 1);
    const QVariantList args = Calls(QStringLiteral("Notify")).at(0).args;
    QCOMPARE(args.value(0).toString(), QStringLiteral("Orvane Tallivue"));
    QCOMPARE(args.value(2).toString(), QStringLiteral("dialog-error"));
    QCOMPARE(args.value(3).toString(), QString(63, u't'));
    QCOMPARE(args.value(4).toString(), QStringLiteral("a\nb"));
    QCOMPARE(args.value(7).toInt(), 10000);
}

// Whether a notification server answers, and whether the tray host is a StatusNotifierItem host, as
// the bus tells.
void TestNotifications::desktopOfferAsksTheBus()
{
    // The offer is made before any daemon exists and still sees the daemon that is started later,
    // so it asks the bus on each query.
    const TDesktopOffer offer = TDesktopOffer::System();
    QVERIFY(!offer.notificationServer());
    QVERIFY(!offer.statusNotifierHost());
    StartDaemon();
    QVERIFY(offer.notificationServer());

    QProcess watcher;
    watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    watcher.start(QStringLiteral(ORVANE_SYSTEM_PYTHON),
                  {"-m", "dbusmock", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                   "org.kde.StatusNotifierWatcher"});
    QVERIFY(watcher.waitForStarted());
    const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherName),
                             15000);
    // AddProperty first creates the host property on the watcher's interface, and Properties.Set
    // later changes it; the lambda reports whether the bus replied without an error.
    const auto setHost = [&](const char* interface, const char* method, bool registered) {
        QDBusMessage set =
            QDBusMessage::createMethodCall(watcherName, "/StatusNotifierWatcher", interface, method);
        set << watcherName << QStringLiteral("IsStatusNotifierHostRegistered")
            << QVariant::fromValue(QDBusVariant(registered));
        return QDBusConnection::sessionBus().call(set).type() == QDBusMessage::ReplyMessage;
    };
    // A watcher without a host is no StatusNotifierItem tray.
    QVERIFY(setHost("org.freedesktop.DBus.Mock", "AddProperty", false));
    QVERIFY(!offer.statusNotifierHost());
    QVERIFY(setHost("org.freedesktop.DBus.Properties", "Set", true));
    QVERIFY(offer.statusNotifierHost());
    // The watcher is local to this test, so cleanup does not stop it.
    watcher.terminate();
    QVERIFY(watcher.waitForFinished(5000));
}

// A full application object is needed here, since the tray test builds a QWidget.
QTEST_MAIN(TestNotifications)
#include "tst_Notifications.moc"
