/*
 * Checks ReadUsageDetails, which fills a TUsage from a page given as lists of tables, rows and
 * cells. Page builds a five-table page whose volume cells can be changed, and each test starts
 * from Before, so any field left untouched still shows its old text. The rows cover kilobyte cells
 * turned into GB text, the regional decimal separator, an empty fifth table, and pages with
 * missing tables or rows, where EPageError must be thrown and whatever was written before the
 * failure keeps its new value.
 */
#include "UsageDetails.h"

#include <QTest>

#include <functional>

using namespace UtilProcs;

// Both types are registered so they can be QTest columns.
Q_DECLARE_METATYPE(UtilProcs::TUsage)
Q_DECLARE_METATYPE(TPageTables)

// Reading the new portal's usage-details tables into the usage record.
class TestUsageDetails : public QObject
{
    Q_OBJECT

private slots:
    void volumes_data();
    void volumes();
    void keepsPlanTextAndTakesStampAsItIs();
    void fifthTableWithoutRowsChangesOnlyFree();
    void brokenPage_data();
    void brokenPage();
};

namespace {

// What the record held before the read, so that every write shows.
const TUsage Before{"old down", "old up", "old total", "old charged", "old free", "old stamp", "Home 250"};

// The usage page's layout: two outer tables, a header table, the volumes (table 3, row 1, cells 6, 8
// and 11, the page's own total in cell 10) and the last-update table (table 4, row 1, cell 2).
TPageTables Page(const QString& download = "1048576", const QString& upload = "524288",
                 const QString& charged = "1048576")
{
    TPageTables page;
    // Tables 0 to 2 hold only filler text; nothing in them is read.
    page.tables << QList<QStringList>{{"KVTL Orvane"}} << QList<QStringList>{{"Home", "Usage", "Logout"}}
                << QList<QStringList>{{"Usage details for March"}};
    // Cells 7 and 9 hold the KB unit next to each volume, and cell 10 holds a total that no
    // expected value matches, so reading it would show.
    page.tables << QList<QStringList>{
        {"No", "Account", "From", "To", "Plan", "Hours", "Download", "", "Upload", "", "Total", "Charged"},
        {"1", "abc123", "2007-03-01", "2007-03-31", "Home 250", "12", download, "KB", upload, "KB", "999999",
         charged}};
    // Row 0 is a header; the stamp is in row 1, cell 2.
    page.tables << QList<QStringList>{{"", "Last updated", ""}, {"", "at", "2007-03-05 14:03:09"}};
    return page;
}

TRegionalSettings CommaSettings()
{
    TRegionalSettings rs = TRegionalSettings::English();
    rs.DecimalSeparator = u',';
    return rs;
}

} // namespace

void TestUsageDetails::volumes_data()
{
    QTest::addColumn<QString>("downloadCell");
    QTest::addColumn<QString>("uploadCell");
    QTest::addColumn<QString>("chargedCell");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QStringList>("expected"); // Download, Upload, Total, Charged

    // Cells are kilobytes: 1048576 KB is 1 GB and 524288 KB is 0.5 GB, and Total is their sum,
    // 1.5.
    QTest::newRow("kilobytes to GB; the page's total is not used")
        << "1048576"
        << "524288"
        << "1048576" << false << QStringList{"1", "0.5", "1.5", "1"};
    // A cell that does not parse, here because of thousands commas, counts as 0, so Total is only
    // the upload.
    QTest::newRow("thousands separators are not a number")
        << "1,048,576"
        << "524288"
        << "1,048,576" << false << QStringList{"0", "0.5", "0.5", "0"};
    // Unlike UsageValues, unreadable or empty cells give 0 instead of an error.
    QTest::newRow("text and empty cells count as 0") << "n/a"
                                                     << ""
                                                     << "-" << false << QStringList{"0", "0", "0", "0"};
    // 262144 KB is 0.25 GB, and Total is 2 + 1.
    QTest::newRow("blanks, decimals and exponent")
        << " 2097152 "
        << "1.048576E6"
        << "262144.0" << false << QStringList{"2", "1", "3", "0.25"};
    // Results are written with up to 15 significant digits: 1 KB is 1 / 1048576 GB, exactly
    // 9.5367431640625E-7, and 3 KB is three times that.
    QTest::newRow("general format, 15 digits")
        << "1"
        << "0"
        << "3" << false
        << QStringList{"9.5367431640625E-7", "0", "9.5367431640625E-7", "2.86102294921875E-6"};
    // Under comma settings 524288,0 parses to 0.5 and the output uses a comma too, while 1048576.5
    // does not parse and gives 0.
    QTest::newRow("regional separator in and out")
        << "524288,0"
        << "262144"
        << "1048576.5" << true << QStringList{"0,5", "0,25", "0,75", "0"};
}

void TestUsageDetails::volumes()
{
    QFETCH(QString, downloadCell);
    QFETCH(QString, uploadCell);
    QFETCH(QString, chargedCell);
    QFETCH(bool, comma);
    QFETCH(QStringList, expected);

    TUsage usage = Before;
    ReadUsageDetails(Page(downloadCell, uploadCell, chargedCell), usage,
                     comma ? CommaSettings() : TRegionalSettings::English());
    QCOMPARE(usage.Download, expected.at(0));
    QCOMPARE(usage.Upload, expected.at(1));
    QCOMPARE(usage.Total, expected.at(2));
    QCOMPARE(usage.Charged, expected.at(3));
    // Free is always written as 0, since the page has no free volume.
    QCOMPARE(usage.Free, "0");
}

void TestUsageDetails::keepsPlanTextAndTakesStampAsItIs()
{
    TPageTables page = Page();
    // Table 4, row 1, cell 2 is the stamp cell.
    page.tables[4][1][2] = " 5 March, late ";
    TUsage usage = Before;
    ReadUsageDetails(page, usage, TRegionalSettings::English());
    // The stamp is copied verbatim, blanks included, with no date parsing.
    QCOMPARE(usage.LastUpdate, " 5 March, late ");
    QCOMPARE(usage.PlanText, "Home 250");
}

void TestUsageDetails::fifthTableWithoutRowsChangesOnlyFree()
{
    TPageTables page = Page();
    page.tables[4].clear();
    // Clearing table 3 as well shows that the read stops after the empty fifth table instead of
    // failing.
    page.tables[3].clear(); // not looked at once the fifth table is empty
    TUsage usage = Before;
    ReadUsageDetails(page, usage, TRegionalSettings::English());
    TUsage expected = Before;
    expected.Free = "0";
    // Compares the whole record, so only Free may differ from Before.
    QVERIFY(usage == expected);
}

void TestUsageDetails::brokenPage_data()
{
    QTest::addColumn<TPageTables>("page");
    QTest::addColumn<TUsage>("expected"); // what the failed read leaves

    // Copies the default page and applies one change, so each broken page differs from a good one
    // in a single place.
    const auto broken = [](const std::function<void(TPageTables&)>& change) {
        TPageTables page = Page();
        change(page);
        return page;
    };
    // The expected states show the order of writes: Free first, then Download and Upload set to 0
    // once the fifth table has rows, then the stamp, then the volumes from table 3.
    const TUsage freeOnly{"old down", "old up", "old total", "old charged", "0", "old stamp", "Home 250"};
    const TUsage zeros{"0", "0", "old total", "old charged", "0", "old stamp", "Home 250"};
    const TUsage stamped{"0", "0", "old total", "old charged", "0", "2007-03-05 14:03:09", "Home 250"};

    // Fewer than five tables fails with only Free written.
    QTest::newRow("four tables") << broken([](TPageTables& p) { p.tables.removeLast(); }) << freeOnly;
    QTest::newRow("no tables") << TPageTables{} << freeOnly;
    QTest::newRow("no row 1 in the fifth table")
        << broken([](TPageTables& p) { p.tables[4].removeLast(); }) << zeros;
    QTest::newRow("short row in the fifth table")
        << broken([](TPageTables& p) { p.tables[4][1].removeLast(); }) << zeros;
    QTest::newRow("short row in table 3")
        << broken([](TPageTables& p) { p.tables[3][1].removeLast(); }) << stamped;
    QTest::newRow("no row 1 in table 3")
        << broken([](TPageTables& p) { p.tables[3].removeLast(); }) << stamped;
}

void TestUsageDetails::brokenPage()
{
    QFETCH(TPageTables, page);
    QFETCH(TUsage, expected);

    TUsage usage = Before;
    // The read must throw EPageError; the field checks that follow show what it wrote before
    // throwing.
    QVERIFY_THROWS_EXCEPTION(EPageError, ReadUsageDetails(page, usage, TRegionalSettings::English()));
    QCOMPARE(usage.Download, expected.Download);
    QCOMPARE(usage.Upload, expected.Upload);
    QCOMPARE(usage.Total, expected.Total);
    QCOMPARE(usage.Charged, expected.Charged);
    QCOMPARE(usage.Free, expected.Free);
    QCOMPARE(usage.LastUpdate, expected.LastUpdate);
    QCOMPARE(usage.PlanText, expected.PlanText);
}

QTEST_GUILESS_MAIN(TestUsageDetails)
#include "tst_UsageDetails.moc"
