// A usage check from the Update action to the Summary page: the real browser against the demo portal
// over loopback.
#include "CheckFixture.h"

#include "Gauge.h"
#include "HistoryPage.h"

#include <QLabel>
#include <QTabWidget>
#include <QTcpServer>

// Registers TDemoFault with Qt's meta-type system, so that QTest::addColumn and QFETCH can carry
// it as a column of the data-driven portalFaults test.
Q_DECLARE_METATYPE(TDemoFault)

namespace {

// The exact text of the failure to read usage data, shared by the "four tables" row and
// shortRowKeepsWhatWasReadBeforeIt; QCOMPARE matches it character for character, including the
// \r\n.
const QString ExtractionError =
    "An error occured while extracting data.\r\nPlease ensure that there is atleast "
    "one successful connect and disconnect this month and try later.";

} // namespace

class TestNewPortalCheck : public QObject
{
    Q_OBJECT
private slots:
    void currentMonthEndsOnTheSummaryPage()
    {
        TCheckFixture f;
        // Without a month index the check asks for the current month, which is the unbilled
        // MAR-2007 page.
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        const TTrayNotification outcome = f.WaitForOutcome();
        QCOMPARE(outcome.title, QString("Usage Summary for demo"));
        QCOMPARE(Find<QTabWidget>(*frm, "pgControl")->currentWidget()->objectName(), QString("tsSummary"));
        QCOMPARE(frm->WB()->Address(), f.demo.NewPortalRoot() + "UsageDetails.jsp?h1=&mon=MAR-2007-UnBilled");
        QCOMPARE(Find<QLabel>(*frm, "lblRx")->text(), QString("1 GB"));
        QCOMPARE(Find<QLabel>(*frm, "lblTx")->text(), QString("512 MB"));
        // The total is the sum of the two labels above: 1 GB received plus 512 MB sent gives 1.5
        // GB.
        QCOMPARE(Find<QLabel>(*frm, "lblTotalUsed")->text(), QString("1.5 GB"));
        QCOMPARE(Find<QLabel>(*frm, "lblBalBW")->text(), QString("-512 MB"));
        QCOMPARE(Find<QLabel>(*frm, "lblTotalAmtInclTax")->text(), QString("797.80"));
        QCOMPARE(frm->UsageRecord().Free, QString("0"));
        QCOMPARE(frm->UsageRecord().LastUpdate, QString("2007-03-05 14:03:09"));
        // A successful check ends in a tray notification only, with no message box.
        QVERIFY(f.boxes.Entries().isEmpty());
        // The account was stored on the way.
        QVERIFY(f.FileBytes().contains("[Login\\demo]"));
    }

    void earlierMonthAsksForTheBilledPage()
    {
        TCheckFixture f;
        // Index 1 is the month before the current one, so the browser must ask for the billed
        // FEB-2007 page.
        auto frm = f.StartCheck(f.demo.NewPortalRoot(), 1);
        QCOMPARE(f.WaitForOutcome().title, QString("Usage Summary for demo"));
        QCOMPARE(frm->WB()->Address(), f.demo.NewPortalRoot() + "UsageDetails.jsp?h1=&mon=FEB-2007-Billed");
        QCOMPARE(Find<QLabel>(*frm, "lblDaysRem")->text(), QString("0"));
    }

    // Each row pairs a fault the demo portal injects with the exact message the check must give;
    // two different faults of the login form share the same message.
    void portalFaults_data()
    {
        QTest::addColumn<TDemoFault>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("root without form")
            << TDemoFault::RootWithoutForm << "Incorrect login or error in opening orvane portal.";
        QTest::newRow("no adminid field")
            << TDemoFault::RootWithoutAdminId << "Could not fill username and password fields.";
        QTest::newRow("adminid is a DIV")
            << TDemoFault::AdminIdIsDiv << "Could not fill username and password fields.";
        QTest::newRow("four tables") << TDemoFault::UsageFewTables << ExtractionError;
    }
    void portalFaults()
    {
        QFETCH(TDemoFault, fault);
        QFETCH(QString, text);
        TCheckFixture f;
        // The fault is set before the check starts, so the very first page served already carries
        // it.
        f.demo.SetFault(fault);
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        const TTrayNotification outcome = f.WaitForOutcome();
        QCOMPARE(outcome.title, QString("Error"));
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.icon, TNotifyIcon::Error);
        // The error text also becomes the tray hint, and the browser tab stays in front instead of
        // the summary.
        QCOMPARE(frm->TrayIcon1().Hint(), text);
        QCOMPARE(Find<QTabWidget>(*frm, "pgControl")->currentWidget()->objectName(), QString("tsbrowser"));
    }

    void shortRowKeepsWhatWasReadBeforeIt()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::UsageShortRow);
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        // Charged is overwritten after the check has started; it must still read "9" afterwards,
        // so the short row clears nothing it never reached.
        frm->UsageRecord().Charged = "9";
        QCOMPARE(f.WaitForOutcome().text, ExtractionError);
        const UtilProcs::TUsage& usage = frm->UsageRecord();
        QCOMPARE(usage.Free, QString("0"));
        QCOMPARE(usage.Download, QString("0"));
        QCOMPARE(usage.Upload, QString("0"));
        QCOMPARE(usage.LastUpdate, QString("2007-03-05 14:03:09"));
        QCOMPARE(usage.Charged, QString("9"));
    }

    void pageThatIsNotHtmlReachesTheErrorBox()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::UsageNotHtml);
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        // This failure ends in an error box, not a tray outcome, so the test waits for the box,
        // giving the browser up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!f.boxes.Entries().isEmpty(), 20000);
        QVERIFY(f.boxes.Entries().first().error);
        // The single notification means no error notification followed the "Retrieving Data" one.
        QCOMPARE(f.notifications.Notifications().size(), 1); // only "Retrieving Data"
    }

    void thousandsSeparatorsReadAsZero()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::UsageThousandsSeparators);
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        QCOMPARE(f.WaitForOutcome().title, QString("Usage Summary for demo"));
        // Figures written with thousands separators are expected to be read as 0, so the total
        // label shows "0 B".
        QCOMPARE(frm->UsageRecord().Download, QString("0"));
        QCOMPARE(frm->UsageRecord().Total, QString("0"));
        QCOMPARE(Find<QLabel>(*frm, "lblTotalUsed")->text(), QString("0 B"));
    }

    void monthChangedWhileTheUsagePageLoadsPassesSilently()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::Slow);
        f.demo.SetSlowDelay(800);
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        // The usage page is held back for 800 ms; waiting until exactly one request has reached it
        // makes the month switch below land while that page is still loading.
        QTRY_VERIFY_WITH_TIMEOUT(f.demo.RequestCount("/UsageDetails.jsp") == 1, 20000);
        Find<TRadioGroup>(*frm, "rgMonth")->SetItemIndex(1);
        // The completed page is no longer the one the selected month asks for: no step matches it.
        QTest::qWait(2500);
        // After 2.5 s, well past the 800 ms delay, the late page has arrived, yet no outcome, box
        // or usage figure may appear.
        QCOMPARE(f.notifications.Notifications().size(), 1); // "Retrieving Data" only
        QVERIFY(f.boxes.Entries().isEmpty());
        QCOMPARE(Find<QLabel>(*frm, "lblRx")->text(), QString("0"));
    }

    // A portal that sends the browser back to its login page gets one login per check, not a loop.
    void backAtTheLoginPageEndsTheCheck()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::ExpiredToLogin);
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        const TTrayNotification outcome = f.WaitForOutcome();
        QCOMPARE(outcome.title, QString("Error"));
        QCOMPARE(outcome.text, QString("Incorrect login or error in opening orvane portal."));
        QTest::qWait(1000);
        // One request to the authentication controller, counted a second after the error, shows
        // that the check did not log in again.
        QCOMPARE(f.demo.RequestCount("/UserAuthenticationController"), 1);
    }

    // Every shown summary goes into the usage history; the History page is made only when first shown.
    void checksGoIntoTheHistory()
    {
        TCheckFixture f;
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        QCOMPARE(f.WaitForOutcome().title, QString("Usage Summary for demo"));
        auto* page = frm->findChild<THistoryPage*>("tsHistory");
        // The History page exists as a child from the start but is not built until it is shown.
        QVERIFY(page && !page->Built());
        {
            THistoryStore store(f.HistoryFile());
            const QList<THistoryRecord> records = store.Records("demo");
            QCOMPARE(records.size(), 1);
            QCOMPARE(records[0].month, QString("2007-03"));
            // The stored total is the 1.5 GB shown on the summary.
            QCOMPARE(records[0].totalGB, 1.5);
            QCOMPARE(records[0].lastUpdate, QString("2007-03-05 14:03:09"));
            QCOMPARE(records[0].plan, 1);
        }
        Find<QTabWidget>(*frm, "pgControl")->setCurrentWidget(page);
        // Making the page the current tab is what builds it.
        QVERIFY(page->Built());
        // 1.5 GB by the 10th of a 31-day month on Home 250.
        QCOMPARE(page->findChild<QLabel*>("lblForecast")->text(),
                 QString("At this pace: 4.65 GB by 31 Mar, bill Rs 4,056.17 with service tax"));
        // The cheapest-plan line uses the same projection as the forecast: 1.5 GB × 31 days / 10
        // days = 4.65 GB.
        QVERIFY(page->findChild<QLabel*>("lblCheapestPlans")->text().startsWith("Cheapest for 4.65 GB:"));
    }

    void refusedPortGivesTheConnectionError()
    {
        // Listening on port 0 of loopback lets the system pick a free port; once the probe closes
        // it, a connection to that port is refused, which drives the check into its connection
        // error.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close(); // nobody listens there now
        TCheckFixture f;
        auto frm = f.StartCheck(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        const TTrayNotification outcome = f.WaitForOutcome();
        QCOMPARE(outcome.title, QString("Error"));
        QCOMPARE(outcome.text,
                 QString("Could not access orvane site. \r\nPlease ensure that you are connected."));
    }
};

ORVANE_CHECK_TEST_MAIN(TestNewPortalCheck)

#include "tst_NewPortalCheck.moc"
