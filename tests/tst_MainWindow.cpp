/*
 * Checks the main window against its designed captions, layout, defaults and behaviour, with each
 * test building a fresh TWindowFixture so no state carries between tests. The fixture builds
 * TfrmMain from the base's Env at a fixed clock and looks controls up by object name, so a renamed
 * control shows up as a failed lookup. Tests drive the window through its actions, timers, check
 * boxes and keys. They observe the outcome through widget state, the SettingsSaved signal, a
 * replaced update handler, or the message boxes the fixture records. Tests that depend on timers
 * run the real event loop and wait with timeouts.
 */
#include "WindowFixture.h"

#include "UtilProcs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "Gauge.h"
#include "RadioGroup.h"
#include "Version.h"

namespace {

// This is the default clock for every fixture; monthList builds fixtures at other days to check
// month-dependent content.
const QDateTime Today(QDate(2007, 3, 10), QTime(9, 30));

// A window with a fixed clock, English regional settings, and recorded notifications and boxes; not
// shown until a test shows it.
struct TWindowFixture : TFixture
{
    // The base TFixture is constructed before the frm member, so Env can be called in frm's
    // initialiser; the window is built from whatever environment it returns for the given clock.
    explicit TWindowFixture(QDateTime now = Today) : frm(Env(now)) {}

    // findChild searches all descendants and returns nullptr when no child matches both type and
    // name, so a test that does not check the result dereferences null on a renamed control.
    template <typename T> T* Find(const char* name) { return frm.findChild<T*>(QString::fromLatin1(name)); }
    QTabWidget* Pages() { return Find<QTabWidget>("pgControl"); }
    QWidget* ActivePage() { return Pages()->currentWidget(); }

    TfrmMain frm;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // Expected texts keep trailing and doubled spaces and & mnemonic markers exactly as the
        // window sets them, since the comparison is exact; the version label's text is joined with
        // the version macro by literal concatenation.
        const QList<std::pair<const char*, const char*>> rows = {
            {"gbLogin", "Login"},
            {"gbAdminURL", "Administrative URL "},
            {"BtnLoadDefaults", "Load Defaults"},
            {"BtnAdminAdd", "Add"},
            {"BtnAdminDel", "Delete"},
            {"rgMonth", "Check usage for Month"},
            {"gbCmboPlan", "Orvane Usage Plan"},
            {"cbAutoDetectPlan", "Auto Detect Orvane Plan"},
            {"BtnUpdate", "Update[F5]"},
            {"BtnHide", "&Hide"},
            {"BtnExit", "E&xit"},
            {"lblBWPlanInfo", "Bandwidth Allowed:0 MB ; Rate Per MB for Excess Usage:Rs 0.00"},
            {"lblUsgSumm", "Usage Summary "},
            {"lblRxCap", "Download  :"},
            {"lblTxCap", "Upload  :"},
            {"lblTotalUsedCap", "Total Used Bandwidth :"},
            {"lblChargedCap", "Charged Bandwidth :"},
            {"lblAvgPerDay", "Average per Day :"},
            {"lblBal", "Balance Bandwidth :"},
            {"lblBalAvgPerDayCap", "Average Balance Per Day :"},
            {"lblDayRem", "Days Remaining:"},
            {"lblBill", "Bill"},
            {"lblPlanCharge", "Plan Charge :"},
            {"lblExcessCharge", "Excess Charge :"},
            {"lblTotalCharge", "Total  :"},
            {"lblStax", "Service Tax @ 12.24% :"},
            {"lblTotalInclTax", "Total including Service Tax :"},
            {"gbStartup", "Startup"},
            {"cbAutoRun", "Autorun on Windows Startup"},
            {"cbAutoUpdate", "Auto Update on Startup"},
            {"cbMinimizeToTray", "Minimize To Tray"},
            {"gbRasDial", "Scheduler for Night Unlimited Users"},
            {"lblConnectUsing", "PPPoe Connection used for Scheduling"},
            {"BtnRefreshRas", "Refresh"},
            {"BtnConnect", "Connect"},
            {"BtnDisconnect", "Disconnect"},
            {"cbEnableConnScheduler", "Enable Connection Scheduling "},
            {"lblNightText", "( For Night  Unlimited Users )"},
            {"lblDisconnect1", "Disconnect at "},
            {"lblReconnect1", "Reconnect at "},
            {"lblDisconnect2", "Disconnect at"},
            {"cbReconnect", "Reconnect at"},
            {"BtnDefaultTimings", "Default Timings"},
            {"lblNameVer", "Orvane Tallivue "},
            {"VersionLabel", "Version: " ORVANE_FILE_VERSION " "},
            {"BtnHome", "Check For Updates"},
            {"BtnDonate", "Donate Via PayPal"},
            {"gbEmail", "Email Updates"},
        };
        // Each row is named after its control, so a failure reports which control differs.
        for (const auto& [name, caption] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption);
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TWindowFixture f;
        // Looking up a plain QObject finds the control whatever its widget type; the casts below
        // then pick the property that holds its visible text.
        QObject* control = f.frm.findChild<QObject*>(name);
        QVERIFY2(control, qPrintable(name));
        QString text;
        // Labels and buttons, check boxes included, give text() and group boxes give title(); a
        // control of any other type leaves text empty and fails the comparison.
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            text = group->title();
        QCOMPARE(text, caption);
    }

    void windowAndPages()
    {
        TWindowFixture f;
        QCOMPARE(f.frm.objectName(), QString("frmMain"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(f.frm.size(), QSize(720, 561));
        QCOMPARE(f.frm.minimumSize(), f.frm.maximumSize());
        QCOMPARE(f.frm.windowTitle(),
                 QString("Orvane Tallivue Ver. " ORVANE_FILE_VERSION "  by Tallivue Labs"));

        QTabWidget* pages = f.Pages();
        // The History page is the program's own, after Summary, and so is Alerts, after Options.
        const QStringList names = {"tsSummary", "tsHistory", "tsOptions", "tsAlerts",
                                   "tsbrowser", "tsAbout",   "tsEmail"};
        const QStringList titles = {"Summary", "History", "Options",      "Alerts",
                                    "Browser", "About",   "Email Updates"};
        QCOMPARE(pages->count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(pages->widget(i)->objectName(), names[i]);
            QCOMPARE(pages->tabText(i), titles[i]);
            // Every page exists in order, but the email page's tab is hidden, so it still takes
            // its index.
            QCOMPARE(pages->isTabVisible(i), names[i] != "tsEmail");
        }
        // Browser page in front until the start-up timer.
        QCOMPARE(f.ActivePage()->objectName(), QString("tsbrowser"));
    }

    void summaryDesignValues()
    {
        TWindowFixture f;
        // Each value label starts at "0", bold and right-aligned; the last check rules out only
        // RichText, so plain or automatic format both pass.
        for (const char* name : {"lblRx", "lblTx", "lblTotalUsed", "lblCharged", "lblAvg", "lblBalBW",
                                 "lblBalAvgPerDay", "lblDaysRem", "lblPlanChargeVal", "lblExcessChargeVal",
                                 "lblTotalChargeVal", "lblStaxAmt", "lblTotalAmtInclTax"}) {
            QLabel* value = f.Find<QLabel>(name);
            QVERIFY2(value, name);
            QCOMPARE(value->text(), QString("0"));
            QVERIFY2(value->font().bold(), name);
            QVERIFY2(value->alignment() & Qt::AlignRight, name);
            QCOMPARE(value->textFormat() == Qt::RichText, false);
        }
        QLabel* disclaimer = f.Find<QLabel>("lblDisClaimer");
        QVERIFY(disclaimer->wordWrap());
        QVERIFY(!disclaimer->text().isEmpty());

        TGauge* gauge = f.Find<TGauge>("gUsed");
        QVERIFY(gauge);
        QCOMPARE(gauge->MaxValue(), 100);
        QCOMPARE(gauge->Progress(), 0);
        QCOMPARE(gauge->ForeColor(), QColor(0, 255, 0));
    }

    void gaugeHoldsItsPosition()
    {
        // A gauge on its own, outside the window, checks its clamping rules.
        TGauge gauge;
        gauge.SetMaxValue(1024);
        // Progress above the maximum clamps to it: 1536 against a maximum of 1024 stores 1024,
        // which is 100 percent.
        gauge.SetProgress(1536);
        QCOMPARE(gauge.Progress(), 1024);
        QCOMPARE(gauge.PercentDone(), 100);
        // Negative progress clamps to 0.
        gauge.SetProgress(-3);
        QCOMPARE(gauge.Progress(), 0);
        gauge.SetProgress(624);
        QCOMPARE(gauge.PercentDone(), 60); // 60.9 is cut, not rounded
        // Lowering the maximum below the current progress pulls progress down with it: 624 becomes
        // 500.
        gauge.SetMaxValue(500);
        QCOMPARE(gauge.Progress(), 500);
        // A zero maximum reports 0 percent instead of dividing by zero.
        gauge.SetMaxValue(0);
        QCOMPARE(gauge.PercentDone(), 0);
    }

    void planListAndScheduler()
    {
        TWindowFixture f;
        QComboBox* plans = f.Find<QComboBox>("cmboPlan");
        QCOMPARE(plans->count(), 32);
        QCOMPARE(plans->itemText(9), QString("Home Combo 500C+"));
        // -1 means no plan is chosen at start, which leaves the plan caption at 0 MB and 0.00.
        QCOMPARE(plans->currentIndex(), -1);
        QVERIFY(!plans->isEditable());

        // The scheduler timer is off after creation; the defaults of the pickers are the night times.
        QVERIFY(!f.frm.tmrScheduler().isActive());
        // An interval under a minute means no clock minute passes without a tick.
        QCOMPARE(f.frm.tmrScheduler().interval(), 59000);
        // The pickers hold two ten-minute gaps, from five minutes before the hour to five minutes
        // after it.
        QCOMPARE(f.Find<QDateTimeEdit>("dtDisconnect1")->time(), QTime(1, 55));
        QCOMPARE(f.Find<QDateTimeEdit>("dtReconnect1")->time(), QTime(2, 5));
        QCOMPARE(f.Find<QDateTimeEdit>("dtDisconnect2")->time(), QTime(7, 55));
        QCOMPARE(f.Find<QDateTimeEdit>("dtReconnect2")->time(), QTime(8, 5));
    }

    void autoDetectPlanDisablesThePlanList()
    {
        TWindowFixture f;
        QCheckBox* detect = f.Find<QCheckBox>("cbAutoDetectPlan");
        QComboBox* plans = f.Find<QComboBox>("cmboPlan");
        detect->setChecked(true); // a program change runs the click handler too
        // Checking auto-detect disables manual choice of the plan, and unchecking enables it
        // again.
        QVERIFY(!plans->isEnabled());
        detect->setChecked(false);
        QVERIFY(plans->isEnabled());
    }

    void schedulerRule()
    {
        TWindowFixture f;
        QCheckBox* enable = f.Find<QCheckBox>("cbEnableConnScheduler");
        QComboBox* plans = f.Find<QComboBox>("cmboPlan");
        // Choosing index 3 also rewrites the plan caption to its allowance of 5120 MB, the night
        // note and a rate of 0.80 per excess MB.
        plans->setCurrentIndex(3);
        enable->setChecked(true);
        // The window is not on screen: the group's own visibility counts.
        QVERIFY(f.frm.tmrScheduler().isActive());
        QCOMPARE(
            f.Find<QLabel>("lblBWPlanInfo")->text(),
            QString("Bandwidth Allowed:5120 MB ; Night Unlimted ;  Rate Per MB for Excess Usage:Rs 0.80"));
        // Unchecking stops the timer again.
        enable->setChecked(false);
        QVERIFY(!f.frm.tmrScheduler().isActive());

        // With the scheduler group hidden, checking the box leaves the timer off.
        f.Find<QGroupBox>("gbRasDial")->setVisible(false);
        enable->setChecked(true);
        QVERIFY(!f.frm.tmrScheduler().isActive());
    }

    void monthList_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("March 2007") << QDate(2007, 3, 10) << "March 2007"
                                    << "June 2006";
        QTest::newRow("across new year") << QDate(2008, 1, 31) << "January 2008"
                                         << "April 2007";
    }
    void monthList()
    {
        QFETCH(QDate, today);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Only the day matters; noon is arbitrary.
        TWindowFixture f(QDateTime(today, QTime(12, 0)));
        TRadioGroup* months = f.Find<TRadioGroup>("rgMonth");
        // Ten months, newest first: the first is the clock's month and the last is nine months
        // earlier, which in the second row crosses back over a year end.
        QCOMPARE(months->Count(), 10);
        QCOMPARE(months->ItemText(0), first);
        QCOMPARE(months->ItemText(9), last);
        // The clock's own month is preselected.
        QCOMPARE(months->ItemIndex(), 0);
    }

    void actionsAndTrayMenu()
    {
        TWindowFixture f;
        struct TRow
        {
            TAction* action;
            const char* name;
            const char* caption;
            QKeySequence shortcut;
            const char* category;
        };
        // Update alone has a shortcut, and only the three connection actions belong to the RAS
        // category; every other action has an empty category.
        const QList<TRow> rows = {
            {f.frm.acnUpdate(), "acnUpdate", "Update", QKeySequence(Qt::Key_F5), ""},
            {f.frm.acnHide(), "acnHide", "&Hide", {}, ""},
            {f.frm.acnShow(), "acnShow", "Show", {}, ""},
            {f.frm.acnExit(), "acnExit", "E&xit", {}, ""},
            {f.frm.acnConnect(), "acnConnect", "Connect", {}, "RAS"},
            {f.frm.acnDisconnect(), "acnDisconnect", "Disconnect", {}, "RAS"},
            {f.frm.acnRasRefresh(), "acnRasRefresh", "Refresh", {}, "RAS"},
            {f.frm.acnCheckUpdates(), "acnCheckUpdates", "Check For Updates", {}, ""},
        };
        for (const TRow& row : rows) {
            QCOMPARE(row.action->objectName(), QString(row.name));
            QCOMPARE(row.action->text(), QString(row.caption));
            QCOMPARE(row.action->shortcut(), row.shortcut);
            QCOMPARE(row.action->Category(), QString(row.category));
        }

        QMenu* menu = f.frm.ppMenu();
        QCOMPARE(menu->objectName(), QString("ppMenu"));
        QStringList items;
        // Separators are recorded as "-", so the list checks grouping as well as order; Disconnect
        // is the only connection action in the tray menu.
        for (QAction* item : menu->actions())
            items << (item->isSeparator() ? QString("-") : item->objectName());
        QCOMPARE(items, QStringList({"acnShow", "acnUpdate", "-", "acnDisconnect", "-", "acnCheckUpdates",
                                     "-", "acnExit"}));
        // Update is the menu's default action and is shown bold.
        QCOMPARE(menu->defaultAction(), f.frm.acnUpdate());
        QVERIFY(f.frm.acnUpdate()->font().bold());
        // The tray icon is visible from construction, before the window is shown.
        QVERIFY(f.frm.TrayIcon1().IconVisible());
        QVERIFY(f.frm.TrayIcon1().Hint().startsWith("Orvane Tallivue"));
    }

    void startupTimer_data()
    {
        QTest::addColumn<bool>("minimizeToTray");
        QTest::addColumn<bool>("autoUpdate");
        // The four rows cover every combination of the two start-up options.
        QTest::newRow("plain start") << false << false;
        QTest::newRow("minimize to tray") << true << false;
        QTest::newRow("minimize and update") << true << true;
        QTest::newRow("update only") << false << true;
    }
    void startupTimer()
    {
        QFETCH(bool, minimizeToTray);
        QFETCH(bool, autoUpdate);
        TWindowFixture f;
        int updates = 0;
        // The update handler is replaced by a counter, so no real check runs.
        f.frm.acnUpdate()->SetOnExecute([&] { ++updates; });
        f.Find<QCheckBox>("cbMinimizeToTray")->setChecked(minimizeToTray);
        f.Find<QCheckBox>("cbAutoUpdate")->setChecked(autoUpdate);
        // Showing the window starts tmrHide, a 500 ms timer that applies the start-up options when
        // it fires.
        f.frm.show();
        QVERIFY(f.frm.tmrHide().isActive());
        QCOMPARE(f.frm.tmrHide().interval(), 500);

        // QTRY runs the event loop for up to 3 seconds until the timer has fired and is no longer
        // active.
        QTRY_VERIFY_WITH_TIMEOUT(!f.frm.tmrHide().isActive(), 3000);
        QCOMPARE(f.ActivePage()->objectName(), QString("tsSummary"));
        // Minimise-to-tray hides the window once start-up ends, otherwise it stays shown; the tray
        // icon is visible either way.
        QCOMPARE(f.frm.isVisible(), !minimizeToTray);
        QVERIFY(f.frm.TrayIcon1().IconVisible());
        QCOMPARE(updates, autoUpdate ? 1 : 0);
        // Once per start.
        QTest::qWait(700);
        // 700 ms is longer than another 500 ms interval, so the update is shown not to repeat.
        QCOMPARE(updates, autoUpdate ? 1 : 0);
    }

    void hideAndShow()
    {
        TWindowFixture f;
        // The spy counts every save across the steps below.
        QSignalSpy saves(&f.frm, &TfrmMain::SettingsSaved);
        f.frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.frm));

        // Close box: saved and hidden, the program keeps running.
        QVERIFY(!f.frm.close());
        QVERIFY(!f.frm.isVisible());
        QCOMPARE(saves.count(), 1);

        // Show: Summary page in front.
        f.Pages()->setCurrentIndex(2);
        f.frm.acnShow()->Execute();
        QVERIFY(f.frm.isVisible());
        QCOMPARE(f.ActivePage()->objectName(), QString("tsSummary"));

        // Hide: no save.
        f.frm.acnHide()->Execute();
        QVERIFY(!f.frm.isVisible());
        QCOMPARE(saves.count(), 1);

        // Minimise: saved, hidden, not minimised.
        f.frm.acnShow()->Execute();
        // QTRY waits because minimising arrives as a window-state change; the window ends hidden
        // and no longer minimised, after a second save.
        f.frm.showMinimized();
        QTRY_VERIFY(!f.frm.isVisible());
        QVERIFY(!f.frm.isMinimized());
        QCOMPARE(saves.count(), 2);

        // A second start: the running window comes back on the Summary page.
        f.Pages()->setCurrentIndex(1);
        // The arguments of the second start play no part; only the window's return to the Summary
        // page is checked.
        f.frm.JvAppInstCmdLineReceived({"--ignored"});
        QVERIFY(f.frm.isVisible());
        QCOMPARE(f.ActivePage()->objectName(), QString("tsSummary"));

        // The session ends: saved and hidden like a close request.
        f.frm.WMQueryEndSession();
        QVERIFY(!f.frm.isVisible());
        QCOMPARE(saves.count(), 3);
        // None of these steps showed a message box.
        QVERIFY(f.boxes.Entries().isEmpty());
    }

    void exitMakesNoCloseRequest()
    {
        TWindowFixture f;
        QSignalSpy saves(&f.frm, &TfrmMain::SettingsSaved);
        f.frm.show();
        // A private loop stands in for the application's own, and Exit is triggered from inside
        // it.
        QEventLoop loop;
        QTimer::singleShot(0, &f.frm, [&] { f.frm.acnExit()->Execute(); });
        // The 5-second guard ends the loop with 99, so a result of 0 means the Exit action ended
        // it.
        QTimer::singleShot(5000, &loop, [&] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        QVERIFY(f.frm.isVisible()); // no close request ran
        // Exit alone saves nothing.
        QCOMPARE(saves.count(), 0);

        // The end saves, also after an earlier save.
        f.frm.FormDestroy();
        QCOMPARE(saves.count(), 1);
        // FormCloseQuery saves again and the second FormDestroy saves once more, so a save is
        // never skipped because one already ran: 1 + 2 = 3.
        f.frm.FormCloseQuery();
        f.frm.FormDestroy();
        QCOMPARE(saves.count(), 3);
    }

    // Tab walks the top panel in reading order: the login and the address on the left, then the months,
    // the plan and the buttons on the right.
    void tabFollowsTheReadingOrder()
    {
        TWindowFixture f;
        f.frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.frm));
        // The walk starts at the user ID box, and each stop is recorded by name.
        f.Find<QComboBox>("eUserID")->setFocus();
        QStringList visited;
        // At most 24 presses, so a focus cycle that never reaches BtnExit ends the loop instead of
        // running forever.
        for (int i = 0; i < 24 && !visited.contains("BtnExit"); ++i) {
            QWidget* focus = QApplication::focusWidget();
            while (focus && focus->objectName().isEmpty())
                focus = focus->parentWidget(); // the edit box inside a drop-down
            // All month radio buttons share one name, so the month group counts as a single stop.
            const QString name = qobject_cast<QRadioButton*>(focus) ? QString("month") : focus->objectName();
            // Consecutive repeats are dropped, so a stop that takes several presses appears once.
            if (visited.isEmpty() || visited.last() != name)
                visited << name;
            // The key goes to the widget that really has focus, not its named ancestor, so focus
            // moves as it would for a user's press.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList expected{"eUserID",         "sbDelete",         "ePassword",   "cmboAdminURL",
                                   "BtnLoadDefaults", "BtnAdminAdd",      "BtnAdminDel", "month",
                                   "cmboPlan",        "cbAutoDetectPlan", "BtnUpdate",   "BtnHide",
                                   "BtnExit"};
        QCOMPARE(visited, expected);
    }

    // Alt with a letter is the window's: in an edit box it types nothing, and the shortcut still works.
    void altLettersDoNotType()
    {
        TWindowFixture f;
        f.frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.frm));
        QLineEdit* password = f.Find<QLineEdit>("ePassword");
        password->setFocus();
        QTest::keyClicks(password, "pw");
        // Alt+O must type nothing into the box.
        QTest::keyClick(password, Qt::Key_O, Qt::AltModifier);
        QCOMPARE(password->text(), QString("pw"));
        QTest::keyClick(password, Qt::Key_H, Qt::AltModifier); // &Hide
        // Alt+H runs the &Hide button, and QTRY waits until the window is hidden; the password
        // text is still unchanged.
        QTRY_VERIFY(!f.frm.isVisible());
        QCOMPARE(password->text(), QString("pw"));
    }

    void portalAddressShowsFromItsStart()
    {
        TWindowFixture f;
        f.frm.show();
        QComboBox* address = f.Find<QComboBox>("cmboAdminURL");
        // The address is longer than the box is wide.
        address->setEditText("https://selfcare.orvane.example/a/rather/long/path/to/the/portal/login/page/");
        // A cursor at 0 after setting the text keeps the start of the address in view.
        QCOMPARE(address->lineEdit()->cursorPosition(), 0);
    }

    // With neither a tray nor a notification server, what would have been a notification shows in a
    // bar over the pages while the window is on screen.
    void undeliveredNotificationShowsInTheWindow()
    {
        TWindowFixture f;
        TTrayIcon& tray = f.frm.TrayIcon1();
        tray.SetNotificationSink(nullptr);
        // On top of having no sink, every callable of the desktop offer answers false.
        tray.SetDesktopOffer({[] { return false; }, [] { return false; }, [] { return false; }});
        tray.ShowNotification("Hidden", "nobody sees this", TNotifyIcon::Information, 10);
        // While the window is hidden the message is dropped, and the bar is not even created.
        QVERIFY(!f.frm.findChild<QLabel*>("lblMessageBar"));

        f.frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.frm));
        tray.ShowNotification("Error", "Could not access <b>site</b>. \r\nPlease retry.", TNotifyIcon::Error,
                              10);
        QLabel* bar = f.frm.findChild<QLabel*>("lblMessageBar");
        QVERIFY(bar && bar->isVisible());
        // The bar shows the title, a colon and the message; the CR LF pair becomes one space,
        // which after the existing space gives two, and plain text keeps the tags as literal
        // characters.
        QCOMPARE(bar->text(), QString("Error: Could not access <b>site</b>.  Please retry."));
        QCOMPARE(bar->textFormat(), Qt::PlainText);
    }

    void trayDoubleClickRunsUpdate()
    {
        TWindowFixture f;
        int updates = 0;
        f.frm.acnUpdate()->SetOnExecute([&] { ++updates; });
        // Emitting the tray's signal directly stands in for a user's double-click.
        emit f.frm.TrayIcon1().DblClick();
        QCOMPARE(updates, 1);
    }

    void handlerErrorShowsBoxAndKeepsRunning()
    {
        TWindowFixture f;
        f.frm.acnUpdate()->SetOnExecute(
            [] { throw std::runtime_error("'abc' is not a valid floating point value"); });
        emit f.frm.TrayIcon1().DblClick();
        QCOMPARE(f.boxes.Texts(), QStringList{"'abc' is not a valid floating point value"});
        // The recorded box is flagged as an error, not an information box.
        QVERIFY(f.boxes.Entries().first().error);
        // The window still works.
        f.frm.acnShow()->Execute();
        QVERIFY(f.frm.isVisible());
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
