// The old portal's walk as plain logic: which steps an address asks for, the records address, the
// origin rule, and reading the results page's tables.
#include "FakePortalWindow.h"
#include "OldPortalFlow.h"
#include "ServiceResults.h"

#include <QTest>

// Registers the tables type so it can be a column of the data-driven cases below.
Q_DECLARE_METATYPE(TPageTables)

namespace {

// Compared verbatim with what the reader reports, so every character, including the CR LF and the
// spelling, has to match the text the code under test produces.
const QString ExtractionError =
    "An error occured while extracting data.\r\nPlease ensure that there is atleast "
    "one successful connect and disconnect the month and try later.";

// A results page as the tables' texts: the usage row in table 3, the account row in table 4.
TPageTables ResultsPage(const QStringList& usageRow, const QString& planCell = "Home 500, Rs 500, night free",
                        bool withAccountTable = true)
{
    // Tables are counted from zero: three filler tables put the usage table at index 3, its header
    // row first and the usage row second.
    TPageTables page;
    page.tables = {{{"layout"}}, {{"banner"}}, {{"menu"}}, {{"Period", "Up", "Down"}, usageRow}};
    // Leaving the account table out gives exactly four tables, which the reader treats as a page
    // that breaks off after the usage row.
    if (withAccountTable)
        page.tables.append({{"Account"},
                            {"User", "Plan", "Status", "Updated"},
                            {"demo", planCell, "Unbilled", "2007-03-05 14:03:09"}});
    return page;
}

// Cell 0 is the period, then upload, download, total, free and charged; the leading blank on the
// upload shows that cells are stored untrimmed.
const QStringList FullRow{"March 2007", " 0.5", "1", "1.5", "0.1", "1.4"};

// Every usage field starts as "9", with an old date and an old plan text, so any field the reader
// leaves alone is still visible afterwards.
UtilProcs::TUsage Previous()
{
    UtilProcs::TUsage usage;
    usage.Download = usage.Upload = usage.Total = usage.Free = usage.Charged = "9";
    usage.LastUpdate = "2007-02-01 00:00:00";
    usage.PlanText = "old plan";
    return usage;
}

} // namespace

class TestOldPortalSteps : public QObject
{
    Q_OBJECT
private slots:
    // Each letter stands for one flag of the returned steps, always appended in the fixed order E,
    // L, I, R, S, whatever order the markers have in the address.
    void stepsOfAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("steps"); // letters of the steps that run, in order
        QTest::newRow("login") << "http://192.0.2.11/webLogin.jsp"
                               << "L";
        QTest::newRow("index") << "http://192.0.2.11/portal/myindex.jsp"
                               << "I";
        QTest::newRow("records with its query") << "http://192.0.2.11/serviceRecords.jsp?3/10/2007%2011:00"
                                                << "R";
        QTest::newRow("results") << "http://192.0.2.11/serviceResults.jsp"
                                 << "S";
        // The address also holds the login and results markers, yet only E is expected: a login
        // error clears every other step.
        QTest::newRow("login error wins over every other")
            << "http://192.0.2.11/loginerr.jsp?from=webLogin.jsp&next=serviceResults.jsp"
            << "E";
        // The login marker sits in the query of a results address, and both flags are set, so
        // markers are looked for anywhere in the address, not only in the path.
        QTest::newRow("two markers run both, in table order")
            << "http://192.0.2.11/serviceResults.jsp?back=webLogin.jsp"
            << "LS";
        // Matching is case-sensitive: the upper-case page name sets no flag at all.
        QTest::newRow("other letter case") << "http://192.0.2.11/WEBLOGIN.JSP"
                                           << "";
        QTest::newRow("no marker") << "http://192.0.2.11/menu.jsp"
                                   << "";
    }
    void stepsOfAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, steps);
        const OldPortalFlow::TSteps s = OldPortalFlow::StepsOf(address);
        QString got;
        got += s.loginError ? "E" : "";
        got += s.login ? "L" : "";
        got += s.index ? "I" : "";
        got += s.records ? "R" : "";
        got += s.results ? "S" : "";
        QCOMPARE(got, steps);
        // Any() has to agree with the letters: true for every row with at least one step, false
        // for the two rows with none.
        QCOMPARE(s.Any(), !steps.isEmpty());
    }

    // The records address is relative, with the date as month/day/year without zero padding and a
    // 12-hour time with seconds; exactly midnight drops the time, while one second later gives
    // 12:00:01 AM.
    void recordsAddressCarriesTheRequestTime_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("address");
        QTest::newRow("day time") << QDateTime(QDate(2007, 3, 10), QTime(14, 5, 9))
                                  << "serviceRecords.jsp?3/10/2007 2:05:09 PM";
        QTest::newRow("midnight leaves the time out")
            << QDateTime(QDate(2007, 3, 10), QTime(0, 0, 0)) << "serviceRecords.jsp?3/10/2007";
        QTest::newRow("a second after midnight")
            << QDateTime(QDate(2007, 3, 10), QTime(0, 0, 1)) << "serviceRecords.jsp?3/10/2007 12:00:01 AM";
    }
    void recordsAddressCarriesTheRequestTime()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, address);
        QCOMPARE(OldPortalFlow::RecordsAddress(now, TRegionalSettings::English()), address);
    }

    // The origin keeps the lower-cased scheme and host, and the port only when it differs from the
    // scheme's default; path, query and user info are dropped, a bare host is read as http, and an
    // address without a host gives an empty string.
    void originAsTheBrowserReadsAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("origin");
        QTest::newRow("typed without scheme") << "192.0.2.11"
                                              << "http://192.0.2.11";
        QTest::newRow("path and query go") << "http://192.0.2.11/a/webLogin.jsp?x=1"
                                           << "http://192.0.2.11";
        QTest::newRow("the scheme's own port goes") << "http://192.0.2.11:80/"
                                                    << "http://192.0.2.11";
        QTest::newRow("another port stays") << "http://127.0.0.1:8080/x"
                                            << "http://127.0.0.1:8080";
        QTest::newRow("https") << "https://Selfcare.Example:443/"
                               << "https://selfcare.example";
        QTest::newRow("user info goes") << "http://u:p@192.0.2.11/"
                                        << "http://192.0.2.11";
        QTest::newRow("no host") << "about:blank"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void originAsTheBrowserReadsAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, origin);
        QCOMPARE(OldPortalFlow::Origin(address), origin);
    }

    // With detection off, the plan text keeps the old value and the selected plan stays at 1, the
    // fake window's starting value, while all five usage fields and the update time come from the
    // page.
    void resultsAreStoredAsThePageShowsThem()
    {
        TFakePortalWindow window;
        window.usage = Previous();
        ReadServiceResults(ResultsPage(FullRow), window);
        // The second cell is the upload, the third the download; the fifth is free, the sixth charged.
        QCOMPARE(window.usage.Upload, QString(" 0.5")); // untrimmed
        QCOMPARE(window.usage.Download, QString("1"));
        QCOMPARE(window.usage.Total, QString("1.5"));
        QCOMPARE(window.usage.Free, QString("0.1"));
        QCOMPARE(window.usage.Charged, QString("1.4"));
        QCOMPARE(window.usage.LastUpdate, QString("2007-03-05 14:03:09"));
        // Without detection neither the plan text nor the plan is touched.
        QCOMPARE(window.usage.PlanText, QString("old plan"));
        QCOMPARE(window.selectedPlan, 1);
        QCOMPARE(window.summaries, 1);
        QVERIFY(window.errors.isEmpty());
        QCOMPARE(window.summaryPages, 0); // the old walk leaves the page in front as it is
    }

    // The plan text is the part of the plan cell before the first comma, or the whole cell when
    // there is none; "Home 500" selects 2 and "Business 700" selects 15, while a leading comma
    // leaves an empty text and selects 0.
    void planDetection_data()
    {
        QTest::addColumn<QString>("planCell");
        QTest::addColumn<QString>("planText");
        QTest::addColumn<int>("plan");
        QTest::newRow("several commas") << "Home 500, Rs 500, night free"
                                        << "Home 500" << 2;
        QTest::newRow("no comma") << "Business 700"
                                  << "Business 700" << 15;
        QTest::newRow("comma first") << ",Home 500"
                                     << "" << 0;
    }
    void planDetection()
    {
        QFETCH(QString, planCell);
        QFETCH(QString, planText);
        QFETCH(int, plan);
        TFakePortalWindow window;
        window.autoDetectPlan = true;
        ReadServiceResults(ResultsPage(FullRow, planCell), window);
        QCOMPARE(window.usage.PlanText, planText);
        QCOMPARE(window.selectedPlan, plan);
        QCOMPARE(window.summaries, 1);
    }

    // Each page stops at a different point: without the account table only the update time keeps
    // its old value; a five-cell row stops before Charged and never reaches the account table; an
    // empty page changes nothing.
    void aPageThatBreaksOffKeepsWhatWasReadBefore_data()
    {
        QTest::addColumn<TPageTables>("page");
        QTest::addColumn<QStringList>("expected"); // Upload, Download, Total, Free, Charged, LastUpdate
        QTest::newRow("four tables") << ResultsPage(FullRow, "Home 500", false)
                                     << QStringList{" 0.5", "1", "1.5", "0.1", "1.4", "2007-02-01 00:00:00"};
        QTest::newRow("usage row of five cells")
            << ResultsPage(FullRow.mid(0, 5))
            << QStringList{" 0.5", "1", "1.5", "0.1", "9", "2007-02-01 00:00:00"};
        QTest::newRow("no tables at all")
            << TPageTables{} << QStringList{"9", "9", "9", "9", "9", "2007-02-01 00:00:00"};
    }
    void aPageThatBreaksOffKeepsWhatWasReadBefore()
    {
        QFETCH(TPageTables, page);
        QFETCH(QStringList, expected);
        TFakePortalWindow window;
        window.autoDetectPlan = true;
        window.usage = Previous();
        ReadServiceResults(page, window);
        const UtilProcs::TUsage& u = window.usage;
        QCOMPARE((QStringList{u.Upload, u.Download, u.Total, u.Free, u.Charged, u.LastUpdate}), expected);
        // Detection is on, yet none of the broken pages changes the plan, and each ends with one
        // extraction error and no summary.
        QCOMPARE(u.PlanText, QString("old plan"));
        QCOMPARE(window.selectedPlan, 1);
        QCOMPARE(window.summaries, 0);
        QCOMPARE(window.errors, QStringList{ExtractionError});
    }

    // When the summary fails after a full read, the plan detected earlier (2 for "Home 500") stays
    // selected, and the failure is reported as the extraction error, not as an error box.
    void aFailingSummaryGivesTheExtractionError()
    {
        TFakePortalWindow window;
        window.autoDetectPlan = true;
        window.summaryFails = true;
        ReadServiceResults(ResultsPage(FullRow), window);
        QCOMPARE(window.selectedPlan, 2); // detection got that far
        QCOMPARE(window.errors, QStringList{ExtractionError});
        QVERIFY(window.errorBoxes.isEmpty());
    }
};

// Nothing here needs a browser or widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestOldPortalSteps)
#include "tst_OldPortalSteps.moc"
