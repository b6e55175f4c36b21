// Checks made while the window is hidden: the portal walk runs in the helper (the real executable in
// its walk mode, with its own real browser) against the demo portal over loopback, and its outcome
// reaches the window exactly as an in-window walk's does. Nothing of the helper outlives the check.
#include "CheckFixture.h"

#include "HistoryStore.h"
#include "ProcessTree.h"
#include "RadioGroup.h"

#include <csignal>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpServer>
#include <unistd.h>

Q_DECLARE_METATYPE(TDemoFault)

namespace {

QByteArray ProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The helpers this test has started that still run, each with everything it started.
QList<qint64> HelperTrees()
{
    QList<qint64> trees;
    for (const qint64 pid : ProcessTree::Members(::getpid())) {
        if (ProcFile(pid, "cmdline").split('\0').contains("--walk-helper") && !trees.contains(pid))
            trees += ProcessTree::Members(pid);
    }
    return trees;
}

// Waits until a helper runs with its browser's processes beside it, and returns them all.
QList<qint64> WaitForHelperWithBrowser()
{
    QList<qint64> trees;
    QElapsedTimer clock;
    clock.start();
    while ((trees = HelperTrees()).size() < 2 && clock.elapsed() < 20000)
        QTest::qWait(20);
    return trees;
}

bool AllEnded(const QList<qint64>& pids)
{
    return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return ProcessTree::Running(pid); });
}

// What the user sees and what is kept, with the demo portal's ports (which differ between runs) taken
// out.
struct TSeen
{
    QStringList labels;
    QString hint;
    QStringList notifications;
    QStringList boxes;
    QString page;
    QByteArray settings;
    qsizetype historyRecords = 0;
};

QByteArray WithoutPorts(QByteArray text)
{
    static const QRegularExpression port(QStringLiteral("(localhost|127\\.0\\.0\\.1):\\d+"));
    return QString::fromUtf8(text).replace(port, QStringLiteral("\\1:PORT")).toUtf8();
}

TSeen Seen(TCheckFixture& f, TfrmMain& frm)
{
    TSeen seen;
    for (QLabel* label : Find<QWidget>(frm, "tsSummary")->findChildren<QLabel*>())
        seen.labels.append(label->objectName() + "=" + label->text());
    seen.hint = frm.TrayIcon1().Hint();
    for (const TTrayNotification& shown : f.notifications.Notifications())
        seen.notifications.append(shown.title + "|" + shown.text + "|" + QString::number(int(shown.icon)));
    for (const TRecordingMessageBoxes::TEntry& box : f.boxes.Entries())
        seen.boxes.append(QString::number(box.error) + QString::number(box.page) + box.text);
    seen.page = Find<QTabWidget>(frm, "pgControl")->currentWidget()->objectName();
    seen.settings = WithoutPorts(f.FileBytes());
    seen.historyRecords = frm.History().Records(TDemoPortal::DemoUser()).size();
    return seen;
}

QString Address(TCheckFixture& f, const QString& portal)
{
    if (portal == "new")
        return f.demo.NewPortalRoot();
    if (portal == "old")
        return f.demo.OldPortalAddress();
    return QStringLiteral("http://127.0.0.1:9/"); // nothing listens there
}

bool Ended(TCheckFixture& f)
{
    for (const TTrayNotification& shown : f.notifications.Notifications())
        if (shown.title != "Retrieving Data")
            return true;
    return !f.boxes.Entries().isEmpty();
}

int Count(TCheckFixture& f, const QString& title)
{
    int count = 0;
    for (const TTrayNotification& shown : f.notifications.Notifications())
        count += shown.title.startsWith(title);
    return count;
}

const QString ConnectionError = "Could not access orvane site. \r\nPlease ensure that you are connected.";

} // namespace

class TestHiddenCheck : public QObject
{
    Q_OBJECT
private slots:
    void sameAsInWindow_data()
    {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<TDemoFault>("fault");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("autoDetectPlan");
        QTest::newRow("new portal, summary") << "new" << TDemoFault::None << 0 << false;
        QTest::newRow("new portal, month before") << "new" << TDemoFault::None << 1 << false;
        QTest::newRow("new portal, extraction error") << "new" << TDemoFault::UsageShortRow << 0 << false;
        QTest::newRow("new portal, no login form") << "new" << TDemoFault::RootWithoutForm << 0 << false;
        QTest::newRow("new portal, page not HTML: error box")
            << "new" << TDemoFault::UsageNotHtml << 0 << false;
        QTest::newRow("old portal, summary") << "old" << TDemoFault::None << 0 << false;
        QTest::newRow("old portal, plan detected") << "old" << TDemoFault::None << 1 << true;
        QTest::newRow("old portal, extraction error")
            << "old" << TDemoFault::OldResultsShortRow << 0 << false;
        QTest::newRow("old portal, fields not filled")
            << "old" << TDemoFault::OldLoginWithoutUsername << 0 << false;
        QTest::newRow("no portal: connection error") << "down" << TDemoFault::None << 0 << false;
    }
    void sameAsInWindow()
    {
        QFETCH(QString, portal);
        QFETCH(TDemoFault, fault);
        QFETCH(int, month);
        QFETCH(bool, autoDetectPlan);

        TSeen seen[2];
        for (const bool hidden : {false, true}) {
            TCheckFixture f;
            f.demo.SetFault(fault);
            f.hiddenWindow = hidden;
            f.walkHelper = hidden ? ORVANE_EXECUTABLE : QString();
            auto frm = f.StartCheck(Address(f, portal), month, autoDetectPlan);
            QTRY_VERIFY_WITH_TIMEOUT(Ended(f), 30000);
            QTest::qWait(300); // anything a walk might still say
            seen[hidden] = Seen(f, *frm);
            // The window's own browser tells an unreachable page twice (the failed load, then its error
            // page), the helper once: the user sees the same text either way.
            seen[hidden].notifications.erase(
                std::unique(seen[hidden].notifications.begin(), seen[hidden].notifications.end()),
                seen[hidden].notifications.end());
            // The hidden window's walk ran elsewhere: its own browser never started.
            QCOMPARE(frm->BrowserLoaded(), !hidden);
        }
        QCOMPARE(seen[1].labels, seen[0].labels);
        QCOMPARE(seen[1].hint, seen[0].hint);
        QCOMPARE(seen[1].notifications, seen[0].notifications);
        QCOMPARE(seen[1].boxes, seen[0].boxes);
        QCOMPARE(seen[1].page, seen[0].page);
        QCOMPARE(seen[1].settings, seen[0].settings);
        QCOMPARE(seen[1].historyRecords, seen[0].historyRecords);
        QTRY_VERIFY_WITH_TIMEOUT(HelperTrees().isEmpty(), 10000);
    }

    void secondUpdateEndsTheWalkUnderWay()
    {
        TCheckFixture f;
        f.demo.SetFault(TDemoFault::Slow);
        f.demo.SetSlowDelay(1500);
        f.walkHelper = ORVANE_EXECUTABLE;
        f.hiddenWindow = true;
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        const QList<qint64> first = WaitForHelperWithBrowser();
        QVERIFY(first.size() >= 2);
        frm->acnUpdate()->Execute();
        // The first helper and its browser go at once, before the second walk gets anywhere.
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(first), 2000);
        QVERIFY(!HelperTrees().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(Ended(f), 30000);
        QTest::qWait(300);
        QCOMPARE(Count(f, "Retrieving Data"), 2);
        QCOMPARE(Count(f, "Usage Summary for "), 1);
        QCOMPARE(Count(f, "Error"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(HelperTrees().isEmpty(), 10000);
    }

    // A helper that crashes, hangs past the time-out or takes too much memory: the connection error, and
    // nothing of it left running.
    void helperThatFailsGivesTheConnectionError_data()
    {
        QTest::addColumn<QByteArray>("checks");
        QTest::addColumn<bool>("kill");
        QTest::newRow("killed mid-walk") << QByteArray() << true;
        QTest::newRow("outlives the time-out") << QByteArray("TimeoutSeconds=2\n") << false;
        QTest::newRow("passes the memory limit") << QByteArray("MemoryLimitMB=40\n") << false;
    }
    void helperThatFailsGivesTheConnectionError()
    {
        QFETCH(QByteArray, checks);
        QFETCH(bool, kill);
        TCheckFixture f;
        if (!checks.isEmpty())
            f.WriteFile("[Checks]\n" + checks);
        f.demo.SetFault(TDemoFault::Slow);
        f.demo.SetSlowDelay(15000);
        f.walkHelper = ORVANE_EXECUTABLE;
        f.hiddenWindow = true;
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        QList<qint64> helper;
        QElapsedTimer clock;
        clock.start();
        while (!Ended(f) && clock.elapsed() < 20000) {
            for (const qint64 pid : HelperTrees())
                if (!helper.contains(pid))
                    helper.append(pid);
            if (kill && f.demo.RequestCount("/UsageDetails.jsp") > 0 && !helper.isEmpty()) {
                ::kill(pid_t(helper.first()), SIGKILL);
                kill = false;
            }
            QTest::qWait(20);
        }
        QVERIFY(!helper.isEmpty());
        QCOMPARE(f.notifications.Notifications().last().title, QString("Error"));
        QCOMPARE(f.notifications.Notifications().last().text, ConnectionError);
        QCOMPARE(frm->TrayIcon1().Hint(), ConnectionError);
        QCOMPARE(Count(f, "Usage Summary for "), 0);
        // Everything of the helper is gone with the outcome, and no later outcome follows.
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(helper), 2000);
        QTest::qWait(500);
        QCOMPARE(Count(f, "Error"), 1);
        QVERIFY(f.boxes.Entries().isEmpty());
    }

    void passwordIsNeitherInArgumentsNorEnvironment()
    {
        const QByteArray secret = "Qx7-never-on-a-command-line";
        // A portal that takes the connection and never answers holds the walk at its first page.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TCheckFixture f;
        auto frm = f.StartWith([&](TfrmMainEnv& env) { env.walkHelper = ORVANE_EXECUTABLE; });
        Find<QComboBox>(*frm, "eUserID")->setEditText("someone-unusual");
        Find<QLineEdit>(*frm, "ePassword")->setText(QString::fromUtf8(secret));
        Find<QComboBox>(*frm, "cmboAdminURL")
            ->setEditText(QString("http://127.0.0.1:%1/").arg(silent.serverPort()));
        frm->tmrHide().stop();
        frm->hide();
        frm->acnUpdate()->Execute();
        const QList<qint64> helper = WaitForHelperWithBrowser();
        QVERIFY(helper.size() >= 2);
        int read = 0;
        for (const qint64 pid : helper) {
            const QByteArray arguments = ProcFile(pid, "cmdline");
            const QByteArray environment = ProcFile(pid, "environ");
            if (pid == helper.first()) {
                // What is read here is the helper's: the user ID is among its arguments.
                QVERIFY(arguments.contains("someone-unusual"));
                QVERIFY(!environment.isEmpty());
            } else if (arguments.isEmpty()) {
                // A short-lived process of the engine's that ended since it was listed: nothing to read.
                continue;
            }
            ++read;
            QVERIFY2(!arguments.contains(secret), qPrintable(QString::number(pid)));
            QVERIFY2(!environment.contains(secret), qPrintable(QString::number(pid)));
        }
        // The helper and at least one of its browser's processes.
        QVERIFY(read >= 2);
        // The program's end takes the helper along.
        frm.reset();
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(helper), 5000);
    }

    // The Browser page's browser goes a little after the window is hidden, renderer and all, and comes
    // back for the next check made with the window shown.
    void inWindowBrowserIsReleasedWhenHidden()
    {
        // Renderers are what the engine's zygotes fork; they keep the zygote's command line.
        const auto renderers = [] {
            const auto zygote = [](qint64 pid) { return ProcFile(pid, "cmdline").contains("--type=zygote"); };
            int count = 0;
            for (const qint64 pid : ProcessTree::Members(::getpid())) {
                const QByteArray stat = ProcFile(pid, "stat");
                const qint64 parent = stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
                count += zygote(pid) && zygote(parent);
            }
            return count;
        };
        TCheckFixture f;
        f.walkHelper = ORVANE_EXECUTABLE;
        auto frm = f.StartCheck(f.demo.NewPortalRoot());
        QTRY_VERIFY_WITH_TIMEOUT(Ended(f), 30000);
        QCOMPARE(Count(f, "Usage Summary for "), 1);
        QVERIFY(frm->BrowserLoaded());
        QVERIFY(renderers() > 0);

        frm->hide();
        QTest::qWait(1000);
        QVERIFY(frm->BrowserLoaded()); // not at once: the window may come back
        QTRY_VERIFY_WITH_TIMEOUT(!frm->BrowserLoaded(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(renderers(), 0, 10000);

        f.notifications.Clear();
        frm->show();
        frm->acnUpdate()->Execute();
        QTRY_VERIFY_WITH_TIMEOUT(Ended(f), 30000);
        QCOMPARE(Count(f, "Usage Summary for "), 1);
        QVERIFY(frm->BrowserLoaded());
        QVERIFY(HelperTrees().isEmpty());
    }
};

ORVANE_CHECK_TEST_MAIN(TestHiddenCheck)
#include "tst_HiddenCheck.moc"
