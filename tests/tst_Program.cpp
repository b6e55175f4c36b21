// The real executable, started as a user or a script would.
#include "DemoPortal.h"
#include "ProcessProtection.h"
#include "SettingsStorage.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <QRegularExpression>
#include <sys/prctl.h>
#include <vector>

// Registers TDemoFault with the meta-type system, which QTest needs before the enum can be a data
// column and be read back with QFETCH in the old-portal test.
Q_DECLARE_METATYPE(TDemoFault)

namespace {

// Every run gets its own runtime, config and home folders, so it never meets a real instance.
struct TSandbox
{
    // Points every folder the program looks up at one fresh temporary directory, so the runtime
    // lock, settings and history of one test never meet another test's or the user's.
    TSandbox()
    {
        // The runtime directory is narrowed to owner-only access (mode 0700), as the XDG base
        // directory rules require of XDG_RUNTIME_DIR; Qt warns about a runtime directory with
        // wider permissions.
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("HOME", dir.path());
        // The offscreen platform lets the tray program start with no display at all.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Without this variable the child is not handed the session bus address of the shell that
        // runs the tests.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    // QVERIFY inside this helper only returns from Start on failure; the failure is still
    // recorded, but the calling test goes on with a process that never started.
    void Start(QProcess& process, const QStringList& args = {})
    {
        // The environment must be set before start(); a change after the process has begun has no
        // effect on it.
        process.setProcessEnvironment(env);
        process.start(ORVANE_EXECUTABLE, args);
        QVERIFY(process.waitForStarted());
    }

    // Each test declares its sandbox before its QProcess objects, so the processes are destroyed,
    // and QProcess's destructor kills any still running, before this directory and its contents
    // are removed.
    QTemporaryDir dir;
    // A copy of the test's own environment, so PATH and the like carry over; the constructor then
    // overrides only the folder, platform and bus entries.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

} // namespace

// Each slot runs the built program as a separate process in its own sandbox and judges it only by
// its exit code, its two output streams and the files it leaves behind.
class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    // Exit code 2 marks a misuse of the options, exit code 1 a run that was understood but could
    // not deliver, and 0 success.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("version") << QStringList{"--version"} << 0 << ORVANE_VERSION_TEXT << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: orvane-tallivue [options]"
                              << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "frobnicate";
        QTest::newRow("stray argument") << QStringList{"stray"} << 2 << ""
                                        << "stray";
        // The plan index 32 is rejected before any check starts, and the message names the option
        // at fault.
        QTest::newRow("plan out of range") << QStringList{"--check", "--plan", "32"} << 2 << ""
                                           << "--plan";
        // These two rows pair options that exclude each other; the message names the second one.
        QTest::newRow("check now with check") << QStringList{"--check", "--check-now"} << 2 << ""
                                              << "--check-now";
        QTest::newRow("check and summary") << QStringList{"--check", "--summary"} << 2 << ""
                                           << "--summary";
        QTest::newRow("json without check") << QStringList{"--json"} << 2 << ""
                                            << "--json goes with --check, --summary or --history.";
        QTest::newRow("timeout without check") << QStringList{"--timeout", "5"} << 2 << ""
                                               << "--timeout goes with --check.";
        // A missing settings file is not a misuse of the options, so this row expects 1, and the
        // help hint demanded for exit code 2 is not required.
        QTest::newRow("summary without a settings file") << QStringList{"--summary"} << 1 << ""
                                                         << "does not exist";
        // The old-portal demo runs inside the program itself, so this row needs no portal from the
        // test; plan detection finds the 500.00 charge.
        QTest::newRow("demo's old portal")
            << QStringList{"--demo-old-portal", "--check", "--auto-detect-plan"} << 0
            << "Plan Charge : 500.00"
            << "";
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
        // waitForFinished returns false when the ten seconds pass, so a program that hangs fails
        // here instead of blocking the whole run.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        // On failure the message shows the text that was expected, as standard output is read only
        // once and not kept.
        QVERIFY2(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(stdoutHas),
                 qPrintable(stdoutHas));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
        // Every usage error must end with the same short pointer to --help.
        if (exitCode == 2) {
            // One line of what is wrong and where to look, not the whole help.
            QVERIFY2(err.contains("Try 'orvane-tallivue --help' for the options."), qPrintable(err));
            // The test takes --new-portal-root as a sign that the full option list was printed;
            // none of the usage-error messages may name it.
            QVERIFY2(!err.contains("--new-portal-root"), qPrintable(err));
        }
    }

    // A demo check with JSON output first saves its summary into a settings file; later runs of
    // --summary on that file read it back with no check, and refuse with exit code 1 when there is
    // nothing to show.
    void demoCheckPrintsJsonThenSummaryReadsItBack()
    {
        TSandbox sandbox;
        const QString settings = sandbox.dir.path() + "/check.ini";
        // Only the check's own notifications: no usage alerts.
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // All three usage alerts are switched off, so the only notifications left are the two the
        // check always raises.
        file.write("[Alerts]\nThreshold1On=0\nThreshold2On=0\nForecast=0\n");
        file.close();
        QProcess check;
        // With --demo and plan index 1 the report shows the plan "Home 250" and a charge of
        // 250.00, as the comparisons below expect.
        sandbox.Start(check, {"--demo", "--check", "--json", "--settings", settings, "--plan", "1"});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 0);
        QJsonParseError error;
        // Passing a parse error lets the test tell output that is not JSON at all from JSON that
        // lacks a key.
        const QJsonObject report = QJsonDocument::fromJson(check.readAllStandardOutput(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject labels = report["labels"].toObject();
        // The caption keeps its double space; the value only has to end in a byte unit, whatever
        // size the demo reports.
        QCOMPARE(labels["lblRx"].toObject()["caption"].toString(), QString("Download  :"));
        QVERIFY(labels["lblRx"].toObject()["value"].toString().endsWith("B"));
        QCOMPARE(labels["lblPlanChargeVal"].toObject()["value"].toString(), QString("250.00"));
        QCOMPARE(report["plan"].toObject()["name"].toString(), QString("Home 250"));
        QVERIFY(report["hint"].toString().startsWith("Summary for demo as of "));
        const QJsonArray notifications = report["notifications"].toArray();
        QStringList titles;
        for (const QJsonValue& shown : notifications)
            titles << shown.toObject()["title"].toString();
        // The demo's settings are thrown away: no word about where its password is kept.
        QCOMPARE(titles, QStringList({"Retrieving Data", "Usage Summary for demo"}));
        QCOMPARE(notifications[1].toObject()["timeout"].toInt(), 20);
        QCOMPARE(notifications[1].toObject()["icon"].toString(), QString("information"));
        // An empty messages array means no page dialog was met during the demo check.
        QVERIFY(report["messages"].toArray().isEmpty());

        // The last summary comes back from the settings file, without a check.
        QProcess summary;
        // No --demo and no --user here: the summary is read from the file the check above wrote.
        sandbox.Start(summary, {"--summary", "--settings", settings});
        QVERIFY(summary.waitForFinished(30000));
        QCOMPARE(summary.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(summary.readAllStandardOutput());
        QVERIFY2(text.contains("Plan Charge : 250.00"), qPrintable(text));
        QVERIFY2(text.contains("Summary for demo"), qPrintable(text));
        // With the plan line and the tray hint of that summary.
        QVERIFY2(text.contains("Bandwidth Allowed:1024 MB"), qPrintable(text));
        QVERIFY2(text.contains("Summary for demo as of "), qPrintable(text));

        // What the summary cannot show is said, with exit code 1.
        for (const auto& [args, why] :
             {std::pair{QStringList{"--summary", "--settings", settings, "--user", "nobody"},
                        QString("There is no saved account for the user ID \"nobody\"")},
              std::pair{QStringList{"--summary", "--settings", sandbox.dir.path() + "/empty.ini"},
                        QString("does not exist")}}) {
            // The first pair asks for an account the file does not have; the second names
            // empty.ini, which does not exist yet at this point, so both end with exit code 1 and
            // their own reason.
            QProcess refused;
            sandbox.Start(refused, args);
            QVERIFY(refused.waitForFinished(30000));
            QCOMPARE(refused.exitCode(), 1);
            const QString err = QString::fromLocal8Bit(refused.readAllStandardError());
            QVERIFY2(err.contains(why), qPrintable(err));
        }
        // Now empty.ini exists but holds only an unrelated key, so the refusal changes from "does
        // not exist" to "No summary has been saved", still with exit code 1.
        QFile empty(sandbox.dir.path() + "/empty.ini");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.write("[frmMain]\r\ncbAutoUpdate_Checked=FALSE\r\n");
        empty.close();
        QProcess none;
        sandbox.Start(none, {"--summary", "--settings", empty.fileName()});
        QVERIFY(none.waitForFinished(30000));
        QCOMPARE(none.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(none.readAllStandardError()).contains("No summary has been saved"));
    }

    // The month's alerts fire once, whichever run raises them: a second run with the same settings and
    // history raises none. Home 125's quota of 150 MB is far below the demo's pace for a month, so the
    // first run warns at least of the forecast, whatever the day.
    void usageAlertFiresOnceAcrossRuns()
    {
        TSandbox sandbox;
        const QString settings = sandbox.dir.path() + "/alerts.ini";
        // QVERIFY and QCOMPARE end with a bare return, which does not compile in a lambda that
        // returns a list; wrapping each in its own void lambda keeps them usable, and a failure is
        // recorded while run still returns whatever it parsed.
        const auto run = [&] {
            QProcess check;
            // No [Alerts] section is written first, so the run uses the alert settings the program
            // starts with, and plan index 0 is Home 125 with its 150 MB quota.
            sandbox.Start(check, {"--demo", "--check", "--json", "--settings", settings, "--plan", "0"});
            [&] { QVERIFY(check.waitForFinished(60000)); }();
            const QJsonObject report = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
            [&] { QCOMPARE(check.exitCode(), 0); }();
            QList<QJsonObject> shown;
            for (const QJsonValue& value : report["notifications"].toArray())
                shown << value.toObject();
            return shown;
        };
        const QList<QJsonObject> first = run();
        // Three notifications: the "Retrieving Data" notice, the summary, then the alert, which
        // comes last.
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[1]["title"].toString(), QString("Usage Summary for demo"));
        const QJsonObject alert = first[2];
        QCOMPARE(alert["title"].toString(), QString("Usage alert for demo"));
        QCOMPARE(alert["icon"].toString(), QString("warning"));
        const QString text = alert["text"].toString();
        // The percentage and the day count vary with the date, so only their form is fixed;
        // "days?" also accepts "1 day left" on the month's last day, and the second line must
        // begin with the forecast.
        QVERIFY2(QRegularExpression("^\\d+% of the 150 MB quota of Home 125 used, \\d+ days? left\\.\n"
                                    "At this pace: ")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));

        // The same settings file and history file are used again, so the month's alert is already
        // marked and only the notice and the summary remain.
        const QList<QJsonObject> second = run();
        QCOMPARE(second.size(), 2);
        QCOMPARE(second[1]["title"].toString(), QString("Usage Summary for demo"));

        // Without the history's marks the alert comes again, and the text report shows it too.
        QVERIFY(QFile::remove(settings + ".history.sqlite"));
        // The marks are kept in the history file beside the settings, named after it with
        // ".history.sqlite"; without --json the report is plain text, where the alert appears as
        // its own headed block.
        QProcess plain;
        sandbox.Start(plain, {"--demo", "--check", "--settings", settings, "--plan", "0"});
        QVERIFY(plain.waitForFinished(60000));
        const QString printed = QString::fromUtf8(plain.readAllStandardOutput());
        QVERIFY2(printed.contains("\nUsage alert for demo:\n"), qPrintable(printed));
    }

    void checkAgainstARefusedPortFails()
    {
        // Listening on port zero makes the system choose a free port; closing the server again
        // leaves an address on which connections are refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        TSandbox sandbox;
        QProcess check;
        // With --password-stdin the password is read from standard input; the write is followed by
        // closing the channel, so the program sees the end of its input after one line.
        sandbox.Start(check, {"--check", "--user", "someone", "--password-stdin", "--portal",
                              QString("http://127.0.0.1:%1/").arg(port), "--settings",
                              sandbox.dir.path() + "/refused.ini", "--timeout", "30"});
        check.write("secret\n");
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(60000));
        // A refused connection ends with exit code 1; the time-out test below expects 3.
        QCOMPARE(check.exitCode(), 1);
        QVERIFY(
            QString::fromLocal8Bit(check.readAllStandardError()).contains("Could not access orvane site."));
        // The password from standard input was used, never shown.
        QVERIFY(!check.readAllStandardOutput().contains("secret"));
    }

    // Each row sets a fault in the test's own demo portal and states the exit code and the text
    // the old-portal check must then give.
    void oldPortalCheckFromTheCommandLine_data()
    {
        QTest::addColumn<TDemoFault>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("plan detected") << TDemoFault::None << 0 << "Plan Charge : 500.00"
                                       << "";
        QTest::newRow("records page without mainform") << TDemoFault::OldRecordsWithoutMainform << 1 << ""
                                                       << "mainform";
        // The expected text ends with a newline, so the message must end its line right there.
        QTest::newRow("results page of four tables") << TDemoFault::OldResultsFourTables << 1 << ""
                                                     << "An error occured while extracting data.\n";
    }
    void oldPortalCheckFromTheCommandLine()
    {
        QFETCH(TDemoFault, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        // The portal runs in this process, so the wait below keeps serving it.
        TDemoPortal demo;
        QVERIFY(demo.Start());
        // The fault is set before the program starts, so its first request already meets it.
        demo.SetFault(fault);
        TSandbox sandbox;
        QProcess check;
        sandbox.Start(check, {"--check", "--user", TDemoPortal::DemoUser(), "--password-stdin", "--portal",
                              demo.OldPortalAddress(), "--auto-detect-plan", "--settings",
                              sandbox.dir.path() + "/old.ini"});
        check.write(TDemoPortal::DemoPassword().toUtf8() + "\n");
        check.closeWriteChannel();
        // QTRY_COMPARE_WITH_TIMEOUT processes events between its polls, which is what lets the
        // in-process portal answer; a blocking waitForFinished would stall it until the time ran
        // out.
        QTRY_COMPARE_WITH_TIMEOUT(check.state(), QProcess::NotRunning, 60000);
        const QString out = QString::fromLocal8Bit(check.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(check.readAllStandardError());
        // Both streams are read first, so the messages below still have their text when the exit
        // code is wrong.
        QCOMPARE(check.exitCode(), exitCode);
        QVERIFY2(out.contains(stdoutHas), qPrintable(out));
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
        if (exitCode == 0) // nothing but the summary: the engine's start-up remarks stay out
            QVERIFY2(err.isEmpty(), qPrintable(err));
    }

    // A page's own dialog has nobody to show it to: its words go to the report and to standard error,
    // and the check goes on.
    void pageDialogReachesTheReport()
    {
        // A page dialog is raised by the demo's login page when the password is wrong, and "wrong"
        // is what the check is given.
        TDemoPortal demo;
        QVERIFY(demo.Start());
        demo.SetFault(TDemoFault::WrongLoginAlert);
        TSandbox sandbox;
        QProcess check;
        // The same demo root is given as the portal and as the new-portal root, so the check takes
        // the new portal's path.
        sandbox.Start(check, {"--check", "--json", "--user", TDemoPortal::DemoUser(), "--password-stdin",
                              "--portal", demo.NewPortalRoot(), "--new-portal-root", demo.NewPortalRoot(),
                              "--settings", sandbox.dir.path() + "/alert.ini"});
        check.write("wrong\n");
        check.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(check.state(), QProcess::NotRunning, 60000);
        const QString err = QString::fromLocal8Bit(check.readAllStandardError());
        QVERIFY2(err.contains("The page said: Invalid User ID or Password"), qPrintable(err));
        const QJsonObject report = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
        // The report keeps the dialog's bare text; only standard error adds the "The page said:"
        // prefix.
        QVERIFY(report["messages"].toArray().contains(QJsonValue("Invalid User ID or Password")));
        // The walk went on after the dialog, to the end the rejected login leads to.
        QCOMPARE(check.exitCode(), 1);
        // The rejected login still ends in the extraction error, so the dialog did not stop the
        // walk early.
        QVERIFY2(err.contains("An error occured while extracting data."), qPrintable(err));
    }

    // The box about an unreadable file opens in the program's event loop: the session's end still
    // ends the program, and the file is left as it was.
    void unreadableFileBoxLetsTheSessionEnd()
    {
        TSandbox sandbox;
        const QString file = sandbox.dir.path() + "/broken.ini";
        // The test relies on this content making the program open its box about an unreadable
        // file; the line endings and the Items section are kept so the final comparison covers
        // every byte.
        const QByteArray bytes = "[frmMain]\r\nFormVersion=abc\r\neUserID_Text=keep me\r\n\r\n"
                                 "[frmMain\\eUserID_Items]\r\nCount=1\r\nItem0=keep me\r\n\r\n";
        {
            // The scope closes the QFile, so all bytes are on disk before the program opens the
            // file.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QProcess program;
        sandbox.Start(program, {"--settings", file});
        // Still running after two seconds is taken as the box being open.
        QVERIFY(!program.waitForFinished(2000)); // the box is open
        ::kill(program.processId(), SIGTERM);
        // SIGTERM stands for the end of the session; a death by the signal would show as
        // CrashExit, so NormalExit with code 0 shows the program handled it and quit.
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The file must come back byte for byte, carriage returns included: neither the box nor
        // the exit wrote to it.
        QCOMPARE(in.readAll(), bytes);
    }

    void noCoreDumps()
    {
        TSandbox sandbox;
        QProcess program;
        sandbox.Start(program);
        QVERIFY(!program.waitForFinished(1500));
        // The kernel lists each process's resource limits under /proc; "Max core file size" with
        // soft and hard limits both 0 means no core file can be written.
        QFile limits(QString("/proc/%1/limits").arg(program.processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(limits.readAll());
        static const QRegularExpression core("Max core file size\\s+0\\s+0\\s");
        QVERIFY2(core.match(text).hasMatch(), qPrintable(text));
        // terminate() sends SIGTERM, and the wait gives the program time to end before the sandbox
        // goes away.
        program.terminate();
        QVERIFY(program.waitForFinished(10000));

        // The same protection here, where the flag can be read back.
        ProtectProcessMemory();
        // With PR_GET_DUMPABLE the flag is the call's result; 0 means the process is not dumpable.
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }

    // The tray program and checks from the command line, several at once, on one settings file.
    void trayProgramAndChecksShareOneFile()
    {
        // The demo portal lives in this process, so all waits below use the polling QTRY macros
        // that keep it served.
        TDemoPortal demo;
        QVERIFY(demo.Start());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // A closed port again gives an address that refuses connections, used by the three failing
        // checks of each round.
        const QString refused = QString("http://127.0.0.1:%1/").arg(probe.serverPort());
        probe.close();
        TSandbox sandbox;
        const QString settings = sandbox.dir.path() + "/shared.ini";
        QProcess tray;
        sandbox.Start(tray, {"--settings", settings});
        // The lock file beside the settings shows that the tray program has started and taken the
        // file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(settings + ".lock"), 30000);

        QStringList ids;
        // Three rounds of four checks each: the demo account every round plus three new IDs per
        // round, ten distinct IDs in all.
        for (int round = 0; round < 3; ++round) {
            std::vector<std::unique_ptr<QProcess>> checks;
            for (int i = 0; i < 4; ++i) {
                // One check a round logs in and saves a summary; the others fail after saving their
                // account, as a wrong address does.
                const bool real = i == 0;
                const QString id = real ? TDemoPortal::DemoUser() : QString("user%1-%2").arg(round).arg(i);
                // The demo user comes every round but is counted once, so ids ends with ten
                // entries.
                if (!ids.contains(id))
                    ids.append(id);
                // QProcess cannot be copied or moved, so the vector holds owning pointers.
                checks.push_back(std::make_unique<QProcess>());
                // All four of a round are started before any is waited on, so they write the same
                // file at the same time; plans 1 to 4 make every entry differ.
                sandbox.Start(*checks.back(), {"--check", "--user", id, "--password-stdin", "--portal",
                                               real ? demo.NewPortalRoot() : refused, "--new-portal-root",
                                               demo.NewPortalRoot(), "--settings", settings, "--plan",
                                               QString::number(1 + i), "--timeout", "90"});
                checks.back()->write(real ? TDemoPortal::DemoPassword().toUtf8() + "\n" : "pw\n");
                checks.back()->closeWriteChannel();
            }
            for (std::size_t i = 0; i < checks.size(); ++i) {
                QTRY_COMPARE_WITH_TIMEOUT(checks[i]->state(), QProcess::NotRunning, 120000);
                // Only the first check of each round has a reachable portal and ends with 0; the
                // three others end with 1.
                QCOMPARE(checks[i]->exitCode(), i == 0 ? 0 : 1);
            }
        }
        // Twelve checks on its file did not end the tray program.
        QCOMPARE(tray.state(), QProcess::Running);
        ::kill(tray.processId(), SIGTERM);
        QVERIFY(tray.waitForFinished(20000));

        // The file is read only after the tray program has ended.
        TSettingsStorage file(settings);
        for (const QString& id : ids) {
            for (const char* key : {"Pass", "URL", "Plan"})
                QVERIFY2(file.ValueExists("Login\\" + id + "\\" + key), qPrintable(id + " " + key));
        }
        const QStringList listed = file.ReadStringList("frmMain\\eUserID_Items").value_or(QStringList());
        for (const QString& id : ids)
            QVERIFY2(listed.contains(id), qPrintable(listed.join(", ")));
        // Each ID is listed and ids holds no duplicates, so equal sizes mean the list has no extra
        // or repeated entries.
        QCOMPARE(listed.size(), ids.size());
        // The tray program's summary from its start did not go over the checks'.
        QVERIFY(file.ReadRaw("frmMain\\lblUsgSumm_Caption").value_or(QString()).contains("demo"));
    }

    // The time-out bounds the whole check, reading a large settings file included.
    void timeoutBoundsACheckOnALargeFile()
    {
        // A portal that takes the connection and never answers.
        QTcpServer silent;
        // The listening socket completes connections at the system level, but nothing here reads
        // or answers them, so the check can only end by its time-out.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TSandbox sandbox;
        const QString settings = sandbox.dir.path() + "/large.ini";
        {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray chunk;
            for (int i = 0; i < 2000; ++i)
                chunk += "[Login\\user" + QByteArray::number(i) + "]\r\nPass=\r\nURL=http://192.0.2.1/" +
                         QByteArray(40, 'x') + "\r\nPlan=1\r\n\r\n";
            // Each pass renames the sections with its own "u<part>-" prefix, so no section name
            // repeats, and each adds roughly 190 KB, so the file reaches 20 MiB after about a
            // hundred passes.
            for (int part = 0; file.size() < 20 * 1024 * 1024; ++part)
                file.write(QByteArray(chunk).replace("user", "u" + QByteArray::number(part) + "-"));
        }
        // The time-out in seconds also appears in the expected message, "within 5 seconds".
        const int timeout = 5;
        QProcess check;
        sandbox.Start(check, {"--check", "--user", "someone", "--password-stdin", "--portal",
                              QString("http://127.0.0.1:%1/").arg(silent.serverPort()), "--settings",
                              settings, "--timeout", QString::number(timeout)});
        check.write("pw\n");
        check.closeWriteChannel();
        // Well beyond the time-out and the start of the program, well below a run that re-reads the
        // file for every value.
        QVERIFY(check.waitForFinished((timeout + 15) * 1000));
        // Exit code 3 marks a check that ran out of time, apart from 1 for a failed check and 2
        // for misuse.
        QCOMPARE(check.exitCode(), 3);
        QVERIFY(
            QString::fromLocal8Bit(check.readAllStandardError()).contains("did not finish within 5 seconds"));
    }

    // Checks go into the history beside the settings file; the report carries the forecast and the
    // plans; the history comes back as JSON and CSV.
    void checksThenHistory()
    {
        TDemoPortal demo;
        QVERIFY(demo.Start());
        TSandbox sandbox;
        const QString settings = sandbox.dir.path() + "/history-run.ini";
        // The helper waits through the polling QTRY macro, wrapped in a void lambda because the
        // macro returns on failure, and hands back the finished process so its output can still be
        // read.
        const auto run = [&](const QStringList& args, const QByteArray& input = QByteArray()) {
            auto process = std::make_unique<QProcess>();
            sandbox.Start(*process, args);
            process->write(input);
            process->closeWriteChannel();
            [&] { QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 60000); }();
            return process;
        };
        const QStringList check{"--check",
                                "--json",
                                "--user",
                                TDemoPortal::DemoUser(),
                                "--password-stdin",
                                "--portal",
                                demo.NewPortalRoot(),
                                "--new-portal-root",
                                demo.NewPortalRoot(),
                                "--plan",
                                "1",
                                "--settings",
                                settings};
        // These figures and their last-update time are what the first history record is expected
        // to hold below.
        demo.SetFigures({1048576, 524288, 1468006, "2026-12-05 00:10:00"});
        auto first = run(check, "demo\n");
        QCOMPARE(first->exitCode(), 0);
        const QJsonObject report = QJsonDocument::fromJson(first->readAllStandardOutput()).object();
        const QJsonObject forecast = report["forecast"].toObject();
        const QDate today = QDate::currentDate();
        // The forecast scales the month so far to the whole month: on day 10 of a 30-day month 1.5
        // becomes 1.5 × 30 / 10 = 4.5; qFuzzyCompare absorbs rounding.
        QVERIFY(qFuzzyCompare(forecast["total_gb"].toDouble(), 1.5 * today.daysInMonth() / today.day()));
        const QJsonObject plans = report["plans"].toObject();
        QVERIFY(!plans["items"].toArray().isEmpty());
        // The cheapest plan's index must equal the first item's, so the list is expected cheapest
        // first.
        QCOMPARE(plans["cheapest"].toInt(), plans["items"].toArray().first().toObject()["index"].toInt());
        QVERIFY(QFileInfo::exists(settings + ".history.sqlite"));

        demo.SetFigures({2097152, 524288, 2500000, "2026-12-06 00:10:00"});
        QCOMPARE(run(check, "demo\n")->exitCode(), 0);

        // Reading the history needs only the settings file: no portal, user or password.
        auto json = run({"--history", "--json", "--settings", settings});
        QCOMPARE(json->exitCode(), 0);
        const QJsonObject history = QJsonDocument::fromJson(json->readAllStandardOutput()).object();
        QCOMPARE(history["user"].toString(), TDemoPortal::DemoUser());
        const QJsonArray records = history["records"].toArray();
        // Two checks, two records, the oldest first.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].toObject()["total_gb"].toDouble(), 1.5);
        QCOMPARE(records[0].toObject()["last_update"].toString(), QString("2026-12-05 00:10:00"));
        QCOMPARE(records[1].toObject()["total_gb"].toDouble(), 2.5);
        // The month follows the day the check ran, not the portal's last update of December 2026.
        QCOMPARE(records[1].toObject()["month"].toString(), today.toString("yyyy-MM"));
        QCOMPARE(records[1].toObject()["plan"].toInt(), 1);
        QVERIFY(QDateTime::fromString(records[1].toObject()["checked_at"].toString(), Qt::ISODate).isValid());

        auto csv = run({"--history", "--csv", "--settings", settings});
        // Skipping empty parts drops the empty piece after the final newline, leaving the header
        // and the two records.
        const QStringList lines =
            QString::fromUtf8(csv->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(
            lines[0],
            QString("checked_at,month,download_gb,upload_gb,total_gb,charged_gb,free_gb,last_update,plan"));

        // A history that cannot be read says so and fails; the checks themselves never did.
        QFile broken(settings + ".history.sqlite");
        // The file is overwritten with 3000 bytes of plain text, and SQLite's -wal and -shm side
        // files are removed, so nothing is left to recover the database from.
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(QByteArray("not a database ").repeated(200));
        broken.close();
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(settings + ".history.sqlite" + suffix);
        auto failed = run({"--history", "--settings", settings});
        QCOMPARE(failed->exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(failed->readAllStandardError()).contains("usage history"));
        // An unreadable history does not make the check itself fail.
        QCOMPARE(run(check, "demo\n")->exitCode(), 0);
    }

    void secondStartHandsOverAndEnds()
    {
        TSandbox sandbox;
        QProcess first;
        sandbox.Start(first);
        // Still running after 1.5 seconds means the first start became the running instance.
        QVERIFY(!first.waitForFinished(1500)); // the first one keeps running

        QProcess second;
        sandbox.Start(second, {});
        // The second start hands over to the first and ends on its own with 0.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // Also with arguments the program does not know: they go to the running one, which shows.
        QProcess unknown;
        // In commandLine --frobnicate ends with 2, but there no instance was running; here the
        // arguments go to the running one and this start ends with 0.
        sandbox.Start(unknown, {"--frobnicate"});
        QVERIFY(unknown.waitForFinished(10000));
        QCOMPARE(unknown.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // A crash of the first does not block the next start.
        ::kill(first.processId(), SIGKILL);
        // SIGKILL gives the first no chance to clean up, and what it leaves behind must not stop
        // the next start.
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        sandbox.Start(third);
        // Still running after 2.5 seconds means the third start took over as the running instance.
        QVERIFY2(!third.waitForFinished(2500), "a new start after a crash must become the running instance");

        // The end of the session (SIGTERM) lets the program end normally.
        ::kill(third.processId(), SIGTERM);
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.exitCode(), 0);
    }
};

// A GUI-less main runs the tests under a core application, whose event loop is what the QTRY
// macros spin for the in-process demo portal.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_Program.moc"
