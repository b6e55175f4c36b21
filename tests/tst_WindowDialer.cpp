// Connect, Disconnect, Refresh, the connection log and the night scheduler of the main window, with
// NetworkManager played by python3-dbusmock on a private bus and the clock in the test's hand.
#include "NetworkManagerDialer.h"
#include "NetworkManagerMock.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A window on the mock NetworkManager whose clock the test sets.
struct TDialFixture
{
    // The dialer talks to whatever QDBusConnection::systemBus() returns. It relies on initTestCase
    // having succeeded, so that this bus is the one the mock answers on.
    TDialFixture() : dialer(QDBusConnection::systemBus()) {}

    // Every call builds a new window over the same files. The window gets a clock that reads this
    // fixture's clock field on each call, and a pointer to this fixture's dialer, so the fixture
    // must outlive the window; the tests get that by declaring the fixture before the window.
    std::unique_ptr<TfrmMain> Start()
    {
        return files.StartWith([this](TfrmMainEnv& env) {
            env.now = [this] { return clock; };
            env.dialer = &dialer;
        });
    }

    // Time stamps start at 11:00:00 AM. Tests move the clock forward by assigning a new value
    // before the event they expect to be stamped.
    QDateTime clock{QDate(2007, 3, 10), QTime(11, 0)};
    TFixture files;
    TNetworkManagerDialer dialer;
};

// QString::split on an empty text would give one empty line, so an empty log comes back as an
// empty list instead, which the tests check with isEmpty.
QStringList Log(TfrmMain& frm)
{
    const QString text = Find<QPlainTextEdit>(frm, "mRasLog")->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// The log without the time stamps.
QStringList Events(TfrmMain& frm)
{
    // section keeps everything from the first ": " on, so "11:00:00 AM: Connecting My DSL" becomes
    // "Connecting My DSL". The colons inside the time have no blank after them and are passed
    // over, and a message that itself holds ": " stays whole.
    QStringList events;
    for (const QString& line : Log(frm))
        events << line.section(QStringLiteral(": "), 1);
    return events;
}

QDateTimeEdit* Picker(TfrmMain& frm, const char* name)
{
    return Find<QDateTimeEdit>(frm, name);
}

} // namespace

class TestWindowDialer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every test needs the mock, so a failure here stops the whole run, with a hint to run it
        // under dbus-run-session.
        QVERIFY2(TNetworkManagerMock::UseSessionBusAsSystemBus(), "needs dbus-run-session");
    }
    // init and cleanup run around each test function and each data row, so every row starts from a
    // newly started mock.
    void init() { m_nm.Start(); }
    void cleanup() { m_nm.Stop(); }

    // Each row gives the pppoe entries on the mock, the text put in the connection box, the text
    // expected after Refresh, and whether Connect is then enabled. "DSL" names no item whole, so
    // it stays and Connect is off. Empty or "Cable" fall back to the first item, "My DSL". With no
    // entries, the text is kept and there is nothing to connect.
    void refreshKeepsOrReplacesTheChoice_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("canConnect");
        const QStringList two{"My DSL", "Broadband"};
        QTest::newRow("an entry") << two << "My DSL"
                                  << "My DSL" << true;
        QTest::newRow("part of an entry stays but names none") << two << "DSL"
                                                               << "DSL" << false;
        QTest::newRow("empty takes the first") << two << ""
                                               << "My DSL" << true;
        QTest::newRow("unknown takes the first") << two << "Cable"
                                                 << "My DSL" << true;
        QTest::newRow("letter case counts in the search") << two << "my dsl"
                                                          << "My DSL" << true;
        QTest::newRow("the comma text's quotes count") << two << "\"My"
                                                       << "\"My" << false;
        QTest::newRow("no entries") << QStringList() << "Cable"
                                    << "Cable" << false;
    }
    void refreshKeepsOrReplacesTheChoice()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, choice);
        QFETCH(QString, after);
        QFETCH(bool, canConnect);
        for (const QString& name : entries)
            m_nm.AddConnection(name, "pppoe");
        // This connection is added in every row yet is absent from the expected items, so the list
        // must hold only pppoe connections.
        m_nm.AddConnection("Home Wi-Fi", "802-11-wireless");
        TDialFixture f;
        auto frm = f.Start();
        // The dialer learns of connections over the bus after the window starts. QTRY_COMPARE
        // spins the event loop until the dialer's list matches, so the box and Refresh see the
        // full set.
        QTRY_COMPARE(f.dialer.SystemEntries(), entries);
        QComboBox* connection = Find<QComboBox>(*frm, "cmboConnection");
        connection->setEditText(choice);

        // Refresh finishes within the click: its results are compared straight after it, without
        // waiting.
        Find<QPushButton>(*frm, "BtnRefreshRas")->click();
        QStringList items;
        for (int i = 0; i < connection->count(); ++i)
            items << connection->itemText(i);
        QCOMPARE(items, entries);
        QCOMPARE(connection->currentText(), after);
        // The enabled state is recomputed before it is read, so it reflects the text left by
        // Refresh.
        frm->acnConnect()->Update();
        QCOMPARE(frm->acnConnect()->isEnabled(), canConnect);
        // In no row does Refresh write to the connection log.
        QVERIFY(Log(*frm).isEmpty());
    }

    void connectByHandLogsEachStageOnce()
    {
        m_nm.AddConnection("My DSL", "pppoe");
        TDialFixture f;
        auto frm = f.Start();
        QTRY_COMPARE(f.dialer.SystemEntries(), QStringList{"My DSL"});
        // Not refreshed: the text from the settings is matched without regard to letter case.
        Find<QComboBox>(*frm, "cmboConnection")->setEditText("my dsl");
        QPushButton* connect = Find<QPushButton>(*frm, "BtnConnect");
        // Enabled states are recomputed, so the lower-case text is judged against the listed
        // entry.
        frm->acnList().UpdateAll();
        QVERIFY(connect->isEnabled());

        connect->click();
        // The line carries the fixture clock's 11:00:00 AM and the entry's own spelling, not the
        // lower case that was typed.
        QTRY_COMPARE(Log(*frm), QStringList{"3/10/2007 11:00:00 AM: Connecting My DSL"});
        connect->click(); // refused while the first dial is in progress
        // Moving the clock seven seconds shows that the next lines are stamped when the mock's
        // state change arrives, not when the dial began.
        f.clock = QDateTime(QDate(2007, 3, 10), QTime(11, 0, 7));
        // One change to Activated yields two lines, Authenticated then Connected, both stamped
        // 11:00:07 AM.
        m_nm.SetActiveState(m_nm.ActiveConnections().value(0), TNetworkManagerMock::Activated);
        QTRY_COMPARE(Log(*frm).size(), 3);
        QCOMPARE(Log(*frm).mid(1),
                 QStringList({"3/10/2007 11:00:07 AM: Authenticated", "3/10/2007 11:00:07 AM: Connected"}));
        // The second click made no call: only one ActivateConnection reached the mock.
        QCOMPARE(m_nm.Calls("ActivateConnection"), 1);

        // The line drops at midnight: the time stamp has no time then.
        f.clock = QDateTime(QDate(2007, 3, 11), QTime(0, 0, 0, 400));
        // The 400 ms past midnight do not bring the time back into the stamp; only the date and
        // the event remain.
        m_nm.Deactivate(m_nm.ActiveConnections().value(0));
        QTRY_COMPARE(Log(*frm).size(), 4);
        QCOMPARE(Log(*frm).last(), QString("3/11/2007: Disconnected"));
    }

    void refusedDialWritesOneLine()
    {
        m_nm.AddConnection("My DSL", "pppoe");
        // The mock rejects ActivateConnection with this text, which the window appends to its log
        // line after the entry name.
        m_nm.RefuseActivation("Not authorized to control networking.");
        TDialFixture f;
        auto frm = f.Start();
        QTRY_COMPARE(f.dialer.SystemEntries(), QStringList{"My DSL"});
        Find<QComboBox>(*frm, "cmboConnection")->setEditText("My DSL");
        QPushButton* connect = Find<QPushButton>(*frm, "BtnConnect");
        QTRY_VERIFY(connect->isEnabled()); // as the idle window shows it
        connect->click();
        QTRY_COMPARE(Log(*frm),
                     QStringList{"3/10/2007 11:00:00 AM: Could not connect My DSL: Not authorized to control "
                                 "networking."});
        // The pause lets late bus signals arrive. The log must still hold only the one line, with
        // no further stage after the refusal.
        QTest::qWait(100);
        QCOMPARE(Log(*frm).size(), 1);
    }

    void trayMenuDisconnectsAConnectionStartedElsewhere()
    {
        const QString dsl = m_nm.AddConnection("My DSL", "pppoe");
        TDialFixture f;
        auto frm = f.Start();
        QTRY_COMPARE(f.dialer.SystemEntries(), QStringList{"My DSL"});
        QAction* disconnect = nullptr;
        // The tray menu's Disconnect item is found by its text; if several items had that text,
        // the loop would keep the last.
        for (QAction* item : frm->ppMenu()->actions()) {
            if (item->text() == "Disconnect")
                disconnect = item;
        }
        QVERIFY(disconnect);

        // Nothing active: the item is disabled and does nothing.
        QVERIFY(!frm->acnDisconnect()->Execute());
        QVERIFY(Log(*frm).isEmpty());

        // The connection is activated on the mock, not through the window, so Disconnect must act
        // on a connection the window never started.
        m_nm.SetActiveState(m_nm.Activate(dsl), TNetworkManagerMock::Activated);
        // The comma expression recomputes the action's state and then reads it. It is polled until
        // the window has seen the connection become active.
        QTRY_VERIFY((frm->acnDisconnect()->Update(), frm->acnDisconnect()->isEnabled()));
        disconnect->trigger();
        // Neither the log line nor the deactivation is waited for, so both must be done by the
        // time trigger returns.
        QCOMPARE(Log(*frm), QStringList{"3/10/2007 11:00:00 AM: Disconnecting My DSL"});
        QCOMPARE(m_nm.ActiveConnections(), QStringList());
        // No further line comes within 100 ms, even though the connection went down.
        QTest::qWait(100);
        QCOMPARE(Log(*frm).size(), 1);
        // With the connection gone, the action is disabled again and Execute reports false.
        QVERIFY(!frm->acnDisconnect()->Execute());
    }

    void schedulerTick_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QTime>("disconnect1"); // invalid: the default
        QTest::addColumn<QTime>("reconnect1");  // invalid: the default
        QTest::addColumn<bool>("secondReconnect");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("events");
        const QTime dflt;
        const QStringList down{"Disconnecting My DSL"};
        const QStringList up{"Connecting My DSL"};
        const QStringList none;
        // After Default Timings, disconnects are at 1:55 and 7:55 and reconnects at 2:05 and 8:05,
        // matched to the minute. So 1:55:30, 7:55:59 and a picker set to 1:55:40 all fire on a
        // tick at 1:55. Nothing active means nothing logged, and 1:56 matches nothing. The
        // reconnect at 8:05:10 runs only with cbReconnect ticked. With the first reconnect moved
        // to 1:55:50, one tick disconnects and dials again. Moved to 8:05:30, it matches together
        // with the second reconnect, yet only one dial is made.
        QTest::newRow("first disconnect") << QTime(1, 55, 30) << dflt << dflt << false << true << down;
        QTest::newRow("second disconnect") << QTime(7, 55, 59) << dflt << dflt << false << true << down;
        QTest::newRow("01:55:40 fires at 01:55")
            << QTime(1, 55) << QTime(1, 55, 40) << dflt << false << true << down;
        QTest::newRow("nothing active to disconnect")
            << QTime(1, 55) << dflt << dflt << false << false << none;
        QTest::newRow("a minute after") << QTime(1, 56) << dflt << dflt << true << true << none;
        QTest::newRow("first reconnect") << QTime(2, 5) << dflt << dflt << false << false << up;
        QTest::newRow("second reconnect wanted") << QTime(8, 5, 10) << dflt << dflt << true << false << up;
        QTest::newRow("second reconnect not wanted")
            << QTime(8, 5, 10) << dflt << dflt << false << false << none;
        QTest::newRow("disconnect, then a fresh dial in one minute")
            << QTime(1, 55, 10) << dflt << QTime(1, 55, 50) << false << true << down + up;
        QTest::newRow("both reconnects in one minute: the second is refused")
            << QTime(8, 5) << dflt << QTime(8, 5, 30) << true << false << up;
    }
    void schedulerTick()
    {
        QFETCH(QTime, now);
        QFETCH(QTime, disconnect1);
        QFETCH(QTime, reconnect1);
        QFETCH(bool, secondReconnect);
        QFETCH(bool, connected);
        QFETCH(QStringList, events);
        const QString dsl = m_nm.AddConnection("My DSL", "pppoe");
        TDialFixture f;
        auto frm = f.Start();
        QTRY_COMPARE(f.dialer.SystemEntries(), QStringList{"My DSL"});
        Find<QComboBox>(*frm, "cmboConnection")->setEditText("My DSL");
        // Default Timings sets all four times before a row's own picker times override them.
        Find<QPushButton>(*frm, "BtnDefaultTimings")->click();
        if (disconnect1.isValid())
            Picker(*frm, "dtDisconnect1")->setTime(disconnect1);
        if (reconnect1.isValid())
            Picker(*frm, "dtReconnect1")->setTime(reconnect1);
        Find<QCheckBox>(*frm, "cbReconnect")->setChecked(secondReconnect);
        // For rows that start connected, the mock's connection is activated first, and the test
        // waits until the window's Disconnect action shows it.
        if (connected) {
            m_nm.SetActiveState(m_nm.Activate(dsl), TNetworkManagerMock::Activated);
            QTRY_VERIFY((frm->acnDisconnect()->Update(), frm->acnDisconnect()->isEnabled()));
        }
        // The count taken here makes the later check count only dials started by the tick.
        const int dialsBefore = m_nm.Calls("ActivateConnection");

        f.clock = QDateTime(QDate(2007, 3, 10), now);
        // The timer's slot is called once, directly, at the row's time, instead of waiting for the
        // timer to fire.
        frm->tmrSchedulerTimer();
        QTRY_COMPARE(Events(*frm), events);
        // Each Disconnecting line must match one DeactivateConnection call on the mock, and each
        // Connecting line one ActivateConnection call.
        QCOMPARE(m_nm.Calls("DeactivateConnection"), int(events.count("Disconnecting My DSL")));
        QCOMPARE(m_nm.Calls("ActivateConnection") - dialsBefore, int(events.count("Connecting My DSL")));
    }

    void defaultTimingsSetOnlyTheTimes()
    {
        TDialFixture f;
        auto frm = f.Start();
        // The file is saved and kept as bytes, so the button can be shown to write nothing.
        frm->SaveSettings();
        const QByteArray saved = f.files.FileBytes();
        const char* pickers[] = {"dtDisconnect1", "dtDisconnect2", "dtReconnect1", "dtReconnect2"};
        for (int i = 0; i < 4; ++i)
            Picker(*frm, pickers[i])->setDateTime(QDateTime(QDate(2001, 2, 3 + i), QTime(12, 34, 56)));
        Find<QCheckBox>(*frm, "cbReconnect")->setChecked(true);

        Find<QPushButton>(*frm, "BtnDefaultTimings")->click();
        const QTime expected[] = {QTime(1, 55), QTime(7, 55), QTime(2, 5), QTime(8, 5)};
        // Only the time part changes: each picker keeps its day and gets 1:55, 7:55, 2:05 or 8:05
        // in turn.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Picker(*frm, pickers[i])->dateTime(), QDateTime(QDate(2001, 2, 3 + i), expected[i]));
        // The button neither unticks the second reconnect, starts the scheduler timer, nor saves
        // the file.
        QVERIFY(Find<QCheckBox>(*frm, "cbReconnect")->isChecked());
        QVERIFY(!frm->tmrScheduler().isActive());
        QCOMPARE(f.files.FileBytes(), saved);
    }

    void schedulerRunsFromStartWithTheGroupHidden()
    {
        TDialFixture f;
        // The written file has the scheduler ticked and the dial group hidden. The timer must run
        // from the start even though the group's controls are not shown.
        f.files.WriteFile("[frmMain]\r\ncbEnableConnScheduler_Checked=TRUE\r\ngbRasDial_Visible=FALSE\r\n");
        auto frm = f.Start();
        QVERIFY(Find<QGroupBox>(*frm, "gbRasDial")->isHidden());
        QVERIFY(frm->tmrScheduler().isActive());
    }

private:
    // The mock lives as long as the test object; init and cleanup start and stop it around each
    // run.
    TNetworkManagerMock m_nm;
};

QTEST_MAIN(TestWindowDialer)
#include "tst_WindowDialer.moc"
