// What a walk's step comes to from its DOM program's answer: notification, error box, the next page,
// or a page to read; and that the walks apply it.
#include "FakePortalWindow.h"
#include "NewPortalFlow.h"
#include "OldPortalFlow.h"

#include <QTest>

// Registering TKind as a metatype lets it be a QTest column type, so that the data rows can carry
// it and QFETCH can read it back.
Q_DECLARE_METATYPE(TStepOutcome::TKind)

namespace {

using TKind = TStepOutcome::TKind;

// The unreadable-page test compares this with the window's errors exactly, so it has to match the
// flow's text character for character, including the CRLF line break.
const QString NewExtractionError =
    "An error occured while extracting data.\r\nPlease ensure that there is atleast "
    "one successful connect and disconnect this month and try later.";

// Builds a QVariantMap of the kind a DOM program answers with. Names are Latin-1, and if a name is
// given twice the later value wins, because QMap::insert replaces the earlier one.
QVariantMap Answer(std::initializer_list<std::pair<const char*, QVariant>> fields)
{
    QVariantMap map;
    for (const auto& [name, value] : fields)
        map.insert(QString::fromLatin1(name), value);
    return map;
}

// One table holding one row with the cells "a" and "b". The ReadPage rows check that Cell(0, 0, 1)
// of the page gives "b".
const QVariantList OneTable{QVariantList{QVariantList{"a", "b"}}};

// A browser whose DOM programs give a fixed answer at once: an invalid one stands for a program that
// could not run, which a real engine gives only when the document is torn down under it.
class TAnsweringBrowser : public IBrowser
{
public:
    // Every DOM program this browser runs gets the same answer, whichever program it is.
    explicit TAnsweringBrowser(QVariant answer) : m_answer(std::move(answer)) {}
    QWidget* View() override { return nullptr; }
    void Navigate(const QString& address) override { navigated.append(address); }
    QString Address() const override { return address; }
    // Calls done before it returns, so a flow's Step has applied its outcome by the time Step
    // returns. The tests can check the window right after Step, and can count runs through
    // programs.
    void RunDomProgram(const QString&, TDomCallback done) override
    {
        ++programs;
        done(m_answer);
    }

    // Address() returns this; the tests here leave it empty. navigated records each Navigate call
    // in order.
    QString address;
    QStringList navigated;
    int programs = 0;

private:
    QVariant m_answer;
};

} // namespace

class TestStepOutcomes : public QObject
{
    Q_OBJECT
private slots:
    // The step column chooses which NewPortalFlow function is called. An invalid answer stands for
    // no document, or for a program that could not run.
    void newPortal_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<QString>("text");
        const QVariant none;
        QTest::newRow("login: no document") << "login" << none << TKind::ErrorBox << NoDocumentText;
        QTest::newRow("login: not HTML")
            << "login" << QVariant(Answer({{"html", false}})) << TKind::ErrorBox << NotHtmlText;
        QTest::newRow("login: no form") << "login" << QVariant(Answer({{"html", true}, {"forms", 0}}))
                                        << TKind::ErrorNotification << NewPortalFlow::NoFormText;
        QTest::newRow("login: field missing")
            << "login" << QVariant(Answer({{"html", true}, {"forms", 1}, {"failed", "adminid"}}))
            << TKind::ErrorNotification << NewPortalFlow::FillFailedText;
        QTest::newRow("login: DOM error")
            << "login" << QVariant(Answer({{"html", true}, {"forms", 1}, {"error", "boom"}}))
            << TKind::ErrorBox << "boom";
        QTest::newRow("login: submitted")
            << "login" << QVariant(Answer({{"html", true}, {"forms", 1}, {"done", true}})) << TKind::Nothing
            << "";
        // Unlike the login step, a load step with no document gives Nothing rather than an error
        // box.
        QTest::newRow("load: no document") << "load" << none << TKind::Nothing << "";
        QTest::newRow("load: not HTML")
            << "load" << QVariant(Answer({{"html", false}})) << TKind::ErrorBox << NotHtmlText;
        QTest::newRow("load: HTML") << "load" << QVariant(Answer({{"html", true}})) << TKind::Navigate
                                    << "usage page";
        // On the read step an invalid answer gives ReadFailed, not an error box.
        QTest::newRow("read: program could not run") << "read" << none << TKind::ReadFailed << "";
        QTest::newRow("read: not HTML")
            << "read" << QVariant(Answer({{"html", false}, {"tables", QVariantList{}}})) << TKind::ErrorBox
            << NotHtmlText;
        QTest::newRow("read: tables")
            << "read" << QVariant(Answer({{"html", true}, {"tables", OneTable}})) << TKind::ReadPage << "";
    }
    void newPortal()
    {
        QFETCH(QString, step);
        QFETCH(QVariant, answer);
        QFETCH(TKind, kind);
        QFETCH(QString, text);
        // Any step other than "login" or "load" goes to ReadUsageOutcome. "usage page" is the
        // address handed to the load step, and the HTML row expects it back as the Navigate text.
        const TStepOutcome outcome = step == "login" ? NewPortalFlow::LoginOutcome(answer)
                                     : step == "load"
                                         ? NewPortalFlow::LoadUsageDetailsOutcome(answer, "usage page")
                                         : NewPortalFlow::ReadUsageOutcome(answer);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.text, text);
        // Only ReadPage outcomes are expected to carry a page. In the "tables" row, Cell(0, 0, 1)
        // reads "b" out of OneTable.
        if (kind == TKind::ReadPage)
            QCOMPARE(outcome.page.Cell(0, 0, 1), QString("b"));
    }

    void oldPortal_data()
    {
        // Each letter sets one TSteps flag, so "RS" sets both records and results.
        QTest::addColumn<QString>("steps"); // L login, I index, R records, S results
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<QString>("text");
        const QVariant none;
        QTest::newRow("another origin")
            << "L" << QVariant(Answer({{"foreign", true}})) << TKind::Nothing << "";
        QTest::newRow("login: no document")
            << "L" << none << TKind::ErrorNotification << OldPortalFlow::FillFailedText;
        QTest::newRow("index: no document") << "I" << none << TKind::ErrorBox << NoDocumentText;
        QTest::newRow("results: no document") << "S" << none << TKind::ReadFailed << "";
        QTest::newRow("login: field missing")
            << "L" << QVariant(Answer({{"html", true}, {"failed", "username"}})) << TKind::ErrorNotification
            << OldPortalFlow::FillFailedText;
        QTest::newRow("records: no mainform")
            << "R" << QVariant(Answer({{"html", true}, {"error", "The page has no element 'mainform'."}}))
            << TKind::ErrorBox << "The page has no element 'mainform'.";
        // With both records and results set and an error present, the answer still gives the error
        // box, even though it also holds tables.
        QTest::newRow("records and results: an error ends before the reading")
            << "RS" << QVariant(Answer({{"html", true}, {"error", "x"}, {"tables", OneTable}}))
            << TKind::ErrorBox << "x";
        QTest::newRow("results: tables")
            << "S" << QVariant(Answer({{"html", true}, {"done", true}, {"tables", OneTable}}))
            << TKind::ReadPage << "";
        // An answer that is not HTML but marks done still comes out as ReadPage with empty text.
        QTest::newRow("results: not HTML reads nothing")
            << "S" << QVariant(Answer({{"html", false}, {"done", true}})) << TKind::ReadPage << "";
        QTest::newRow("index: done") << "I" << QVariant(Answer({{"html", true}, {"done", true}}))
                                     << TKind::Nothing << "";
    }
    void oldPortal()
    {
        QFETCH(QString, steps);
        QFETCH(QVariant, answer);
        QFETCH(TKind, kind);
        QFETCH(QString, text);
        // Every flag is assigned from the letters, so flags that are not named come out false.
        OldPortalFlow::TSteps s;
        s.login = steps.contains('L');
        s.index = steps.contains('I');
        s.records = steps.contains('R');
        s.results = steps.contains('S');
        const TStepOutcome outcome = OldPortalFlow::Outcome(s, answer);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.text, text);
    }

    // A usage page whose tables cannot be read resets Free, as the reading does first, and ends with
    // the extraction error, not an error box.
    void unreadableUsagePageGivesTheExtractionError()
    {
        TFakePortalWindow window;
        window.usage.Free = "7";
        window.usage.Download = "3";
        // The invalid answer makes the read program count as unable to run. Stepping to the usage
        // page must then reset only Free, report the extraction error, and give no summary.
        TAnsweringBrowser browser{QVariant()};
        TCheckSession session;
        // The base address is the portal's root; the Step addresses below are built under it.
        TNewPortalFlow flow(browser, window, session, "http://selfcare.localhost/");
        flow.Step("http://selfcare.localhost/UsageDetails.jsp?h1=&mon=MAR-2007-UnBilled");
        QCOMPARE(window.usage.Free, QString("0"));
        QCOMPARE(window.usage.Download, QString("3"));
        QCOMPARE(window.errors, QStringList{NewExtractionError});
        QVERIFY(window.errorBoxes.isEmpty());
        QCOMPARE(window.summaries, 0);
    }

    // Declared here and defined after the class, where its comment explains the check it makes.
    void loginOncePerCheck();

    void loadStepNavigatesToTheMonthsUsagePage()
    {
        TFakePortalWindow window;
        // Month index 1 must lead the load step to the Billed usage address asserted below, not to
        // the UnBilled one.
        window.monthIndex = 1;
        TAnsweringBrowser browser{Answer({{"html", true}})};
        TCheckSession session;
        TNewPortalFlow flow(browser, window, session, "http://selfcare.localhost/");
        flow.Step("http://selfcare.localhost/UserAuthenticationController");
        QCOMPARE(browser.navigated,
                 QStringList{"http://selfcare.localhost/UsageDetails.jsp?h1=&mon=FEB-2007-Billed"});
    }
};

// Within one check the login form is submitted once; back at the login page the check ends. A login
// page reached by hand afterwards starts a check of its own.
void TestStepOutcomes::loginOncePerCheck()
{
    TFakePortalWindow window;
    TAnsweringBrowser browser{Answer({{"html", true}, {"forms", 1}, {"done", true}})};
    TCheckSession session;
    TNewPortalFlow flow(browser, window, session, "http://selfcare.localhost/");
    // The check starts here. The first step at the login page runs the program once, and the
    // answer says the form was submitted.
    session.Begin();
    flow.Step("http://selfcare.localhost/");
    QCOMPARE(browser.programs, 1);
    // Coming back to the login page within the same check runs no program. It reports NoFormText
    // and ends the session.
    flow.Step("http://selfcare.localhost/");
    QCOMPARE(browser.programs, 1);
    QCOMPARE(window.errors, QStringList{NewPortalFlow::NoFormText});
    QVERIFY(!session.Active());
    // The session is now inactive, so this step at the login page begins a new check and runs the
    // program a second time.
    flow.Step("http://selfcare.localhost/");
    QCOMPARE(browser.programs, 2);
    QVERIFY(session.Active());
}

// Builds main on a QCoreApplication. No widget is needed, since the fake browser's View returns
// null.
QTEST_GUILESS_MAIN(TestStepOutcomes)
#include "tst_StepOutcomes.moc"
