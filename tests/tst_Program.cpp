// The real executable, started as a user or a script would.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Every run gets its own runtime, config and home folders, so it never meets a real instance.
struct TSandbox
{
    TSandbox()
    {
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("HOME", dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    void Start(QProcess& process, const QStringList& args = {})
    {
        process.setProcessEnvironment(env);
        process.start(ORVANE_EXECUTABLE, args);
        QVERIFY(process.waitForStarted());
    }

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("version") << QStringList{"--version"} << 0 << ORVANE_VERSION_TEXT << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--version"
                              << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "frobnicate";
        QTest::newRow("stray argument") << QStringList{"stray"} << 2 << ""
                                        << "stray";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        TSandbox sandbox;
        QProcess process;
        sandbox.Start(process, args);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(stdoutHas),
                 qPrintable(stdoutHas));
        QVERIFY2(QString::fromLocal8Bit(process.readAllStandardError()).contains(stderrHas),
                 qPrintable(stderrHas));
    }

    void secondStartHandsOverAndEnds()
    {
        TSandbox sandbox;
        QProcess first;
        sandbox.Start(first);
        QVERIFY(!first.waitForFinished(1500)); // the first one keeps running

        QProcess second;
        sandbox.Start(second, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // A crash of the first does not block the next start.
        ::kill(first.processId(), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        sandbox.Start(third);
        QVERIFY2(!third.waitForFinished(2500), "a new start after a crash must become the running instance");

        // The end of the session (SIGTERM) lets the program end normally.
        ::kill(third.processId(), SIGTERM);
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_Program.moc"
