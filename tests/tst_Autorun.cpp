/*
 * Tests the autostart entry code against a throwaway config home, which init creates fresh for
 * each test function and cleanup removes. Each test builds the autorun object on that home and
 * enables or disables an executable path. It then reads the autostart folder's files directly
 * through two small read and write helpers. The checks cover entry paths, the quoted Exec value,
 * replacement of moved and legacy entries, and the exact exception text of failed file operations.
 * One case hands the written entry to an external parser script, and the failure cases drop root's
 * permission override through a scoped guard so read-only folders really refuse changes.
 */
#include "Autorun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <memory>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Lets root meet file permissions like any user, for as long as it lives (this thread only).
class TWithoutDacOverride
{
public:
    // A non-root user has no override to drop, so the guard counts as effective at once. For root
    // it reads the current capability sets and clears CAP_DAC_OVERRIDE from the effective set of
    // the first data word. It counts as effective only if capset succeeds; when capget fails, both
    // flags stay false and the calling test skips.
    TWithoutDacOverride()
    {
        if (geteuid() != 0) {
            m_effective = true;
            return;
        }
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // The copy keeps the permitted and inheritable sets as they were, and m_saved stays
        // untouched so the destructor can put the effective bit back.
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
        m_effective = m_dropped;
    }
    // Restores the saved sets only when this guard changed them, so a failed drop leaves the
    // process as it was.
    ~TWithoutDacOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would restore the saved sets a second time when it is destroyed.
    TWithoutDacOverride(const TWithoutDacOverride&) = delete;
    TWithoutDacOverride& operator=(const TWithoutDacOverride&) = delete;

    bool Effective() const { return m_effective; }

private:
    // Version 3 of the interface takes two data words, which is why m_saved has two. Pid 0
    // addresses the calling thread, which is why the effect is limited to it.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
    bool m_effective = false;
};

// Returns an empty array when the path cannot be opened as a file, so a missing entry reads the
// same as an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, QVERIFY and QCOMPARE return only from this helper, but the test is still marked
// failed.
void WriteAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Holds a blank, double quotes and a dollar sign, which the Exec escaping must all handle. Its
// file name gives the default entry name, unlike the renamed copy further down.
const QString kExecutable = QStringLiteral("/opt/Orvane Tallivue/say \"hi\" $HOME/orvane-tallivue");

} // namespace

// The autostart entry in a temporary config home.
class TestAutorun : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void configHome_data();
    void configHome();
    void enableWritesEntry();
    void execValue_data();
    void execValue();
    void execSurvivesDesktopParsing_data();
    void execSurvivesDesktopParsing();
    void enableRewritesMovedExecutable();
    void disableRemovesOnlyOurEntry();
    void disableWithoutEntryDoesNothing();
    void copyUnderAnotherNameHasItsOwnEntry();
    void legacyEntryGoes_data();
    void legacyEntryGoes();
    void failuresGiveTheMessage_data();
    void failuresGiveTheMessage();

private:
    // Valid only between init and cleanup, while m_home exists.
    QString Autostart() const { return m_home->path() + QStringLiteral("/autostart"); }

    // Replaced in init so each test function starts with an empty config home.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestAutorun::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

void TestAutorun::cleanup()
{
    // A test may leave a read-only folder behind; the temporary folder must still go.
    QFile::setPermissions(Autostart(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Deleting the QTemporaryDir removes the folder recursively, with everything the test wrote.
    m_home.reset();
}

void TestAutorun::configHome_data()
{
    // A null QByteArray marks the row that unsets the variable. A relative value must fall back to
    // ~/.config just like an unset one.
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    QTest::newRow("from the environment")
        << QByteArray("/tmp/cfg") << QStringLiteral("/tmp/cfg/autostart/net.orvane.Tallivue.desktop");
    QTest::newRow("unset") << QByteArray()
                           << home + QStringLiteral("/.config/autostart/net.orvane.Tallivue.desktop");
    QTest::newRow("relative is ignored")
        << QByteArray("cfg") << home + QStringLiteral("/.config/autostart/net.orvane.Tallivue.desktop");
}

void TestAutorun::configHome()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QString, expected);
    // Saves both the value and whether it was set, so a variable that was set to an empty value
    // comes back as set rather than removed.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    if (xdgConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    // The default-constructed object gets no home folder, so the path must come from
    // XDG_CONFIG_HOME or from the user's home folder.
    const QString path = TAutorun().EntryPath(QStringLiteral("/usr/bin/orvane-tallivue"));
    // The environment is restored before comparing, because a failing QCOMPARE returns at once and
    // would leave the variable changed for later tests.
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(path, expected);
}

void TestAutorun::enableWritesEntry()
{
    TAutorun autorun(m_home->path());
    // Nothing exists yet, not even the autostart folder, so IsEnabled must cope with a missing
    // folder.
    QVERIFY(!autorun.IsEnabled(kExecutable));
    autorun.Enable(kExecutable);

    const QString entry = Autostart() + QStringLiteral("/net.orvane.Tallivue.desktop");
    QCOMPARE(autorun.EntryPath(kExecutable), entry);
    // Worked example for kExecutable: the path is wrapped in double quotes, and each inner quote
    // and the dollar get a backslash. Then every backslash is doubled for the string value, giving
    // \\" and \\$ in the file. The C++ literal doubles each backslash once more.
    QCOMPARE(ReadAll(entry),
             QByteArray("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Orvane Tallivue\n"
                        "Icon=net.orvane.Tallivue\n"
                        "Exec=\"/opt/Orvane Tallivue/say \\\\\"hi\\\\\" \\\\$HOME/orvane-tallivue\"\n"));
    QVERIFY(autorun.IsEnabled(kExecutable));
    // Hidden files are listed too, so a leftover temporary file from writing would show up here.
    QCOMPARE(QDir(Autostart()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"net.orvane.Tallivue.desktop"});
}

// The exact form of each escape; the parser of the test below would also take a bare backtick or
// dollar.
void TestAutorun::execValue_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("exec");
    QTest::newRow("backtick") << QStringLiteral("/a`b") << QStringLiteral(R"("/a\\`b")");
    QTest::newRow("dollar") << QStringLiteral("/a$b") << QStringLiteral(R"("/a\\$b")");
    // A literal backslash is escaped twice, once for the quoted argument and once for the string
    // value, so one backslash becomes four.
    QTest::newRow("backslash") << QStringLiteral("/a\\b") << QStringLiteral(R"("/a\\\\b")");
    // Doubling keeps a percent sign from being read as a field code.
    QTest::newRow("percent") << QStringLiteral("/a%b") << QStringLiteral(R"("/a%%b")");
    // The raw string holds a backslash followed by n, the key-file escape for a line break, so the
    // Exec line stays one line.
    QTest::newRow("line break") << QStringLiteral("/a\nb") << QStringLiteral(R"("/a\nb")");
}

void TestAutorun::execValue()
{
    QFETCH(QString, executable);
    QFETCH(QString, exec);
    QCOMPARE(TAutorun::ExecValue(executable), exec);
}

void TestAutorun::execSurvivesDesktopParsing_data()
{
    QTest::addColumn<QString>("executable");
    QTest::newRow("blank, quote, dollar") << kExecutable;
    QTest::newRow("backslash and backtick") << QStringLiteral("/opt/a\\b/`id`/orvane-tallivue");
    // %f and %u are field codes a launcher would replace. Escaped, they must come back from the
    // parser literally.
    QTest::newRow("percent, not a field code") << QStringLiteral("/opt/100%f/%u/orvane-tallivue");
    QTest::newRow("line break and tab") << QStringLiteral("/opt/two\nlines\tand tab/orvane-tallivue");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/jürgen/Programme/orvane-tallivue");
}

// What a desktop session would run, as GLib's parsers read the entry, is exactly the executable.
void TestAutorun::execSurvivesDesktopParsing()
{
    QFETCH(QString, executable);
    TAutorun autorun(m_home->path());
    autorun.Enable(executable);

    QProcess parser;
    // The interpreter and the parser script are given by build-time macros. The script gets the
    // entry file and must print exactly the command it would run.
    parser.start(QStringLiteral(ORVANE_SYSTEM_PYTHON),
                 {QStringLiteral(ORVANE_AUTORUN_EXEC_PARSER), autorun.EntryPath(executable)});
    // Thirty seconds bounds a hung interpreter, so the test fails instead of blocking.
    QVERIFY(parser.waitForFinished(30000));
    QVERIFY2(parser.exitCode() == 0, parser.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(parser.readAllStandardOutput()), executable);
}

void TestAutorun::enableRewritesMovedExecutable()
{
    TAutorun autorun(m_home->path());
    const QString moved = QStringLiteral("/srv/new place/orvane-tallivue");
    QVERIFY(QDir().mkpath(Autostart()));
    // The stale entry carries an old Exec, an extra argument and Hidden=true. The expected result
    // below shows Enable replaces the file whole rather than editing its Exec line.
    WriteAll(autorun.EntryPath(moved),
             "[Desktop Entry]\nType=Application\nExec=/old/orvane-tallivue --stale\n"
             "Hidden=true\n");

    // Both paths have the same file name, so they share one entry name. The second Enable
    // overwrites the first, and afterwards only the moved path counts as enabled.
    autorun.Enable(kExecutable);
    autorun.Enable(moved);

    QCOMPARE(ReadAll(autorun.EntryPath(moved)), QByteArray("[Desktop Entry]\n"
                                                           "Type=Application\n"
                                                           "Name=Orvane Tallivue\n"
                                                           "Icon=net.orvane.Tallivue\n"
                                                           "Exec=\"/srv/new place/orvane-tallivue\"\n"));
    QVERIFY(autorun.IsEnabled(moved));
    QVERIFY(!autorun.IsEnabled(kExecutable));
    // Replaced whole, through a temporary file that does not stay behind.
    QCOMPARE(QDir(Autostart()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"net.orvane.Tallivue.desktop"});
}

void TestAutorun::disableRemovesOnlyOurEntry()
{
    TAutorun autorun(m_home->path());
    QVERIFY(QDir().mkpath(Autostart()));
    const QString other = Autostart() + QStringLiteral("/other-tool.desktop");
    // Another program's file in the same folder must come through Disable byte for byte.
    WriteAll(other, "[Desktop Entry]\nType=Application\nExec=other-tool\n");
    autorun.Enable(kExecutable);

    autorun.Disable(kExecutable);
    QVERIFY(!QFileInfo::exists(autorun.EntryPath(kExecutable)));
    QVERIFY(!autorun.IsEnabled(kExecutable));
    QCOMPARE(ReadAll(other), QByteArray("[Desktop Entry]\nType=Application\nExec=other-tool\n"));
}

void TestAutorun::disableWithoutEntryDoesNothing()
{
    TAutorun autorun(m_home->path());
    try {
        // Runs first with no autostart folder at all, then with an empty one. Neither run may
        // throw or create anything.
        autorun.Disable(kExecutable);
        QVERIFY(!QFileInfo::exists(Autostart()));
        QVERIFY(QDir().mkpath(Autostart()));
        autorun.Disable(kExecutable);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QVERIFY(QDir(Autostart()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A copy under another name has settings and a running instance of its own, and so an entry of its own.
void TestAutorun::copyUnderAnotherNameHasItsOwnEntry()
{
    TAutorun autorun(m_home->path());
    const QString copy = QStringLiteral("/home/u/bin/tallivue-work");
    // The copy's file name becomes an extra part of the entry name, so its entry never collides
    // with the default one.
    QCOMPARE(autorun.EntryPath(copy),
             Autostart() + QStringLiteral("/net.orvane.Tallivue.tallivue-work.desktop"));
    autorun.Enable(kExecutable);
    autorun.Enable(copy);
    QVERIFY(autorun.IsEnabled(kExecutable));
    QVERIFY(autorun.IsEnabled(copy));

    autorun.Disable(copy);
    QVERIFY(autorun.IsEnabled(kExecutable));
    QVERIFY(!autorun.IsEnabled(copy));
    QCOMPARE(QDir(Autostart()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"net.orvane.Tallivue.desktop"});
}

// An entry of an earlier version, named after the executable, would start the program a second time
// at login: writing or removing the entry removes it, unless another program wrote it.
void TestAutorun::legacyEntryGoes_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QByteArray>("legacy");
    QTest::addColumn<bool>("legacyStays");
    // The two legacy files differ in both Name and Exec, and only the foreign one must survive.
    const QByteArray ours =
        "[Desktop Entry]\nType=Application\nName=Orvane Tallivue\nExec=/old/orvane-tallivue\n";
    const QByteArray foreign =
        "[Desktop Entry]\nType=Application\nName=Something Else\nExec=/usr/bin/other\n";
    QTest::newRow("ticked box at start") << kExecutable << true << ours << false;
    QTest::newRow("unticked box") << kExecutable << false << ours << false;
    // The copy's legacy path is named after its own file name, so its legacy entry goes as well.
    QTest::newRow("a copy under another name")
        << QStringLiteral("/home/u/bin/tallivue-work") << true << ours << false;
    QTest::newRow("another program's entry") << kExecutable << true << foreign << true;
}

void TestAutorun::legacyEntryGoes()
{
    QFETCH(QString, executable);
    QFETCH(bool, enable);
    QFETCH(QByteArray, legacy);
    QFETCH(bool, legacyStays);
    TAutorun autorun(m_home->path());
    const QString legacyPath = autorun.LegacyEntryPath(executable);
    // Worked example: for kExecutable the legacy path is the autostart folder plus
    // orvane-tallivue.desktop, the executable's file name with .desktop added.
    QCOMPARE(legacyPath, Autostart() + QLatin1Char('/') + QFileInfo(executable).fileName() + ".desktop");
    QVERIFY(QDir().mkpath(Autostart()));
    WriteAll(legacyPath, legacy);

    if (enable)
        autorun.Enable(executable);
    else
        autorun.Disable(executable);
    QCOMPARE(autorun.IsEnabled(executable), enable);
    QCOMPARE(QFileInfo::exists(legacyPath), legacyStays);
    if (legacyStays)
        QCOMPARE(ReadAll(legacyPath), legacy);
}

void TestAutorun::failuresGiveTheMessage_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("suffix");
    // Enable failures end in the write suffix. Disable failures end in the access-value suffix,
    // which names the entry file, so the message shows which step failed.
    const QString forWrite = QStringLiteral(" for write");
    const QString accessValue = QStringLiteral(" and access value \"net.orvane.Tallivue.desktop\"");
    QTest::newRow("enable, read-only folder") << QStringLiteral("read-only folder") << true << forWrite;
    QTest::newRow("enable, folder is a file") << QStringLiteral("folder is a file") << true << forWrite;
    QTest::newRow("disable, read-only folder") << QStringLiteral("read-only folder") << false << accessValue;
    QTest::newRow("disable, entry is a folder")
        << QStringLiteral("entry is a folder") << false << accessValue;
}

void TestAutorun::failuresGiveTheMessage()
{
    QFETCH(QString, setup);
    QFETCH(bool, enable);
    QFETCH(QString, suffix);
    TAutorun autorun(m_home->path());
    const QString entry = autorun.EntryPath(kExecutable);

    // The folder-is-a-file setup makes creating the autostart folder impossible. The
    // entry-is-a-folder setup puts a non-empty directory at the entry path. The read-only setup
    // leaves a real entry inside a folder without write permission.
    if (setup == QLatin1String("folder is a file")) {
        WriteAll(Autostart(), "not a folder");
    } else if (setup == QLatin1String("entry is a folder")) {
        QVERIFY(QDir().mkpath(entry + QStringLiteral("/inside")));
    } else {
        QVERIFY(QDir().mkpath(Autostart()));
        WriteAll(entry, "[Desktop Entry]\nExec=/old/orvane-tallivue\n");
        // Owner write is removed from the folder, so neither a new temporary file nor deleting the
        // entry can succeed there.
        QVERIFY(QFile::setPermissions(Autostart(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther));
    }
    // Empty for the two folder setups, where the entry path cannot be opened as a file.
    const QByteArray before = ReadAll(entry);

    // Created after the setup, so root can still build the scene. It lasts to the end of the
    // function, covering the call under test and the checks.
    TWithoutDacOverride asUser;
    if (!asUser.Effective())
        QSKIP("cannot give up the right to ignore file permissions");
    QString message;
    try {
        if (enable)
            autorun.Enable(kExecutable);
        else
            autorun.Disable(kExecutable);
    } catch (const std::runtime_error& e) {
        message = QString::fromUtf8(e.what());
    }
    // The whole message is compared. If no exception was thrown, the empty message fails this
    // comparison.
    QCOMPARE(message, QStringLiteral("Unable to open key \"%1\"").arg(entry) + suffix);
    // Nothing half-done: an entry that was there is still there, unchanged.
    QCOMPARE(ReadAll(entry), before);
    // Only the folder-is-a-file setup has nothing at the entry path. In the others a file or a
    // folder still sits there.
    QCOMPARE(QFileInfo::exists(entry), setup != QLatin1String("folder is a file"));
}

// Runs without a GUI application, since only files and a child process are involved.
QTEST_GUILESS_MAIN(TestAutorun)
#include "tst_Autorun.moc"
