// A usage check against an old regional portal: the real browser against the demo's old portal over
// loopback, from the window's Update action, and the walk on its own with the window left out.
#include "CheckFixture.h"

#include "FakePortalWindow.h"
#include "OldPortalFlow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>

Q_DECLARE_METATYPE(TDemoFault)

namespace {

const QString ExtractionError =
    "An error occured while extracting data.\r\nPlease ensure that there is atleast "
    "one successful connect and disconnect the month and try later.";
const QString FillFailed = "Could not fill username and password fields.";

// The value of a field of the browser's current document, read as the user would see it.
QString FieldValue(IBrowser& browser, const QString& name)
{
    QVariant value;
    bool done = false;
    browser.RunDomProgram(QStringLiteral("(function () { var e = document.getElementsByName(%1)[0];"
                                         " return e ? e.value : null; })()")
                              .arg("'" + name + "'"),
                          [&](const QVariant& result) {
                              value = result;
                              done = true;
                          });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QTest::qWait(10);
    if (!done)
        return QStringLiteral("<no answer>");
    return value.toString();
}

// Waits until the browser's top-level document at an address containing `part` has completed.
void WaitForPage(IBrowser& browser, const QString& part)
{
    QSignalSpy completed(&browser, &IBrowser::DocumentComplete);
    QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty() && completed.last().at(0).toString().contains(part), 20000);
    // Give a step that the page may start time to show itself.
    QTest::qWait(600);
}

} // namespace

class TestOldPortalCheck : public QObject
{
    Q_OBJECT
private slots:
    void currentMonthShowsTheSummary()
    {
        TCheckFixture f;
        auto frm = f.StartCheck(f.demo.OldPortalAddress());
        const TTrayNotification outcome = f.WaitForOutcome();
        QCOMPARE(outcome.title, QString("Usage Summary for demo"));
        QVERIFY(frm->WB()->Address().endsWith("/serviceResults.jsp"));
        QCOMPARE(f.demo.LastMonthChosen(), 0);
        // The records page was asked for relative to the frameset, with the request's date and time.
        QCOMPARE(f.demo.LastQuery("/serviceRecords.jsp"), QString("3/10/2007%2011:00:00%20AM"));
        QCOMPARE(Find<QLabel>(*frm, "lblRx")->text(), QString("1 GB"));
        QCOMPARE(Find<QLabel>(*frm, "lblTx")->text(), QString("512 MB"));
        QCOMPARE(Find<QLabel>(*frm, "lblTotalUsed")->text(), QString("1.5 GB"));
        QCOMPARE(frm->UsageRecord().Free, QString("0.1"));
        QCOMPARE(frm->UsageRecord().Charged, QString("1.4"));
        QCOMPARE(frm->UsageRecord().LastUpdate, QString("2007-03-05 14:03:09"));
        QCOMPARE(Find<QComboBox>(*frm, "cmboPlan")->currentIndex(), 1); // detection off: the user's plan
        // The summary's notification, then the month's usage alert: 1.5 GB of Home 250's 1 GB passes
        // both thresholds at once.
        const QList<TTrayNotification> shown = f.notifications.Notifications();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(frm->TrayIcon1().Hint(), shown[1].text);
        QCOMPARE(shown[2].title, QString("Usage alert for demo"));
        QCOMPARE(shown[2].icon, TNotifyIcon::Warning);
        QCOMPARE(shown[2].text,
                 QString("150% of the 1 GB quota of Home 250 used, 22 days left.\n"
                         "At this pace: 4.65 GB by 31 Mar, bill Rs 4,056.17 with service tax."));
        // The old walk leaves the Browser page in front.
        QCOMPARE(Find<QTabWidget>(*frm, "pgControl")->currentWidget()->objectName(), QString("tsbrowser"));
        QVERIFY(f.boxes.Entries().isEmpty());
        QVERIFY(f.FileBytes().contains("[Login\\demo]"));
    }

    void earlierMonthTicksItsRadio()
    {
        TCheckFixture f;
        f.demo.ClearFigures();
        auto frm = f.StartCheck(f.demo.OldPortalAddress(), 1);
        QCOMPARE(f.WaitForOutcome().title, QString("Usage Summary for demo"));
        QCOMPARE(f.demo.LastMonthChosen(), 1);
        QCOMPARE(Find<QLabel>(*frm, "lblDaysRem")->text(), QString("0"));
        QVERIFY(frm->UsageRecord().Total.toDouble() > 1);
    }

    void detectedPlanIsSelected_data()
    {
        QTest::addColumn<QString>("planCell");
        QTest::addColumn<QString>("planText");
        QTest::addColumn<int>("plan");
        QTest::newRow("several commas") << "Home 500, 2.5 GB a month, Rs 500"
                                        << "Home 500" << 2;
        QTest::newRow("no comma") << "Business 700"
                                  << "Business 700" << 15;
    }
    void detectedPlanIsSelected()
    {
        QFETCH(QString, planCell);
        QFETCH(QString, planText);
        QFETCH(int, plan);
        TCheckFixture f;
        f.demo.SetPlanText(planCell);
        auto frm = f.StartCheck(f.demo.OldPortalAddress(), 0, true);
        QCOMPARE(f.WaitForOutcome().title, QString("Usage Summary for demo"));
        QCOMPARE(frm->UsageRecord().PlanText, planText);
        QCOMPARE(Find<QComboBox>(*frm, "cmboPlan")->currentIndex(), plan);
        // The plan line follows the detected plan.
        QCOMPARE(Find<QLabel>(*frm, "lblBWPlanInfo")->text(),
                 UtilProcs::PlanInfoText(plan, TRegionalSettings::English()));
    }

    void failures_data()
    {
        QTest::addColumn<TDemoFault>("fault");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        QTest::newRow("rejected login") << TDemoFault::None << "wrong"
                                        << "Incorrect login\r\nPlease check your username and password.";
        QTest::newRow("no username field") << TDemoFault::OldLoginWithoutUsername << "demo" << FillFailed;
        QTest::newRow("four tables") << TDemoFault::OldResultsFourTables << "demo" << ExtractionError;
        QTest::newRow("results not HTML") << TDemoFault::OldResultsNotHtml << "demo" << ExtractionError;
    }
    void failures()
    {
        QFETCH(TDemoFault, fault);
        QFETCH(QString, password);
        QFETCH(QString, text);
        TCheckFixture f;
        f.demo.SetFault(fault);
        auto frm = f.StartWith([](TfrmMainEnv&) {});
        Find<QComboBox>(*frm, "eUserID")->setEditText("demo");
        Find<QLineEdit>(*frm, "ePassword")->setText(password);
        Find<QComboBox>(*frm, "cmboAdminURL")->setEditText(f.demo.OldPortalAddress());
        frm->tmrHide().stop();
        frm->acnUpdate()->Execute();
        const TTrayNotification outcome = f.WaitForOutcome();
        QCOMPARE(outcome.title, QString("Error"));
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.icon, TNotifyIcon::Error);
        QCOMPARE(frm->TrayIcon1().Hint(), text);
        QVERIFY(f.boxes.Entries().isEmpty());
        if (fault == TDemoFault::OldLoginWithoutUsername) {
            // Nothing was submitted, and the password was left alone.
            QCOMPARE(f.demo.RequestCount("/loginAction.jsp"), 0);
            QCOMPARE(FieldValue(*frm->WB(), "password"), QString());
        }
    }

    void shortUsageRowKeepsWhatWasReadBeforeIt()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::OldResultsShortRow);
        auto frm = f.StartCheck(f.demo.OldPortalAddress());
        frm->UsageRecord().Charged = "9";
        frm->UsageRecord().LastUpdate = "2007-02-01 00:00:00";
        QCOMPARE(f.WaitForOutcome().text, ExtractionError);
        const UtilProcs::TUsage& usage = frm->UsageRecord();
        QCOMPARE(usage.Upload, QString("0.5"));
        QCOMPARE(usage.Download, QString("1"));
        QCOMPARE(usage.Total, QString("1.5"));
        QCOMPARE(usage.Free, QString("0.1"));
        QCOMPARE(usage.Charged, QString("9"));
        QCOMPARE(usage.LastUpdate, QString("2007-02-01 00:00:00"));
        QCOMPARE(Find<QLabel>(*frm, "lblRx")->text(), QString("0")); // no summary shown
    }

    void recordsPageWithoutMainformReachesTheErrorBox()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::OldRecordsWithoutMainform);
        auto frm = f.StartCheck(f.demo.OldPortalAddress());
        QTRY_VERIFY_WITH_TIMEOUT(!f.boxes.Entries().isEmpty(), 20000);
        QVERIFY(f.boxes.Entries().first().error);
        QVERIFY2(f.boxes.Entries().first().text.contains("mainform"),
                 qPrintable(f.boxes.Entries().first().text));
        QCOMPARE(f.notifications.Notifications().size(), 1); // only "Retrieving Data"
        QCOMPARE(f.demo.RequestCount("/serviceResults.jsp"), 0);
        // What ran before the failure stays done: the month is ticked.
        QVERIFY(frm->WB()->Address().contains("serviceRecords.jsp"));
    }

    // A portal that sends the browser back to its login page gets one login per check, not a loop.
    void backAtTheLoginPageEndsTheCheck()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::ExpiredToLogin);
        auto frm = f.StartCheck(f.demo.OldPortalAddress());
        QCOMPARE(f.WaitForOutcome().text,
                 QString("Incorrect login\r\nPlease check your username and password."));
        QTest::qWait(1000);
        QCOMPARE(f.demo.RequestCount("/loginAction.jsp"), 1);
        // A new Update is a new check, with a login of its own.
        frm->acnUpdate()->Execute();
        QTRY_COMPARE_WITH_TIMEOUT(f.notifications.Notifications().size(), 4, 20000);
        QTest::qWait(500);
        QCOMPARE(f.demo.RequestCount("/loginAction.jsp"), 2);
    }

    void markerInOtherLetterCaseDoesNothing()
    {
        TCheckFixture f;
        auto frm = f.StartCheck(f.demo.OldPortalAddress() + "WEBLOGIN.JSP");
        WaitForPage(*frm->WB(), "WEBLOGIN.JSP");
        QCOMPARE(FieldValue(*frm->WB(), "username"), QString());
        QCOMPARE(f.demo.RequestCount("/loginAction.jsp"), 0);
        QCOMPARE(f.notifications.Notifications().size(), 1);
        QVERIFY(f.boxes.Entries().isEmpty());
    }

    void loginPageOfAnotherOriginGetsNothing()
    {
        TCheckFixture f;
        // The same server under another name is another origin: the portal typed is 127.0.0.1.
        const QString elsewhere =
            f.demo.OldPortalAddress().replace("127.0.0.1", "localhost") + "webLogin.jsp";
        auto frm = f.StartCheck(f.demo.OldPortalAddress() + "menu.jsp");
        QTRY_VERIFY_WITH_TIMEOUT(frm->WB()->Address().contains("menu.jsp"), 20000);
        frm->WB()->Navigate(elsewhere);
        WaitForPage(*frm->WB(), "localhost");
        QCOMPARE(FieldValue(*frm->WB(), "username"), QString());
        QCOMPARE(FieldValue(*frm->WB(), "password"), QString());
        QCOMPARE(f.demo.RequestCount("/loginAction.jsp"), 0);
        QCOMPARE(f.notifications.Notifications().size(), 1);
    }

    // The walk on its own: a browser, the demo's old portal and a window that only records.
    void walkRunsWithoutTheWindow()
    {
        TDemoPortal demo;
        QVERIFY(demo.Start());
        demo.SetFigures({1048576, 524288, 1468006, "2007-03-05 14:03:09"});
        QObject owner;
        QString error;
        IBrowser* browser = LoadBrowser(TBrowserOptions{}, &owner, &error);
        QVERIFY2(browser, qPrintable(error));
        TFakePortalWindow window;
        window.portalAddress = demo.OldPortalAddress();
        window.monthIndex = 2;
        window.autoDetectPlan = true;
        TCheckSession session;
        TOldPortalFlow flow(*browser, window, session);
        QObject::connect(browser, &IBrowser::DocumentComplete, &owner,
                         [&](const QString& address) { flow.Step(address); });
        browser->Navigate(demo.OldPortalAddress());
        QTRY_COMPARE_WITH_TIMEOUT(window.summaries, 1, 20000);
        QCOMPARE(demo.LastMonthChosen(), 2);
        QCOMPARE(window.usage.Download, QString("1"));
        QCOMPARE(window.usage.PlanText, QString("Home 500"));
        QCOMPARE(window.selectedPlan, 2);
        QVERIFY(window.errors.isEmpty());
        QVERIFY(window.errorBoxes.isEmpty());
        // Each step runs once: one login, one records page, one results page.
        QCOMPARE(demo.RequestCount("/loginAction.jsp"), 1);
        QCOMPARE(demo.RequestCount("/serviceRecords.jsp"), 1);
        QCOMPARE(demo.RequestCount("/serviceResults.jsp"), 1);
    }
};

ORVANE_CHECK_TEST_MAIN(TestOldPortalCheck)

#include "tst_OldPortalCheck.moc"
