/*
 * Drives TTrayIcon with a real QWidget main window, with its notifications caught by a
 * TRecordingNotifications sink. init gives every test a fresh window and tray, set up as a visible
 * icon on a classic tray host, and tests that need another desktop swap in a TDesktopOffer built
 * by Offer. The tests reach the wrapped QSystemTrayIcon as a child of the tray and emit its
 * activated signal by hand. They watch the tray's MinimizeToTray, DblClick and Undelivered signals
 * through spies or a connection.
 */
#include "TrayIcon.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>
#include <QWidget>

// The tray icon on the offscreen platform with a real main window; notifications go to a recorder.
class TestTrayIcon : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hintIsKeptWhole_data();
    void hintIsKeptWhole();
    void notificationIsCutAndTimedInMilliseconds_data();
    void notificationIsCutAndTimedInMilliseconds();
    void hideToTrayAndShowFromTray();
    void showFromTrayRestoresMinimisedWindow();
    void minimiseGoesToTray();
    void doubleClickOnly();
    void statusNotifierHostActivatesOnClick();
    void withoutTrayMinimiseIsPlainAndHideTellsOnce();
    void notificationNobodyCanShowIsUndelivered();

private:
    // A desktop that offers what the test says.
    static TDesktopOffer Offer(bool trayHost, bool statusNotifierHost, bool notificationServer)
    {
        // Each lambda copies its flag, so the offer keeps answering after Offer returns; the order
        // is tray host, status notifier host, notification server.
        return {[=] { return trayHost; }, [=] { return statusNotifierHost; },
                [=] { return notificationServer; }};
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TTrayIcon> m_tray;
    // Outlives each test, which is why init clears it.
    TRecordingNotifications m_notifications;
};

void TestTrayIcon::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 240);
    // The tray is built on the window and so depends on it; cleanup reverses this order.
    m_tray = std::make_unique<TTrayIcon>(m_window.get());
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    m_tray->SetIcon(QIcon(picture));
    m_tray->SetIconVisible(true);
    m_notifications.Clear();
    m_tray->SetNotificationSink(&m_notifications);
    m_tray->SetDesktopOffer(Offer(true, false, true)); // a classic tray
}

void TestTrayIcon::cleanup()
{
    // The tray goes first so that it never outlives the window it was given.
    m_tray.reset();
    m_window.reset();
}

void TestTrayIcon::hintIsKeptWhole_data()
{
    QTest::addColumn<QString>("hint");
    QTest::newRow("short") << QStringLiteral("Used 1.5 GB");
    QTest::newRow("empty") << QString();
    QTest::newRow("a summary's five lines")
        << QStringLiteral("Summary for someone.with.a.long.id as of Dec 16,2026 00:30:04\nUsed : 1.71 GB\n"
                          "Balance :489 MB\nBalance per Day: 31 MB\nRemaining Days: 16");
    // 300 characters followed by a character outside the BMP, stored as a surrogate pair at the
    // very end.
    QTest::newRow("long, with a pair at the end") << QString(300, u'a') + QStringLiteral("\U0001F600");
}

void TestTrayIcon::hintIsKeptWhole()
{
    QFETCH(QString, hint);
    const QString kept = hint;
    m_tray->SetHint(hint);
    // The stored hint and the tooltip on the wrapped QSystemTrayIcon must both match the text
    // exactly.
    QCOMPARE(m_tray->Hint(), kept);
    auto* systemTray = m_tray->findChild<QSystemTrayIcon*>();
    QVERIFY(systemTray);
    QCOMPARE(systemTray->toolTip(), kept);
}

void TestTrayIcon::notificationIsCutAndTimedInMilliseconds_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("keptTitle");
    QTest::addColumn<QString>("keptText");
    // The rows show 63 and 255 as the limits: one character over is dropped, and 500 or 5000
    // characters are cut to the same lengths.
    const QString title63 = QString(63, u't');
    const QString text255 = QString(255, u'x');
    QTest::newRow("fits") << QStringLiteral("Error") << QStringLiteral("Connection failed\r\nRetry") << 10
                          << QStringLiteral("Error") << QStringLiteral("Connection failed\r\nRetry");
    QTest::newRow("at the limits") << title63 << text255 << 20 << title63 << text255;
    QTest::newRow("one over") << title63 + u'T' << text255 + u'X' << 1 << title63 << text255;
    // Zero seconds gives a timeout of 0 ms.
    QTest::newRow("far over") << QString(500, u't') << QString(5000, u'x') << 0 << title63 << text255;
}

void TestTrayIcon::notificationIsCutAndTimedInMilliseconds()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(QString, keptTitle);
    QFETCH(QString, keptText);
    m_tray->ShowNotification(title, text, TNotifyIcon::Error, seconds);
    // A second notification with empty text checks that each call is recorded and timed on its
    // own.
    m_tray->ShowNotification(QStringLiteral("Retrieving Data"), QString(), TNotifyIcon::Information, 20);

    const QList<TTrayNotification>& shown = m_notifications.Notifications();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].title, keptTitle);
    QCOMPARE(shown[0].text, keptText);
    QCOMPARE(shown[0].icon, TNotifyIcon::Error);
    QCOMPARE(shown[0].timeoutMs, seconds * 1000);
    QCOMPARE(shown[1].icon, TNotifyIcon::Information);
    QCOMPARE(shown[1].timeoutMs, 20000);
}

void TestTrayIcon::hideToTrayAndShowFromTray()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    m_tray->HideToTray();
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_tray->IconVisible());

    m_tray->ShowFromTray();
    QVERIFY(m_window->isVisible());
    // WindowActive is masked out because it depends on focus; what matters is that no minimised or
    // maximised state is left.
    QCOMPARE(m_window->windowState() & ~Qt::WindowActive, Qt::WindowNoState);
}

void TestTrayIcon::showFromTrayRestoresMinimisedWindow()
{
    // Minimised while hidden (by the program, not the user): no trip to the tray, but shown normal.
    QSignalSpy minimizeSpy(m_tray.get(), &TTrayIcon::MinimizeToTray);
    // The window is never shown, so this state is set on a hidden window.
    m_window->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    QVERIFY(m_window->isMinimized());

    m_tray->ShowFromTray();
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
    QVERIFY(!m_window->isMaximized());
    QCOMPARE(minimizeSpy.count(), 0);
}

void TestTrayIcon::minimiseGoesToTray()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Hiding the icon first lets the test see that going to the tray shows it again.
    m_tray->SetIconVisible(false);

    QList<bool> visibleAtSignal;
    connect(m_tray.get(), &TTrayIcon::MinimizeToTray, this,
            [&] { visibleAtSignal.append(m_window->isVisible()); });
    m_window->showMinimized();

    // The signal comes first, while the window is still on screen.
    QCOMPARE(visibleAtSignal, QList<bool>{true});
    QTRY_VERIFY(!m_window->isVisible());
    // Once hidden, the window no longer carries the minimised state, so it comes back as a normal
    // window.
    QVERIFY(!m_window->isMinimized());
    QVERIFY(m_tray->IconVisible());
    QCOMPARE(visibleAtSignal.size(), 1);

    // Back from the tray it is a normal window again, and a second minimise goes the same way.
    m_tray->ShowFromTray();
    QVERIFY(m_window->isVisible());
    m_window->showMinimized();
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(visibleAtSignal, (QList<bool>{true, true}));
}

void TestTrayIcon::doubleClickOnly()
{
    QSignalSpy spy(m_tray.get(), &TTrayIcon::DblClick);
    auto* systemTray = m_tray->findChild<QSystemTrayIcon*>();
    QVERIFY(systemTray);
    // On a classic tray host, a single click, a context click and a middle click give no DblClick.
    emit systemTray->activated(QSystemTrayIcon::Trigger);
    emit systemTray->activated(QSystemTrayIcon::Context);
    emit systemTray->activated(QSystemTrayIcon::MiddleClick);
    QCOMPARE(spy.count(), 0);
    emit systemTray->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(spy.count(), 1);
}

void TestTrayIcon::statusNotifierHostActivatesOnClick()
{
    // With a status notifier host, a single click counts as activation, while context and middle
    // clicks still do not.
    m_tray->SetDesktopOffer(Offer(true, true, true));
    QSignalSpy spy(m_tray.get(), &TTrayIcon::DblClick);
    auto* systemTray = m_tray->findChild<QSystemTrayIcon*>();
    emit systemTray->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(spy.count(), 1);
    emit systemTray->activated(QSystemTrayIcon::Context);
    emit systemTray->activated(QSystemTrayIcon::MiddleClick);
    QCOMPARE(spy.count(), 1);
}

void TestTrayIcon::withoutTrayMinimiseIsPlainAndHideTellsOnce()
{
    m_tray->SetDesktopOffer(Offer(false, false, true));
    m_tray->SetApplicationName("Orvane Tallivue");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy minimizeSpy(m_tray.get(), &TTrayIcon::MinimizeToTray);
    // Without a tray host, minimise stays an ordinary minimise: the window is still visible and
    // minimised, and no MinimizeToTray is sent.
    m_window->showMinimized();
    QTest::qWait(50);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->isMinimized());
    QCOMPARE(minimizeSpy.count(), 0);
    QVERIFY(m_notifications.Notifications().isEmpty());

    m_tray->ShowFromTray();
    // Two hides yield a single notice, titled with the application name.
    m_tray->HideToTray();
    QVERIFY(!m_window->isVisible());
    m_tray->ShowFromTray();
    m_tray->HideToTray();
    QCOMPARE(m_notifications.Notifications().size(), 1);
    const TTrayNotification told = m_notifications.Notifications().first();
    QCOMPARE(told.title, QString("Orvane Tallivue"));
    QVERIFY2(told.text.contains("still running") && told.text.contains("start the program again"),
             qPrintable(told.text));
}

void TestTrayIcon::notificationNobodyCanShowIsUndelivered()
{
    m_tray->SetNotificationSink(nullptr);
    // With no sink and no notification server, nothing can show the message, so it comes back
    // through Undelivered.
    m_tray->SetDesktopOffer(Offer(false, false, false));
    QSignalSpy undelivered(m_tray.get(), &TTrayIcon::Undelivered);
    m_tray->ShowNotification("Error", "Could not access", TNotifyIcon::Error, 10);
    QCOMPARE(undelivered.count(), 1);
    // The notification travels as the signal's first argument, wrapped in a QVariant.
    const auto shown = undelivered.first().first().value<TTrayNotification>();
    QCOMPARE(shown.text, QString("Could not access"));
    QCOMPARE(shown.timeoutMs, 10000);
}

QTEST_MAIN(TestTrayIcon)
#include "tst_TrayIcon.moc"
