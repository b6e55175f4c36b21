/*
 * Starts real peer processes against the single-instance guard: a first start of an executable
 * path takes a lock and a socket in the runtime folder and prints READY, a later start hands its
 * arguments over and exits with 0 on success, and the first prints each received command line as a
 * JSON array. init gives each test fresh temporary folders, helpers start peers with
 * XDG_RUNTIME_DIR pointed there and read their output line by line, and cleanup kills what Start
 * made.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Real processes of the helper tst_AppInstances_peer, each run with a private runtime folder so that
// no run ever meets a real instance of the program or another test.
class TestAppInstances : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void handsOverCommandLine_data();
    void handsOverCommandLine();
    void otherPathIsAnotherInstance();
    void pathInOtherLetterCaseIsTheSameInstance();
    void killedFirstInstanceDoesNotBlockNextStart();
    void waitsForFirstInstanceStillStarting();
    void givesUpWhenFirstInstanceNeverListens();
    void dropsMalformedPeers_data();
    void dropsMalformedPeers();
    void dropsPeerOfAnotherUser();
    void runtimeFolderTakenByOthersIsPassedOver();

private:
    QProcessEnvironment Environment() const;
    QProcess* Start(const QString& executable, const QProcessEnvironment& environment);
    QProcess* StartFirst(const QString& executable);
    int RunLater(const QString& executable, const QStringList& args, QByteArray* errors = nullptr);
    QString CopyOfPeer(const QString& relativeFolder);
    QString SocketPath() const;
    static QByteArray ReadLine(QProcess* process, int timeoutMs = 5000);
    static QStringList ReadCmdLine(QProcess* process);

    // Made anew by init for each test function and deleted by cleanup, which removes the lock and
    // socket with them; m_runtime is the runtime folder, m_bin holds copies of the peer.
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_bin;
    QList<QProcess*> m_processes;
};

QProcessEnvironment TestAppInstances::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every process started through here shares this folder, so they find one another's lock and
    // socket there and nothing outside.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    return environment;
}

QProcess* TestAppInstances::Start(const QString& executable, const QProcessEnvironment& environment)
{
    // Parented to the test object and listed for cleanup, so it is killed even when a check fails
    // midway; the start is not waited for.
    auto* process = new QProcess(this);
    m_processes.append(process);
    process->setProcessEnvironment(environment);
    process->start(executable, {});
    return process;
}

QProcess* TestAppInstances::StartFirst(const QString& executable)
{
    QProcess* process = Start(executable, Environment());
    // Only warns, on ReadLine's 5-second timeout or other output, so the test's own checks report
    // the failure with the peer's error output at hand.
    if (ReadLine(process) != "READY")
        qWarning("first instance not ready: %s", process->readAllStandardError().constData());
    return process;
}

int TestAppInstances::RunLater(const QString& executable, const QStringList& args, QByteArray* errors)
{
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(executable, args);
    // -1 stands for a start that did not finish in 10 seconds, which includes one that never
    // started, or one that did not exit normally.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString TestAppInstances::CopyOfPeer(const QString& relativeFolder)
{
    // A copy in another folder has another executable path, which otherPathIsAnotherInstance shows
    // counts as another instance.
    const QString folder = m_bin->filePath(relativeFolder);
    QDir().mkpath(folder);
    const QString copy = folder + QStringLiteral("/tst_AppInstances_peer");
    if (!QFile::copy(QStringLiteral(ORVANE_INSTANCES_PEER), copy))
        qWarning("cannot copy the peer to %s", qPrintable(copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

QString TestAppInstances::SocketPath() const
{
    // QDir::System is what lists sockets; the path is empty unless exactly one socket is there.
    const QStringList sockets = QDir(m_runtime->path()).entryList({QStringLiteral("*.sock")}, QDir::System);
    return sockets.size() == 1 ? m_runtime->filePath(sockets.first()) : QString();
}

QByteArray TestAppInstances::ReadLine(QProcess* process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process->canReadLine()) {
        // Each wait is bounded by what is left of the deadline; a timeout or a finished process
        // gives an empty array.
        if (deadline.hasExpired() || !process->waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return process->readLine().trimmed();
}

QStringList TestAppInstances::ReadCmdLine(QProcess* process)
{
    const QByteArray line = ReadLine(process);
    // Anything but a JSON array becomes a one-item list naming what came, so the QCOMPARE against
    // the expected arguments shows it.
    if (!line.startsWith('['))
        return {QStringLiteral("<no command line: %1>").arg(QString::fromUtf8(line))};
    QStringList args;
    for (const QJsonValue& arg : QJsonDocument::fromJson(line).array())
        args << arg.toString();
    return args;
}

void TestAppInstances::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    m_bin = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    QVERIFY(m_bin->isValid());
    QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestAppInstances::cleanup()
{
    for (QProcess* process : std::as_const(m_processes)) {
        // Killed, not asked to quit: a first instance goes on listening after each hand-over.
        process->kill();
        process->waitForFinished();
        delete process;
    }
    m_processes.clear();
    m_runtime.reset();
    m_bin.reset();
}

void TestAppInstances::handsOverCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("none") << QStringList();
    QTest::newRow("plain") << QStringList{QStringLiteral("--show"), QStringLiteral("x")};
    // Arguments a line-based hand-over has to carry whole: an inner blank, line breaks, an empty
    // string, non-ASCII text including a character beyond the BMP, and a lone space.
    QTest::newRow("blanks, breaks, empty, non-ASCII")
        << QStringList{QStringLiteral("two words"), QStringLiteral("line 1\nline 2\r\n"), QString(),
                       QStringLiteral("100% \u00fc\u20ac\U0001F600"), QStringLiteral(" ")};
}

void TestAppInstances::handsOverCommandLine()
{
    QFETCH(QStringList, args);
    QProcess* first = StartFirst(QStringLiteral(ORVANE_INSTANCES_PEER));
    // Twice: the running instance keeps listening after a hand-over.
    for (int i = 0; i < 2; ++i) {
        QByteArray errors;
        QCOMPARE(RunLater(QStringLiteral(ORVANE_INSTANCES_PEER), args, &errors), 0);
        // A later start has no application object; Qt would complain here if it needed one.
        QCOMPARE(errors, QByteArray());
        // The JSON array from the first instance is compared item by item, so the empty string and
        // the breaks must arrive as they were.
        QCOMPARE(ReadCmdLine(first), args);
    }
}

void TestAppInstances::otherPathIsAnotherInstance()
{
    QProcess* first = StartFirst(CopyOfPeer(QStringLiteral("one")));
    QProcess* other = StartFirst(CopyOfPeer(QStringLiteral("two")));
    QCOMPARE(other->state(), QProcess::Running);
    // StartFirst already took its READY; nothing after it shows the second copy did not hand over
    // to the first but became a first instance itself.
    QCOMPARE(other->readAll(), QByteArray());

    QCOMPARE(RunLater(m_bin->filePath(QStringLiteral("two/tst_AppInstances_peer")), {QStringLiteral("b")}),
             0);
    QCOMPARE(ReadCmdLine(other), QStringList{QStringLiteral("b")});
    // 200 ms of silence from the first shows the hand-over reached only the copy at the matching
    // path.
    QVERIFY(!first->waitForReadyRead(200));
}

void TestAppInstances::pathInOtherLetterCaseIsTheSameInstance()
{
    // Two real files whose paths differ only in letter case.
    QProcess* first = StartFirst(CopyOfPeer(QStringLiteral("Bin")));
    const QString upper = CopyOfPeer(QStringLiteral("BIN"));
    QCOMPARE(RunLater(upper, {QStringLiteral("a")}), 0);
    QCOMPARE(ReadCmdLine(first), QStringList{QStringLiteral("a")});
}

void TestAppInstances::killedFirstInstanceDoesNotBlockNextStart()
{
    QProcess* first = StartFirst(QStringLiteral(ORVANE_INSTANCES_PEER));
    first->kill();
    QVERIFY(first->waitForFinished());
    // What the killed one left behind is what the next start has to get past.
    QCOMPARE(QDir(m_runtime->path()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
    QVERIFY(!SocketPath().isEmpty());

    // Its READY shows it got past the stale lock and socket rather than handing over to a dead
    // instance.
    QProcess* next = StartFirst(QStringLiteral(ORVANE_INSTANCES_PEER));
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(RunLater(QStringLiteral(ORVANE_INSTANCES_PEER), {QStringLiteral("after kill")}), 0);
    QCOMPARE(ReadCmdLine(next), QStringList{QStringLiteral("after kill")});
}

void TestAppInstances::waitsForFirstInstanceStillStarting()
{
    QProcessEnvironment environment = Environment();
    // The peer takes the lock at once but listens only after this delay.
    environment.insert(QStringLiteral("TST_PEER_LISTEN_DELAY_MS"), QStringLiteral("800"));
    QProcess* first = Start(QStringLiteral(ORVANE_INSTANCES_PEER), environment);
    QTRY_COMPARE(QDir(m_runtime->path()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
    QVERIFY(SocketPath().isEmpty());

    // The later start meets a lock with no socket yet and still hands over, so it waits for the
    // socket instead of failing; READY was printed before the arguments, so it is read first.
    QCOMPARE(RunLater(QStringLiteral(ORVANE_INSTANCES_PEER), {QStringLiteral("early")}), 0);
    QCOMPARE(ReadLine(first), QByteArray("READY"));
    QCOMPARE(ReadCmdLine(first), QStringList{QStringLiteral("early")});
}

void TestAppInstances::givesUpWhenFirstInstanceNeverListens()
{
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("TST_PEER_LISTEN_DELAY_MS"), QStringLiteral("60000"));
    Start(QStringLiteral(ORVANE_INSTANCES_PEER), environment);
    QTRY_COMPARE(QDir(m_runtime->path()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(RunLater(QStringLiteral(ORVANE_INSTANCES_PEER), {QStringLiteral("lost")}), 3);
    // The later start keeps trying for at least 1.5 seconds and gives up before 4.
    QVERIFY2(timer.elapsed() >= 1500 && timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
}

void TestAppInstances::dropsMalformedPeers_data()
{
    QTest::addColumn<QByteArray>("message");
    // Going by the rows, a hand-over is a count line followed by that many argument lines; each
    // row breaks that form, floods it with 200000 bytes, or sends nothing.
    QTest::newRow("too many arguments") << QByteArray("100000\n");
    QTest::newRow("count not a number") << QByteArray("abc\n");
    QTest::newRow("more lines than counted") << QByteArray("1\na\nb\n");
    QTest::newRow("no line break, endless") << QByteArray(200000, 'a');
    QTest::newRow("one endless argument") << QByteArray("1\n") + QByteArray(200000, 'a');
    QTest::newRow("says nothing") << QByteArray();
}

void TestAppInstances::dropsMalformedPeers()
{
    QFETCH(QByteArray, message);
    QProcess* first = StartFirst(QStringLiteral(ORVANE_INSTANCES_PEER));

    QLocalSocket peer;
    peer.connectToServer(SocketPath());
    QVERIFY(peer.waitForConnected(2000));
    peer.write(message);
    // The first instance has to close the connection itself within 8 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 8000);
    QVERIFY(!peer.readAll().contains("OK"));

    // Nothing was taken from it, and the next hand-over still works.
    QCOMPARE(RunLater(QStringLiteral(ORVANE_INSTANCES_PEER), {QStringLiteral("good")}), 0);
    QCOMPARE(ReadCmdLine(first), QStringList{QStringLiteral("good")});
}

void TestAppInstances::dropsPeerOfAnotherUser()
{
    // Only root can switch the helper process to another user's ids.
    if (getuid() != 0)
        QSKIP("needs root to run a peer as another user");
    QProcess* first = StartFirst(QStringLiteral(ORVANE_INSTANCES_PEER));
    // Open the way that the private folder closes, to reach the check on the connection itself.
    const QString socketPath = SocketPath();
    QVERIFY(!socketPath.isEmpty());
    QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ExeGroup | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(socketPath, QFile::Permissions(0x7777)));

    QProcess stranger;
    stranger.setChildProcessModifier([] {
        // Supplementary groups and group id go first, while the child still runs as root; after
        // setuid it could no longer change them. _exit(99) keeps a child that failed to switch
        // from running the script.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(99);
    });
    // Prints connected once in, sends a well-formed one-argument message, then prints the reply or
    // the connection error.
    const QString script = QStringLiteral("import socket, sys\n"
                                          "s = socket.socket(socket.AF_UNIX)\n"
                                          "s.connect(sys.argv[1])\n"
                                          "print('connected', flush=True)\n"
                                          "s.sendall(b'1\\nstranger\\n')\n"
                                          "try:\n"
                                          "    print(s.recv(16))\n"
                                          "except OSError as e:\n"
                                          "    print('reset', e)\n");
    stranger.start(QStringLiteral(ORVANE_SYSTEM_PYTHON), {QStringLiteral("-c"), script, socketPath});
    QVERIFY(stranger.waitForFinished(10000));
    const QByteArray output = stranger.readAllStandardOutput();
    // The stranger did get through the folder and socket permissions, so its refusal came from the
    // check on the connection.
    QVERIFY2(output.startsWith("connected\n"), output + stranger.readAllStandardError());
    QVERIFY2(!output.contains("OK"), output.constData());
    // Qt refuses a runtime folder that others may enter, so close it again for the owner's start.
    QVERIFY(QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QCOMPARE(RunLater(QStringLiteral(ORVANE_INSTANCES_PEER), {QStringLiteral("owner")}), 0);
    // The first instance received the owner's argument and nothing from the stranger.
    QCOMPARE(ReadCmdLine(first), QStringList{QStringLiteral("owner")});
}

// Without XDG_RUNTIME_DIR the guard makes a private folder of its own; one that somebody else made
// under the name it would take first is passed over, and the guard still works.
void TestAppInstances::runtimeFolderTakenByOthersIsPassedOver()
{
    QTemporaryDir temp;
    // The folder name the guard would take first under TMPDIR, made beforehand and open to
    // everyone.
    const QString taken = temp.path() + QStringLiteral("/orvane-tallivue-%1").arg(::geteuid());
    QVERIFY(QDir().mkdir(taken));
    QVERIFY(::chmod(QFile::encodeName(taken).constData(), 0777) == 0);
    // As root the folder is also handed to another user; without root it stays ours but open to
    // all.
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(taken).constData(), 65534, 65534) == 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Without XDG_RUNTIME_DIR, the guard builds its folder under this TMPDIR.
    environment.insert(QStringLiteral("TMPDIR"), temp.path());

    QProcess* first = Start(QStringLiteral(ORVANE_INSTANCES_PEER), environment);
    QCOMPARE(ReadLine(first), QByteArray("READY"));
    QVERIFY(QDir(taken).isEmpty()); // nothing of ours in the other user's folder
    QProcess later;
    later.setProcessEnvironment(environment);
    later.start(QStringLiteral(ORVANE_INSTANCES_PEER), {QStringLiteral("hello")});
    QVERIFY(later.waitForFinished(10000));
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(ReadCmdLine(first), QStringList{QStringLiteral("hello")});
    // The next name tried has -1 appended.
    const QString own = taken + QStringLiteral("-1");
    QVERIFY2(QString::fromLocal8Bit(later.readAllStandardError()).contains(own),
             "says where it went instead");
    QCOMPARE(int(QFileInfo(own).permissions() & 0x0077), 0); // nobody else may enter
}

QTEST_GUILESS_MAIN(TestAppInstances)
#include "tst_AppInstances.moc"
