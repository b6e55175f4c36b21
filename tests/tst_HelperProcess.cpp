// The helper process with real processes: what it is given and what it says, and how it is ended with
// everything it started, whatever ends it.
#include "HelperProcess.h"
#include "ProcessTree.h"

#include <csignal>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

// Lets TEnd be a test data column and be read back from QSignalSpy's stored QVariant arguments
// with value<TEnd>().
Q_DECLARE_METATYPE(THelperProcess::TEnd)

namespace {

// When main gets this as its first argument, the binary acts as a parent that starts a helper,
// prints the helper's pid and waits to be killed.
const char* const ParentMode = "--parent-of-a-helper";

// The default memory limit is 1024 × 1024 KB, which is 1 GiB, and memory is polled every 50 ms.
THelperProcess::TLimits Limits(int timeoutMs, qint64 memoryLimitKb = 1024 * 1024)
{
    THelperProcess::TLimits limits;
    limits.timeoutMs = timeoutMs;
    limits.memoryLimitKb = memoryLimitKb;
    limits.memoryPollMs = 50;
    return limits;
}

void Start(THelperProcess& helper, const QString& script, const THelperProcess::TLimits& limits,
           const QByteArray& input = {})
{
    // Every script runs under /bin/sh -c with the test's own environment, and the input defaults
    // to empty.
    helper.Start("/bin/sh", {"-c", script}, input, limits, QProcessEnvironment::systemEnvironment());
}

// Waits until the helper has started `count` processes besides itself; returns them all.
QList<qint64> WaitForTree(const THelperProcess& helper, int count)
{
    QList<qint64> members;
    // The loop waits for count + 1 members because Members includes the helper. After 500 waits of
    // 10 ms, about 5 s, it returns what it last saw, so a short list fails the caller's size
    // check.
    for (int i = 0; i < 500 && members.size() < count + 1; ++i) {
        QTest::qWait(10);
        members = ProcessTree::Members(helper.Pid());
    }
    return members;
}

bool AllEnded(const QList<qint64>& pids)
{
    return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return ProcessTree::Running(pid); });
}

} // namespace

class TestHelperProcess : public QObject
{
    Q_OBJECT
private slots:
    void secretGoesInOnStandardInputAndLinesComeOut()
    {
        THelperProcess helper;
        QSignalSpy lines(&helper, &THelperProcess::LineReceived);
        QSignalSpy ended(&helper, &THelperProcess::Ended);
        // The shell prints two lines around what cat copies from standard input, so the input
        // lands in the middle of the second line. The last line counts environment lines holding
        // s3cr, which must be 0. The input carries UTF-8 and spaces to show it passes through
        // unchanged.
        Start(helper, "printf 'first\\nsecond:'; cat; printf '\\n'; echo \"env:$(env | grep -c s3cr)\"",
              Limits(10000), "s3cr\xc3\xa9t with blanks");
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(ended.at(0).at(0).value<THelperProcess::TEnd>(), THelperProcess::TEnd::Exited);
        QStringList texts;
        for (const QList<QVariant>& line : lines)
            texts.append(QString::fromUtf8(line.at(0).toByteArray()));
        // Lines arrive without their newline characters.
        QCOMPARE(texts,
                 QStringList({"first", QString::fromUtf8("second:s3cr\xc3\xa9t with blanks"), "env:0"}));
        QVERIFY(!helper.Running());
    }

    void endsWithEverythingItStarted_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<qint64>("memoryLimitKb");
        QTest::addColumn<THelperProcess::TEnd>("end");
        // Each script leaves the shell with two children, so WaitForTree(helper, 2) sees three
        // processes.
        QTest::newRow("outlives its time") << "sleep 300 & sleep 300 & wait" << 1000 << qint64(1024 * 1024)
                                           << THelperProcess::TEnd::TimedOut;
        // The memory is a grandchild's: the tree counts, not the helper alone.
        QTest::newRow("passes the memory limit")
            << "sleep 300 & /usr/bin/python3 -c 'import time; b = b\"x\" * (200 << 20); time.sleep(300)' & "
               "wait"
            << 60000 << qint64(100 * 1024) << THelperProcess::TEnd::OverMemory;
    }
    // In the memory row, Python holds 200 << 20 bytes (200 MiB) against a 100 × 1024 KB (100 MiB)
    // limit. The 60 s time-out is far enough away that the memory limit ends the run first.
    void endsWithEverythingItStarted()
    {
        QFETCH(QString, script);
        QFETCH(int, timeoutMs);
        QFETCH(qint64, memoryLimitKb);
        QFETCH(THelperProcess::TEnd, end);
        THelperProcess helper;
        QSignalSpy ended(&helper, &THelperProcess::Ended);
        Start(helper, script, Limits(timeoutMs, memoryLimitKb));
        const QList<qint64> tree = WaitForTree(helper, 2);
        QCOMPARE(tree.size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
        QCOMPARE(ended.at(0).at(0).value<THelperProcess::TEnd>(), end);
        // Ended alone is not enough: every process found before it, children included, must be
        // gone within 2 s.
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(tree), 2000);
        QVERIFY(!helper.Running());
    }

    void stoppedOrRestartedWithoutAReport()
    {
        THelperProcess helper;
        QSignalSpy ended(&helper, &THelperProcess::Ended);
        Start(helper, "sleep 300 & wait", Limits(60000));
        const QList<qint64> first = WaitForTree(helper, 1);
        QCOMPARE(first.size(), 2);
        // Starting again while a run is under way ends the first tree.
        Start(helper, "sleep 300 & wait", Limits(60000));
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(first), 2000);
        const QList<qint64> second = WaitForTree(helper, 1);
        QCOMPARE(second.size(), 2);
        helper.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(AllEnded(second), 2000);
        // Neither the restart nor Stop emits Ended, and the wait gives any late signal time to
        // arrive before the count is checked.
        QTest::qWait(100);
        QCOMPARE(ended.size(), 0);
    }

    void failuresAreTold_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<THelperProcess::TEnd>("end");
        // A nonzero exit and the shell killing itself with SIGSEGV both count as Failed, while a
        // program that cannot be started is NotStarted.
        QTest::newRow("exit code") << "/bin/sh" << QStringList{"-c", "exit 3"}
                                   << THelperProcess::TEnd::Failed;
        QTest::newRow("crash") << "/bin/sh" << QStringList{"-c", "kill -SEGV $$"}
                               << THelperProcess::TEnd::Failed;
        QTest::newRow("no such program")
            << "/nonexistent/helper" << QStringList{} << THelperProcess::TEnd::NotStarted;
    }
    void failuresAreTold()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(THelperProcess::TEnd, end);
        THelperProcess helper;
        QSignalSpy ended(&helper, &THelperProcess::Ended);
        helper.Start(program, arguments, {}, Limits(10000), QProcessEnvironment::systemEnvironment());
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(ended.at(0).at(0).value<THelperProcess::TEnd>(), end);
        // The extra wait shows that Ended comes once and is not repeated.
        QTest::qWait(100);
        QCOMPARE(ended.size(), 1);
    }

    // The program is killed outright: its helper goes with it.
    void endsWithItsParent()
    {
        QProcess parent;
        // The parent is this same test binary run in ParentMode.
        parent.start(QCoreApplication::applicationFilePath(), {ParentMode});
        QVERIFY(parent.waitForReadyRead(10000));
        const qint64 helper = parent.readLine().trimmed().toLongLong();
        QVERIFY(helper > 0);
        QVERIFY(ProcessTree::Running(helper));
        ::kill(pid_t(parent.processId()), SIGKILL);
        QVERIFY(parent.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessTree::Running(helper), 5000);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], ParentMode) == 0) {
        THelperProcess helper;
        // exec makes sleep replace the shell, so the printed pid is the sleep itself. The 600 s
        // time-out keeps the limit from ending it during the test.
        Start(helper, "exec sleep 300", Limits(600000));
        // Pid() is not positive until the process has started, so events are processed until it
        // is.
        while (helper.Pid() <= 0)
            QCoreApplication::processEvents();
        std::printf("%lld\n", helper.Pid());
        // The output is flushed at once because stdout is a pipe here and the parent is blocked in
        // waitForReadyRead.
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    // Without ParentMode this is the usual test run; main is written by hand so the same binary
    // can also serve as the parent.
    TestHelperProcess test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_HelperProcess.moc"
