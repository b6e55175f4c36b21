// A walk run apart from the window: its request survives the command line, its messages survive the
// pipe, and its outcome reaches the window as the walk's own steps would have.
#include "FakePortalWindow.h"
#include "NewPortalFlow.h"
#include "OldPortalFlow.h"
#include "WalkOutcome.h"
#include "WalkRequest.h"

#include <QTest>

// Registers TWalkOutcome with the meta-type system so it can be a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(TWalkOutcome)

namespace {

// One usage record shared by all rows, so a round trip or an applied outcome can be compared
// against it as a whole.
UtilProcs::TUsage SampleUsage()
{
    return {"1.25", "0.5", "1.75", "0.1", "0", "3/5/2007 2:03:09 PM", "Home 500"};
}

// A Summary outcome with empty text and the sample usage; plan, page and portal vary by row.
TWalkOutcome Summary(std::optional<int> plan, bool page, TWalkOutcome::TPortal portal)
{
    return {TWalkOutcome::TKind::Summary, QString(), SampleUsage(), plan, page, portal};
}

} // namespace

class TestWalkOutcome : public QObject
{
    Q_OBJECT
private slots:
    void requestSurvivesTheCommandLine()
    {
        TWalkRequest request;
        // The user ID has blanks at both ends, quotes, a non-ASCII letter and text that looks like
        // an option, and all of it must come back unchanged.
        request.userId = QString::fromUtf8("  user \"ü\" --portal x ");
        request.portalAddress = "http://192.0.2.11/";
        request.monthIndex = 3;
        request.monthDate = QDate(2006, 12, 1);
        request.newPortalRoot = "http://selfcare.localhost:8080/";
        request.now = QDateTime(QDate(2007, 3, 10), QTime(11, 0, 5, 250));
        request.regional = TRegionalSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
        request.usage = SampleUsage();
        // Both values of autoDetectPlan must survive the round trip.
        for (const bool detect : {false, true}) {
            request.autoDetectPlan = detect;
            QString error;
            const std::optional<TWalkRequest> back = ParseWalkArguments(WalkArguments(request), &error);
            QVERIFY2(back, qPrintable(error));
            QVERIFY(*back == request);
        }
        // The helper option leads the list, and dropping it is what makes the "not a walk" row
        // below.
        QCOMPARE(WalkArguments(request).constFirst(), WalkHelperOption);
    }

    void badRequestsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        TWalkRequest request;
        request.monthDate = QDate(2007, 3, 1);
        request.now = QDateTime(QDate(2007, 3, 10), QTime(11, 0));
        // Each bad row starts from this good list and spoils one thing.
        const QStringList good = WalkArguments(request);
        QTest::newRow("not a walk") << good.mid(1);
        QStringList noUser = good;
        // Takes out the two entries after the helper option, which this row treats as the user ID
        // option and its value.
        noUser.remove(1, 2);
        QTest::newRow("no user ID") << noUser;
        QStringList badMonth = good;
        // Replaces the value that follows --month.
        badMonth[badMonth.indexOf("--month") + 1] = "-1";
        QTest::newRow("negative month") << badMonth;
        QStringList badUsage = good;
        badUsage[badUsage.indexOf("--usage") + 1] = "[1]";
        QTest::newRow("usage not an object") << badUsage;
        // An option the parser does not know is refused, not skipped.
        QTest::newRow("unknown option") << good + QStringList{"--password", "x"};
    }
    void badRequestsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QString error;
        QVERIFY(!ParseWalkArguments(arguments, &error));
        // A refusal must also say why.
        QVERIFY(!error.isEmpty());
    }

    void messagesSurviveThePipe_data()
    {
        QTest::addColumn<TWalkOutcome>("outcome");
        QTest::newRow("summary, plan detected") << Summary(7, false, TWalkOutcome::TPortal::Old);
        QTest::newRow("summary with its page") << Summary(std::nullopt, true, TWalkOutcome::TPortal::New);
        QTest::newRow("notification") << TWalkOutcome::ConnectionError(SampleUsage());
        QTest::newRow("box") << TWalkOutcome{
            TWalkOutcome::TKind::ErrorBox, "line 1\nline 2", {}, {}, false, {}};
    }
    void messagesSurviveThePipe()
    {
        QFETCH(TWalkOutcome, outcome);
        const QByteArray line = WalkMessages::OutcomeLine(outcome);
        // One outcome is exactly one line ending in a newline, so a reader can split the pipe's
        // output at newlines.
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1); // one message, one line
        // The newline is cut off before parsing, as a line reader would do.
        const WalkMessages::TMessage back = WalkMessages::Parse(line.chopped(1));
        QVERIFY(std::holds_alternative<TWalkOutcome>(back));
        QVERIFY(std::get<TWalkOutcome>(back) == outcome);
    }

    void dialogsAndNoiseAreToldApart()
    {
        const WalkMessages::TMessage dialog =
            WalkMessages::Parse(WalkMessages::DialogLine("Wrong\npassword"));
        // Text containing a newline must still parse back whole as a dialog.
        QVERIFY(std::holds_alternative<WalkMessages::TDialog>(dialog));
        QCOMPARE(std::get<WalkMessages::TDialog>(dialog).text, QString("Wrong\npassword"));
        // Plain text, an empty object, an unknown kind and an array must all parse as nothing.
        for (const QByteArray& noise : {QByteArray("Fontconfig warning"), QByteArray("{}"),
                                        QByteArray(R"({"outcome":{"kind":"explode"}})"), QByteArray("[1,2]")})
            QVERIFY2(std::holds_alternative<std::monostate>(WalkMessages::Parse(noise)), noise.constData());
    }

    void outcomeReachesTheWindowAsTheStepsWould()
    {
        TFakePortalWindow window;
        // A stale value shows that the outcome's usage replaces the window's.
        window.usage.Download = "stale";
        ApplyWalkOutcome(Summary(4, true, TWalkOutcome::TPortal::Old), window);
        QVERIFY(window.usage == SampleUsage());
        QCOMPARE(window.selectedPlan, 4);
        QCOMPARE(window.summaries, 1);
        QCOMPARE(window.summaryPages, 1);
        QVERIFY(window.errors.isEmpty());

        // Without detection the window's plan stays; without the page the window stays on its page.
        TFakePortalWindow plain;
        ApplyWalkOutcome(Summary(std::nullopt, false, TWalkOutcome::TPortal::New), plain);
        // The fake window's plan is still 1, untouched by an outcome with no detected plan.
        QCOMPARE(plain.selectedPlan, 1);
        QCOMPARE(plain.summaries, 1);
        QCOMPARE(plain.summaryPages, 0);
    }

    void summaryThatCannotBeShownGivesThePortalsExtractionError_data()
    {
        QTest::addColumn<int>("portal");
        QTest::addColumn<QString>("text");
        QTest::newRow("new") << int(TWalkOutcome::TPortal::New) << NewPortalFlow::ExtractionErrorText;
        QTest::newRow("old") << int(TWalkOutcome::TPortal::Old) << OldPortalFlow::ExtractionErrorText;
    }
    void summaryThatCannotBeShownGivesThePortalsExtractionError()
    {
        QFETCH(int, portal);
        QFETCH(QString, text);
        TFakePortalWindow window;
        // The fake window fails to show the summary, so the outcome must turn into that portal's
        // own extraction error.
        window.summaryFails = true;
        ApplyWalkOutcome(Summary(2, true, TWalkOutcome::TPortal(portal)), window);
        QCOMPARE(window.errors, QStringList{text});
        QCOMPARE(window.summaryPages, 0);
        QVERIFY(window.usage == SampleUsage()); // what was read stays, as after the walk's own failure
    }

    void errorsReachTheWindowWithTheRecordAsLeft()
    {
        TFakePortalWindow window;
        TWalkOutcome box{
            TWalkOutcome::TKind::ErrorBox, "The page is not an HTML document.", SampleUsage(), {}, false, {}};
        // The usage is changed so the test can show that the window takes the record the box
        // carries.
        box.usage.Free = "0";
        ApplyWalkOutcome(box, window);
        QCOMPARE(window.errorBoxes, QStringList{box.text});
        QCOMPARE(window.usage.Free, QString("0"));
        ApplyWalkOutcome(TWalkOutcome::ConnectionError(SampleUsage()), window);
        // A connection error goes to the error list, not to an error box, and shows no summary.
        QCOMPARE(window.errors, QStringList{ConnectionErrorText});
        QCOMPARE(window.summaries, 0);
    }
};

QTEST_GUILESS_MAIN(TestWalkOutcome)
#include "tst_WalkOutcome.moc"
