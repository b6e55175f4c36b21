#include "PasswordVault.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <signal.h>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
// Set in the copy of this test that runs without any session bus.
const char* const kNoBusChild = "ORVANE_VAULT_NO_BUS_CHILD";

bool InNoBusChild()
{
    return qEnvironmentVariableIsSet(kNoBusChild);
}

} // namespace

// The vault against a real gnome-keyring on the private session bus, and against a keyring that is
// missing, silent or locked.
class TestPasswordVault : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void memoryVaultFollowsItsSwitch();
    void withoutSessionBus();
    void roundTrips_data();
    void roundTrips();
    void missingKeyIsAnAnswer();
    void callWaitsWithoutLettingAnythingElseIn();
    void silentKeyringCostsOneTimeout_data();
    void silentKeyringCostsOneTimeout();
    void lockedCollectionIsNotAnAnswer();

private:
    void StartDaemon();
    void PauseDaemon(bool paused);

    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_daemon;
    bool m_paused = false;
};

void TestPasswordVault::initTestCase()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    if (InNoBusChild())
        return;
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus (dbus-run-session)");
    StartDaemon();
}

void TestPasswordVault::StartDaemon()
{
    // Nothing may own the name yet, or the keyring we test would not be ours.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QVERIFY(!bus->isServiceRegistered(kSecrets));

    const QString home = m_home->path();
    QVERIFY(QDir().mkpath(home + QStringLiteral("/data")));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/run")));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    QVERIFY(m_daemon.waitForStarted());
    // --unlock reads the login keyring's password from standard input and creates the keyring with it.
    m_daemon.write("keyring password");
    m_daemon.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(kSecrets), 10000);
    QCOMPARE(qint64(bus->servicePid(kSecrets).value()), m_daemon.processId());
}

void TestPasswordVault::PauseDaemon(bool paused)
{
    QVERIFY(m_daemon.state() == QProcess::Running);
    QCOMPARE(::kill(pid_t(m_daemon.processId()), paused ? SIGSTOP : SIGCONT), 0);
    m_paused = paused;
}

void TestPasswordVault::cleanup()
{
    if (m_paused)
        PauseDaemon(false);
}

void TestPasswordVault::cleanupTestCase()
{
    if (InNoBusChild() || m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QCOMPARE(m_daemon.state(), QProcess::NotRunning);
    QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets), 5000);
}

void TestPasswordVault::memoryVaultFollowsItsSwitch()
{
    TMemoryPasswordVault vault;
    QVERIFY(vault.Write(QStringLiteral("abc"), QStringLiteral("secret")));
    TVaultRead read = vault.Read(QStringLiteral("abc"));
    QVERIFY(read.answered && read.found);
    QCOMPARE(read.password, QStringLiteral("secret"));
    QVERIFY(vault.Remove(QStringLiteral("abc")));
    read = vault.Read(QStringLiteral("abc"));
    QVERIFY(read.answered && !read.found);

    vault.Write(QStringLiteral("kept"), QStringLiteral("x"));
    vault.SetAvailable(false);
    QVERIFY(!vault.Available());
    QVERIFY(!vault.Read(QStringLiteral("kept")).answered);
    QVERIFY(!vault.Write(QStringLiteral("new"), QStringLiteral("y")));
    QVERIFY(!vault.Remove(QStringLiteral("kept")));
    QCOMPARE(vault.Entries(), (QHash<QString, QString>{{QStringLiteral("kept"), QStringLiteral("x")}}));
}

// Without a session bus there is no keyring to reach. The bus of this process cannot be taken away
// again once used, so the checks run in a copy of this test started without one.
void TestPasswordVault::withoutSessionBus()
{
    if (!InNoBusChild()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kNoBusChild), QStringLiteral("1"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + m_home->filePath(QStringLiteral("no-bus")));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutSessionBus")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestPasswordVault::withoutSessionBus()"), output.constData());
        return;
    }

    TPasswordVault vault;
    QElapsedTimer clock;
    clock.start();
    const TVaultRead first = vault.Read(QStringLiteral("abc"));
    QVERIFY(!first.answered);
    QVERIFY(!first.found);
    QVERIFY(clock.elapsed() <= TPasswordVault::kDefaultTimeoutMs + 500);

    clock.restart();
    QVERIFY(!vault.Write(QStringLiteral("abc"), QStringLiteral("secret")));
    QVERIFY(!vault.Read(QStringLiteral("abc")).answered);
    QVERIFY(!vault.Available());
    QVERIFY(clock.elapsed() < 100);
}

void TestPasswordVault::roundTrips_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::newRow("printable") << QStringLiteral("Login\\abc") << QStringLiteral("p@ss w0rd!~");
    QTest::newRow("non-ASCII") << QStringLiteral("Login\\müller") << QStringLiteral("pässwörd €✓ 密码 ☃");
    QTest::newRow("empty") << QStringLiteral("Login\\nobody") << QString();
    QTest::newRow("blanks at the ends") << QStringLiteral("frmMain") << QStringLiteral("  a\\nb\t ");
}

void TestPasswordVault::roundTrips()
{
    QFETCH(QString, key);
    QFETCH(QString, password);

    TPasswordVault writer;
    QVERIFY(writer.Available());
    QVERIFY(writer.Write(key, QStringLiteral("first")));
    QVERIFY(writer.Write(key, password));

    // A second vault proves the password is in the keyring, not in the first one's memory.
    TPasswordVault reader;
    TVaultRead read = reader.Read(key);
    QVERIFY(read.answered);
    QVERIFY(read.found);
    QCOMPARE(read.password, password);

    QVERIFY(reader.Remove(key));
    read = writer.Read(key);
    QVERIFY(read.answered);
    QVERIFY(!read.found);
    QVERIFY(read.password.isEmpty());
    QVERIFY(writer.Remove(key));
}

void TestPasswordVault::missingKeyIsAnAnswer()
{
    TPasswordVault vault;
    QVERIFY(vault.Write(QStringLiteral("abcd"), QStringLiteral("other account")));
    const TVaultRead read = vault.Read(QStringLiteral("abc"));
    QVERIFY(read.answered);
    QVERIFY(!read.found);
    // A miss is no failure of the keyring: the vault keeps using it.
    QVERIFY(vault.Available());
    QCOMPARE(vault.Read(QStringLiteral("abcd")).password, QStringLiteral("other account"));
    QVERIFY(vault.Remove(QStringLiteral("abcd")));
}

// A call waits for the keyring without an event loop: a timer due meanwhile fires only after the
// call, so no other handler can run in between (nor call the vault again).
void TestPasswordVault::callWaitsWithoutLettingAnythingElseIn()
{
    TPasswordVault vault;
    QVERIFY(vault.Write(QStringLiteral("abc"), QStringLiteral("secret")));

    bool timerRan = false;
    QTimer::singleShot(0, this, [&] { timerRan = true; });
    const TVaultRead read = vault.Read(QStringLiteral("abc"));
    QVERIFY(!timerRan);
    QVERIFY(read.answered);
    QCOMPARE(read.password, QStringLiteral("secret"));
    QVERIFY(vault.Write(QStringLiteral("abc"), QStringLiteral("changed")));
    QVERIFY(!timerRan);
    QTRY_VERIFY(timerRan);
    QCOMPARE(vault.Read(QStringLiteral("abc")).password, QStringLiteral("changed"));
    QVERIFY(vault.Remove(QStringLiteral("abc")));
}

void TestPasswordVault::silentKeyringCostsOneTimeout_data()
{
    QTest::addColumn<bool>("usedBefore");
    QTest::newRow("fresh vault") << false;
    QTest::newRow("vault that has answered before") << true;
}

// A keyring that stops answering costs one time-out; after that the vault does not ask it again.
void TestPasswordVault::silentKeyringCostsOneTimeout()
{
    QFETCH(bool, usedBefore);
    const QString key = QStringLiteral("silent");
    auto vault = std::make_unique<TPasswordVault>();
    QVERIFY(vault->Write(key, QStringLiteral("secret")));
    if (!usedBefore)
        vault = std::make_unique<TPasswordVault>();

    PauseDaemon(true);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!vault->Read(key).answered);
    const qint64 firstMs = clock.elapsed();
    QVERIFY2(firstMs >= TPasswordVault::kDefaultTimeoutMs - 100 &&
                 firstMs <= TPasswordVault::kDefaultTimeoutMs + 500,
             qPrintable(QString::number(firstMs)));

    clock.restart();
    QVERIFY(!vault->Read(key).answered);
    QVERIFY(!vault->Write(key, QStringLiteral("other")));
    QVERIFY(!vault->Remove(key));
    QVERIFY(!vault->Available());
    QVERIFY(clock.elapsed() < 100);

    // The abandoned call is answered late; that must neither crash nor block the next vault.
    PauseDaemon(false);
    QTest::qWait(200);
    TPasswordVault next;
    const TVaultRead read = next.Read(key);
    QVERIFY(read.answered);
    QCOMPARE(read.password, QStringLiteral("secret"));
    QVERIFY(!vault->Available());
    QVERIFY(next.Remove(key));
}

// Locking cannot be undone here without a prompt, so this runs last.
void TestPasswordVault::lockedCollectionIsNotAnAnswer()
{
    const QString key = QStringLiteral("locked");
    TPasswordVault before;
    QVERIFY(before.Write(key, QStringLiteral("secret")));

    QDBusMessage readAlias = QDBusMessage::createMethodCall(
        kSecrets, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    const QDBusMessage alias = QDBusConnection::sessionBus().call(readAlias);
    QCOMPARE(alias.type(), QDBusMessage::ReplyMessage);
    const QDBusObjectPath collection = qdbus_cast<QDBusObjectPath>(alias.arguments().value(0));
    QDBusMessage lock = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath>{collection});
    const QDBusMessage locked = QDBusConnection::sessionBus().call(lock);
    QCOMPARE(locked.type(), QDBusMessage::ReplyMessage);

    // A fresh vault sees the lock before asking for any entry; on a desktop, asking would put up an
    // unlock prompt.
    QVERIFY(!TPasswordVault().Available());

    // The stored entry exists, yet neither a fresh vault nor one that worked before may report it
    // as missing.
    TPasswordVault fresh;
    for (TPasswordVault* vault : {&fresh, &before}) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!vault->Read(key).answered);
        QVERIFY(clock.elapsed() <= TPasswordVault::kDefaultTimeoutMs + 500);
        clock.restart();
        QVERIFY(!vault->Read(key).answered);
        QVERIFY(!vault->Write(key, QStringLiteral("other")));
        QVERIFY(!vault->Available());
        QVERIFY(clock.elapsed() < 100);
    }
}

QTEST_GUILESS_MAIN(TestPasswordVault)
#include "tst_PasswordVault.moc"
