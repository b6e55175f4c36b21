/*
 * Checks TSettingsStorage, which keeps settings in an INI file where a backslash path splits at
 * its last backslash into a section and a key, and every read and write goes to the file on disk.
 * init gives each test a fresh temporary folder, and FileBytes and SetFileBytes read or plant the
 * raw file so that layouts are compared byte for byte. The tests cover parsing of hand-written
 * files, escapes, lists, path cleanup, silent failures, file modes, and replacing the file by a
 * new one on change. Two tests run the external saver named by ORVANE_SETTINGS_SAVER, killing it
 * mid-save or running several writers at once.
 */
#include "IniFile.h"
#include "SettingsStorage.h"
#include "ValueForms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

// The settings file: its layout to the byte, reading hand-written files, escapes, lists, paths,
// read-only and missing files, and whole files after a crash in the middle of saving.
class TestSettingsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void layoutOfASequenceOfWrites();
    void readingAHandWrittenFile();
    void escapes_data();
    void escapes();
    void handWrittenEscapes_data();
    void handWrittenEscapes();
    void paths_data();
    void paths();
    void integers_data();
    void integers();
    void shrinkingListDeletesStaleItems();
    void readStringList_data();
    void readStringList();
    void deleteSectionTreeIsPrefixSafe();
    void readOnlyFileIsNeverWritten();
    void missingFolderIsCreatedOnFirstWrite();
    void failedWriteIsSilent();
    void writesReplaceTheFile_data();
    void writesReplaceTheFile();
    void linkedFileStaysALink();
    void anotherWriterIsSeen();
    void garbageAndHugeFiles();
    void killedInTheMiddleOfSaving();
    void writersAtOnceLoseNothing();
    void fileAndFolderAreTheUsersAlone();
    void leftOverTemporaryFilesAreRemoved();
    void byteOrderMarkIsReadPastAndNotWritten();

private:
    // Every test uses this one name in its own folder, so the file starts out absent.
    QString FilePath() const { return m_dir->filePath(QStringLiteral("settings.ini")); }
    QByteArray FileBytes() const;
    void SetFileBytes(const QByteArray& bytes) const;

    // init recreates it before each test; replacing it destroys the previous folder with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The permissions of the file's mode; the "User" ones say what the running user may do, which for
// root is everything.
constexpr int ModeBits = 0x7077;

// A literal's bytes, NULs included.
template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    // N - 1 drops only the literal's final NUL; building from a plain char pointer would stop at
    // the first embedded NUL.
    return QByteArray(text, qsizetype(N - 1));
}

ino_t Inode(const QString& path)
{
    struct stat info
    {};
    // Returns 0 when stat fails, and callers test for that so a missing file cannot pass as
    // unchanged.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

void TestSettingsStorage::init()
{
    // QtTest calls init before every test function.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QByteArray TestSettingsStorage::FileBytes() const
{
    QFile file(FilePath());
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestSettingsStorage::SetFileBytes(const QByteArray& bytes) const
{
    QFile file(FilePath());
    // Truncate drops any longer old content.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestSettingsStorage::layoutOfASequenceOfWrites()
{
    TSettingsStorage storage(FilePath());
    QCOMPARE(storage.FileName(), FilePath());
    // The last part of a path is the key and the rest its section, so Login\abc\URL lands in
    // section Login\abc.
    storage.WriteInteger(QStringLiteral("frmMain\\FormVersion"), 0);
    storage.WriteString(QStringLiteral("frmMain\\Pass"), QString());
    storage.WriteString(QStringLiteral("frmMain\\lblAvg_Caption"), QStringLiteral("1.25 GB"));
    // A colour is stored as one integer with red in the lowest byte: QColor(1, 2, 3) gives 1 +
    // 2*256 + 3*65536 = 197121.
    storage.WriteColor(QStringLiteral("frmMain\\gUsed_ForeColor"), QColor(0, 255, 0));
    storage.WriteBool(QStringLiteral("frmMain\\cbAutoRun_Checked"), true);
    storage.WriteTime(QStringLiteral("frmMain\\dtDisconnect1_Time"), 0.5);
    storage.WriteInteger(QStringLiteral("frmMain\\cmboPlan_ItemIndex"), -1);
    // A list gets its own section named by its whole path, holding Count and Item0, Item1 and so
    // on. Sections follow in the order they were first made, so this one comes after frmMain even
    // though eUserID_Text is written later.
    storage.WriteStringList(QStringLiteral("frmMain\\eUserID_Items"),
                            {QStringLiteral("abc"), QStringLiteral("C:\\new")});
    storage.WriteString(QStringLiteral("frmMain\\eUserID_Text"), QStringLiteral("abc"));
    storage.WriteString(QStringLiteral("Login\\abc\\URL"), QStringLiteral("http://192.0.2.1/"));
    storage.WriteInteger(QStringLiteral("Login\\abc\\Plan"), 7);
    // Rewrites keep their lines and the first spelling of their keys.
    storage.WriteString(QStringLiteral("FRMMAIN\\LBLAVG_CAPTION"), QStringLiteral("2.5 GB"));
    storage.WriteBool(QStringLiteral("frmMain\\cbAutoRun_Checked"), false);
    storage.WriteColor(QStringLiteral("frmMain\\gUsed_ForeColor"), QColor(1, 2, 3));

    // Every line ends in CR LF and each section ends with an empty line; booleans are TRUE or
    // FALSE and a backslash in a value is doubled.
    QCOMPARE(FileBytes(), QByteArray("[frmMain]\r\n"
                                     "FormVersion=0\r\n"
                                     "Pass=\r\n"
                                     "lblAvg_Caption=2.5 GB\r\n"
                                     "gUsed_ForeColor=197121\r\n"
                                     "cbAutoRun_Checked=FALSE\r\n"
                                     "dtDisconnect1_Time=0000000000000080FE3F\r\n"
                                     "cmboPlan_ItemIndex=-1\r\n"
                                     "eUserID_Text=abc\r\n"
                                     "\r\n"
                                     "[frmMain\\eUserID_Items]\r\n"
                                     "Count=2\r\n"
                                     "Item0=abc\r\n"
                                     "Item1=C:\\\\new\r\n"
                                     "\r\n"
                                     "[Login\\abc]\r\n"
                                     "URL=http://192.0.2.1/\r\n"
                                     "Plan=7\r\n"
                                     "\r\n"));

    // An empty value is there, and apart from a missing one.
    QCOMPARE(storage.ReadRaw(QStringLiteral("frmMain\\Pass")), std::optional<QString>(QString()));
    QCOMPARE(storage.ReadRaw(QStringLiteral("frmMain\\Missing")), std::nullopt);
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Missing"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    // Sections and keys match without regard to letter case.
    QCOMPARE(storage.ReadInteger(QStringLiteral("login\\ABC\\plan"), 0), 7);
    QCOMPARE(storage.ReadStringList(QStringLiteral("frmMain\\eUserID_Items")),
             std::optional<QStringList>(QStringList{QStringLiteral("abc"), QStringLiteral("C:\\new")}));
    QVERIFY(storage.ValueExists(QStringLiteral("frmMain\\Pass")));
    QVERIFY(!storage.ValueExists(QStringLiteral("frmMain\\Missing")));
    // A section exists only if it has its own header; Login is merely a prefix of Login\abc.
    QVERIFY(storage.SectionExists(QStringLiteral("LOGIN\\ABC")));
    QVERIFY(!storage.SectionExists(QStringLiteral("Login")));
}

void TestSettingsStorage::readingAHandWrittenFile()
{
    // In order, the planted file holds: a key before any section, a comment, blanks around a
    // header and a pair, a line without '=', a value with '=', and control characters around a key
    // and value ending in a lone CR. Then come raw bytes, UTF-8, a header with control characters,
    // and a second spelling of frmMain with a new key and a repeat.
    SetFileBytes(Bytes("orphan=before any section\r\n"
                       "; comment=not a key\r\n"
                       "\r\n"
                       "   [ frmMain ]   \r\n"
                       "  lblAvg_Caption  =  12 GB  \r\n"
                       "NoEqualsSign\n"
                       "Key=a=b\n"
                       "\t\x01"
                       "cbAutoUpdate_Checked=\tyes\x02\r"
                       ";cbMinimizeToTray_Checked=TRUE\n"
                       "Binary=\xff\xfe\0zz\x80\n"
                       "Utf8=Gr\xc3\xbc\xc3\x9f"
                       "e\n"
                       "[Garbage\0\x01]\n"
                       "[frmmain\\eUserID_Items]\n"
                       "count=1\n"
                       "ITEM0=x\n"
                       "[FRMMAIN]\n"
                       "Later=merged\n"
                       "lblAvg_Caption=a duplicate\n"));
    TSettingsStorage storage(FilePath());
    // Keys before the first header belong to no section and are not read.
    QCOMPARE(storage.ReadRaw(QStringLiteral("orphan")), std::nullopt);
    QCOMPARE(storage.ReadString(QStringLiteral("FRMMAIN\\LBLAVG_CAPTION"), QString()),
             QStringLiteral("12 GB"));
    QCOMPARE(storage.ReadRaw(QStringLiteral("frmMain\\NoEqualsSign")), std::nullopt);
    // Only the first '=' splits key from value.
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Key"), QString()), QStringLiteral("a=b"));
    // Tabs and control characters around the key and value are trimmed like spaces. A lone CR ends
    // the line, which makes the next line a comment.
    QCOMPARE(storage.ReadRaw(QStringLiteral("frmMain\\cbAutoUpdate_Checked")), QStringLiteral("yes"));
    QCOMPARE(storage.ReadRaw(QStringLiteral("frmMain\\cbMinimizeToTray_Checked")), std::nullopt);
    // ReadBytes returns the stored bytes as they are, NUL included. ReadString decodes them as
    // UTF-8 and puts a replacement character where they are not valid.
    QCOMPARE(storage.ReadBytes(QStringLiteral("frmMain\\Binary"), QByteArray()), Bytes("\xff\xfe\0zz\x80"));
    const QString binary = storage.ReadString(QStringLiteral("frmMain\\Binary"), QString());
    QVERIFY(binary.contains(QChar::ReplacementCharacter));
    QVERIFY(binary.contains(QLatin1String("zz")));
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Utf8"), QString()), QString::fromUtf8("Grüße"));
    // Control characters inside the brackets are trimmed off the section name.
    QVERIFY(storage.SectionExists(QStringLiteral("garbage")));
    QCOMPARE(storage.ReadStringList(QStringLiteral("frmMain\\eUserID_Items")),
             std::optional<QStringList>(QStringList{QStringLiteral("x")}));
    // A repeated header adds its keys to the first section of that name; for a repeated key the
    // first value stays, as 12 GB above shows.
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Later"), QString()), QStringLiteral("merged"));

    // The next write leaves the file in its own layout: comments and orphans gone, repeats merged.
    storage.WriteString(QStringLiteral("frmMain\\New"), QStringLiteral("v"));
    QCOMPARE(FileBytes(), Bytes("[frmMain]\r\n"
                                "lblAvg_Caption=12 GB\r\n"
                                "Key=a=b\r\n"
                                "cbAutoUpdate_Checked=yes\r\n"
                                "Binary=\xff\xfe\0zz\x80\r\n"
                                "Utf8=Gr\xc3\xbc\xc3\x9f"
                                "e\r\n"
                                "Later=merged\r\n"
                                "New=v\r\n"
                                "\r\n"
                                "[Garbage]\r\n"
                                "\r\n"
                                "[frmmain\\eUserID_Items]\r\n"
                                "count=1\r\n"
                                "ITEM0=x\r\n"
                                "\r\n"));
}

void TestSettingsStorage::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("readBack");

    // A backslash is stored doubled, and every line break, whether CR LF, LF or CR, is written as
    // \n; reading turns \n back into CR LF.
    QTest::newRow("backslash") << "back\\slash" << QByteArray("back\\\\slash") << "back\\slash";
    QTest::newRow("backslash and n") << "C:\\new" << QByteArray("C:\\\\new") << "C:\\new";
    QTest::newRow("trailing backslash") << "end\\" << QByteArray("end\\\\") << "end\\";
    QTest::newRow("CR LF") << "one\r\ntwo" << QByteArray("one\\ntwo") << "one\r\ntwo";
    QTest::newRow("lone LF") << "one\ntwo" << QByteArray("one\\ntwo") << "one\r\ntwo";
    QTest::newRow("lone CR") << "one\rtwo" << QByteArray("one\\ntwo") << "one\r\ntwo";
    // LF followed by CR is two breaks, since only CR LF is taken as a pair.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QByteArray("a\\n\\nb") << "a\r\n\r\nb";
    // Blanks at the ends are written but trimmed when read, so this value does not survive a round
    // trip.
    QTest::newRow("blanks at the ends are lost") << "  x  " << QByteArray("  x  ") << "x";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße €")
                               << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                             "e \xe2\x82\xac")
                               << QString::fromUtf8("Grüße €");
}

void TestSettingsStorage::escapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);
    TSettingsStorage storage(FilePath());
    storage.WriteString(QStringLiteral("S\\Key"), text);
    QCOMPARE(FileBytes(), "[S]\r\nKey=" + stored + "\r\n\r\n");
    // A second storage reads the result, so the check goes through the file and not through
    // memory.
    QCOMPARE(TSettingsStorage(FilePath()).ReadString(QStringLiteral("S\\Key"), QString()), readBack);
}

void TestSettingsStorage::handWrittenEscapes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");

    QTest::newRow("other escapes stay") << QByteArray("a\\tb") << "a\\tb";
    QTest::newRow("lone backslash at the end") << QByteArray("end\\") << "end\\";
    // Escapes pair up from the left: a doubled backslash before n gives a backslash and a plain n,
    // while a third backslash turns the n into a line break.
    QTest::newRow("escaped backslash before n") << QByteArray("\\\\n") << "\\n";
    QTest::newRow("three backslashes and n") << QByteArray("\\\\\\n") << "\\\r\n";
    QTest::newRow("upper-case N is no line break") << QByteArray("a\\Nb") << "a\\Nb";
}

void TestSettingsStorage::handWrittenEscapes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    SetFileBytes("[S]\r\nKey=" + stored + "\r\n");
    QCOMPARE(TSettingsStorage(FilePath()).ReadString(QStringLiteral("S\\Key"), QString()), text);
}

void TestSettingsStorage::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("normal");

    QTest::newRow("plain") << "frmMain\\Key"
                           << "frmMain\\Key";
    QTest::newRow("leading, doubled and trailing") << "\\\\frmMain\\\\\\Key\\"
                                                   << "frmMain\\Key";
    QTest::newRow("three parts") << "Login\\\\abc\\Pass"
                                 << "Login\\abc\\Pass";
    // A path of only backslashes normalizes to empty and is not written at all: no file appears.
    QTest::newRow("only backslashes") << "\\\\\\"
                                      << "";
}

void TestSettingsStorage::paths()
{
    QFETCH(QString, path);
    QFETCH(QString, normal);
    QCOMPARE(TSettingsStorage::NormalizePath(path), normal);
    TSettingsStorage storage(FilePath());
    storage.WriteString(path, QStringLiteral("v"));
    if (normal.isEmpty()) {
        QVERIFY(!QFile::exists(FilePath()));
        return;
    }
    QCOMPARE(storage.ReadString(normal, QString()), QStringLiteral("v"));
    const qsizetype last = normal.lastIndexOf(u'\\');
    // The expected file splits the normal path at its last backslash into section and key.
    QCOMPARE(FileBytes(), ("[" + normal.left(last) + "]\r\n" + normal.mid(last + 1) + "=v\r\n\r\n").toUtf8());
}

void TestSettingsStorage::integers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << QByteArray("42") << 42;
    QTest::newRow("negative") << QByteArray("-3") << -3;
    // A leading $ marks hexadecimal, so $10 is 16.
    QTest::newRow("hex") << QByteArray("$10") << 16;
    // The default 99 comes back for text that is not wholly a number, for a number beyond the int
    // range such as 99999999999, and for an empty value.
    QTest::newRow("not a number gives the default") << QByteArray("4x") << 99;
    QTest::newRow("out of range gives the default") << QByteArray("99999999999") << 99;
    QTest::newRow("empty gives the default") << QByteArray() << 99;
}

void TestSettingsStorage::integers()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, value);
    SetFileBytes("[S]\r\nKey=" + stored + "\r\n");
    QCOMPARE(TSettingsStorage(FilePath()).ReadInteger(QStringLiteral("S\\Key"), 99), value);
}

void TestSettingsStorage::shrinkingListDeletesStaleItems()
{
    TSettingsStorage storage(FilePath());
    const QString path = QStringLiteral("frmMain\\cmboConnection_Items");
    // The first list has four items; the second write must remove Item2 and Item3 while keeping
    // Other, which shares the section.
    storage.WriteStringList(
        path, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    storage.WriteString(QStringLiteral("frmMain\\cmboConnection_Items\\Other"), QStringLiteral("kept"));
    storage.WriteStringList(path, {QStringLiteral("x"), QStringLiteral("y")});
    QCOMPARE(FileBytes(), QByteArray("[frmMain\\cmboConnection_Items]\r\n"
                                     "Count=2\r\n"
                                     "Item0=x\r\n"
                                     "Item1=y\r\n"
                                     "Other=kept\r\n"
                                     "\r\n"));
    QCOMPARE(storage.ReadStringList(path),
             std::optional<QStringList>(QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    // Item keys beyond the new end go even where the old Count did not know them.
    SetFileBytes("[L]\r\nCount=1\r\nItem0=a\r\nItem5=stale\r\nitem3=stale\r\nItemX=kept\r\n");
    // Item keys from the new Count upward are removed in any letter case, here Item5 and item3
    // though the old Count was 1; ItemX is not numbered and stays.
    storage.WriteStringList(QStringLiteral("L"), {QStringLiteral("n")});
    QCOMPARE(FileBytes(), QByteArray("[L]\r\nCount=1\r\nItem0=n\r\nItemX=kept\r\n\r\n"));

    // An empty list writes Count=0 and reads back as an empty list, not as a missing one.
    storage.WriteStringList(QStringLiteral("L"), {});
    QCOMPARE(FileBytes(), QByteArray("[L]\r\nCount=0\r\nItemX=kept\r\n\r\n"));
    QCOMPARE(storage.ReadStringList(QStringLiteral("L")), std::optional<QStringList>(QStringList()));
}

void TestSettingsStorage::readStringList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("items");

    // A list is missing when its section or Count is absent, when Count is not a number, or when
    // Count is so large it is refused. A negative Count gives an empty list.
    QTest::newRow("no section") << QByteArray("[Other]\r\nCount=1\r\n") << false << QStringList();
    QTest::newRow("no Count") << QByteArray("[L]\r\nItem0=a\r\n") << false << QStringList();
    QTest::newRow("Count not a number")
        << QByteArray("[L]\r\nCount=two\r\nItem0=a\r\n") << false << QStringList();
    QTest::newRow("absurd Count") << QByteArray("[L]\r\nCount=2000000000\r\n") << false << QStringList();
    QTest::newRow("negative Count") << QByteArray("[L]\r\nCount=-1\r\nItem0=a\r\n") << true << QStringList();
    // Count decides the length: items it names but the file lacks read as empty, and items past it
    // are ignored.
    QTest::newRow("missing items read as empty")
        << QByteArray("[L]\r\nCount=3\r\nItem1=b\r\n") << true << QStringList{"", "b", ""};
    QTest::newRow("items beyond Count ignored")
        << QByteArray("[L]\r\nCount=1\r\nItem0=a\r\nItem1=b\r\n") << true << QStringList{"a"};
    QTest::newRow("escaped items") << QByteArray("[L]\r\nCount=1\r\nItem0=a\\nb\\\\c\r\n") << true
                                   << QStringList{"a\r\nb\\c"};
}

void TestSettingsStorage::readStringList()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, found);
    QFETCH(QStringList, items);
    SetFileBytes(file);
    const std::optional<QStringList> list = TSettingsStorage(FilePath()).ReadStringList(QStringLiteral("L"));
    QCOMPARE(list.has_value(), found);
    if (found)
        QCOMPARE(*list, items);
}

void TestSettingsStorage::deleteSectionTreeIsPrefixSafe()
{
    // Login\abcd and Login\ab share leading letters with Login\abc but not a whole path part, so
    // they test that deletion matches complete parts, in any letter case.
    SetFileBytes("[Login\\abc]\r\nPass=1\r\n"
                 "[Login\\abcd]\r\nPass=2\r\n"
                 "[LOGIN\\ABC\\sub]\r\nX=3\r\n"
                 "[Login\\ab]\r\nPass=4\r\n"
                 "[frmMain]\r\nPass=5\r\n");
    TSettingsStorage storage(FilePath());
    // The trailing backslash is normalized away; Login\abc and LOGIN\ABC\sub go, the rest stays.
    storage.DeleteSectionTree(QStringLiteral("Login\\abc\\"));
    QCOMPARE(FileBytes(), QByteArray("[Login\\abcd]\r\nPass=2\r\n\r\n"
                                     "[Login\\ab]\r\nPass=4\r\n\r\n"
                                     "[frmMain]\r\nPass=5\r\n\r\n"));

    // DeleteSection removes one section, matched in any case, and none of its relatives.
    storage.DeleteSection(QStringLiteral("login\\AB"));
    QVERIFY(!storage.SectionExists(QStringLiteral("Login\\ab")));
    QVERIFY(storage.SectionExists(QStringLiteral("Login\\abcd")));

    // A section written again after its deletion is a new one, at the end.
    storage.WriteString(QStringLiteral("Login\\ab\\Pass"), QStringLiteral("6"));
    QCOMPARE(FileBytes(), QByteArray("[Login\\abcd]\r\nPass=2\r\n\r\n"
                                     "[frmMain]\r\nPass=5\r\n\r\n"
                                     "[Login\\ab]\r\nPass=6\r\n\r\n"));
}

void TestSettingsStorage::readOnlyFileIsNeverWritten()
{
    TSettingsStorage storage(FilePath());
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("before"));
    const QByteArray before = FileBytes();
    QFile file(FilePath());
    // The folder stays writable, so only the file's own mode keeps the storage from replacing it.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("after"));
    storage.WriteStringList(QStringLiteral("frmMain\\List"), {QStringLiteral("a")});
    // Writes, list writes and deletes all leave a read-only file's bytes and mode unchanged, and
    // reads still see the old value.
    storage.DeleteSection(QStringLiteral("frmMain"));
    QCOMPARE(FileBytes(), before);
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Key"), QString()), QStringLiteral("before"));
    QCOMPARE(file.permissions() & ModeBits, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    // A writable file keeps its own permissions when it is replaced: it may hold passwords.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("after"));
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Key"), QString()), QStringLiteral("after"));
    QCOMPARE(QFile(FilePath()).permissions() & ModeBits, QFile::ReadOwner | QFile::WriteOwner);
}

void TestSettingsStorage::missingFolderIsCreatedOnFirstWrite()
{
    const QString path = m_dir->filePath(QStringLiteral("config/OTLV/orvane.ini"));
    TSettingsStorage storage(path);
    // With no file and no folder, reads give their defaults and lists and values are absent.
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Key"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    QCOMPARE(storage.ReadInteger(QStringLiteral("frmMain\\FormVersion"), 5), 5);
    QCOMPARE(storage.ReadStringList(QStringLiteral("frmMain\\eUserID_Items")), std::nullopt);
    QVERIFY(!storage.ValueExists(QStringLiteral("frmMain\\Key")));
    // Reading and deleting nothing create nothing.
    storage.DeleteSectionTree(QStringLiteral("Login\\abc"));
    QVERIFY(!QDir(m_dir->filePath(QStringLiteral("config"))).exists());

    // The first write creates the missing folders and the file.
    storage.WriteInteger(QStringLiteral("frmMain\\FormVersion"), 0);
    QCOMPARE(storage.ReadInteger(QStringLiteral("frmMain\\FormVersion"), 5), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[frmMain]\r\nFormVersion=0\r\n\r\n"));
}

void TestSettingsStorage::failedWriteIsSilent()
{
    // The folder cannot be made: a plain file stands where it should be.
    QFile blocker(m_dir->filePath(QStringLiteral("OTLV")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TSettingsStorage storage(m_dir->filePath(QStringLiteral("OTLV/orvane.ini")));
    // The write fails without any error reaching the caller, and the read gives the default.
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("lost"));
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Key"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));

    // A folder under the file's name is no file to read or to replace.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("settings.ini")));
    // A folder at the file's path is neither read as settings nor replaced by a write.
    TSettingsStorage onFolder(FilePath());
    onFolder.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("lost"));
    QCOMPARE(onFolder.ReadRaw(QStringLiteral("frmMain\\Key")), std::nullopt);
    QVERIFY(QFileInfo(FilePath()).isDir());
}

void TestSettingsStorage::writesReplaceTheFile_data()
{
    QTest::addColumn<bool>("flush");
    // Both rows run the same checks, with flushing to disk off and on.
    QTest::newRow("as the program runs") << false;
    QTest::newRow("flushed to disk") << true;
}

void TestSettingsStorage::writesReplaceTheFile()
{
    QFETCH(bool, flush);
    TSettingsStorage storage(FilePath());
    storage.SetFlushToDisk(flush);
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("same"));
    const ino_t first = Inode(FilePath());
    QVERIFY(first != 0);
    // A new file holds passwords: for the user alone, whatever the umask.
    struct stat info
    {};
    QCOMPARE(::stat(QFile::encodeName(FilePath()).constData(), &info), 0);
    // 07777 keeps permission, setuid, setgid and sticky bits, so the check asks for owner read and
    // write and nothing else.
    QCOMPARE(info.st_mode & 07777, mode_t(0600));

    // Writing a value again unchanged leaves the file alone; a change puts a new file in its place.
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("same"));
    // The same inode means the file was not rewritten; a new inode after a change means a new file
    // took the old one's name.
    QCOMPARE(Inode(FilePath()), first);
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("other"));
    QVERIFY(Inode(FilePath()) != first);
    QCOMPARE(FileBytes(), QByteArray("[frmMain]\r\nKey=other\r\n\r\n"));
    // Beside it only the lock that writers share.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"settings.ini", "settings.ini.lock"}));
}

void TestSettingsStorage::linkedFileStaysALink()
{
    const QString real = m_dir->filePath(QStringLiteral("real.ini"));
    // FilePath becomes a symbolic link to real.ini, which does not exist yet.
    QVERIFY(QFile::link(real, FilePath()));
    TSettingsStorage storage(FilePath());
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("1"));
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("2"));
    // The writes go through the link to its target and leave the link itself in place.
    QVERIFY(QFileInfo(FilePath()).isSymLink());
    QFile file(real);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[frmMain]\r\nKey=2\r\n\r\n"));
}

void TestSettingsStorage::anotherWriterIsSeen()
{
    TSettingsStorage first(FilePath());
    TSettingsStorage second(FilePath());
    // Two storages on one file share nothing in memory, so what one writes the other reads from
    // the file.
    first.WriteString(QStringLiteral("frmMain\\A"), QStringLiteral("1"));
    QCOMPARE(second.ReadString(QStringLiteral("frmMain\\A"), QString()), QStringLiteral("1"));
    // Each write starts from the file on disk, so neither program loses the other's values.
    second.WriteString(QStringLiteral("frmMain\\B"), QStringLiteral("2"));
    first.WriteString(QStringLiteral("frmMain\\A"), QStringLiteral("3"));
    QCOMPARE(FileBytes(), QByteArray("[frmMain]\r\nA=3\r\nB=2\r\n\r\n"));

    // A hand edit with LF line ends is seen by the next read.
    SetFileBytes("[frmMain]\nA=edited\n");
    QCOMPARE(first.ReadString(QStringLiteral("frmMain\\A"), QString()), QStringLiteral("edited"));
}

void TestSettingsStorage::garbageAndHugeFiles()
{
    // A fixed seed makes the garbage the same on every run; fillRange writes 65536 32-bit words,
    // exactly the 262144 bytes of the array.
    QRandomGenerator random(7);
    QByteArray garbage(256 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    SetFileBytes(garbage);
    TSettingsStorage storage(FilePath());
    (void)storage.ReadString(QStringLiteral("frmMain\\Key"), QString());
    storage.WriteString(QStringLiteral("frmMain\\Key"), QStringLiteral("v"));
    QCOMPARE(storage.ReadString(QStringLiteral("frmMain\\Key"), QString()), QStringLiteral("v"));
    const QByteArray rewritten = FileBytes();
    // Whatever the garbage held, the file after a write parses and serializes back to the same
    // bytes, so it is in the storage's own layout.
    QCOMPARE(TIniFile::Parse(rewritten).Serialize(), rewritten);

    // Time bounds far above a linear pass and far below a quadratic one.
    QElapsedTimer timer;
    timer.start();
    // 100000 keys in one section and 20000 sections under Login\abc give work that a pass per key
    // or per section would make slow.
    QByteArray many = "[Big]\r\n";
    for (int i = 0; i < 100000; ++i)
        many += "Key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    for (int i = 0; i < 20000; ++i)
        many += "[Login\\abc\\" + QByteArray::number(i) + "]\r\nPass=x\r\n";
    SetFileBytes(many);
    QCOMPARE(storage.ReadString(QStringLiteral("Big\\Key99999"), QString()), QStringLiteral("value 99999"));
    storage.WriteStringList(QStringLiteral("Big"), {QStringLiteral("only")});
    // Every Login\abc\N section goes, while the keys of Big other than the list's own stay.
    storage.DeleteSectionTree(QStringLiteral("Login\\abc"));
    QCOMPARE(storage.ReadStringList(QStringLiteral("Big")),
             std::optional<QStringList>(QStringList{QStringLiteral("only")}));
    QVERIFY(!storage.SectionExists(QStringLiteral("Login\\abc\\19999")));
    QCOMPARE(storage.ReadString(QStringLiteral("Big\\Key5"), QString()), QStringLiteral("value 5"));

    // One value of 8 MiB with no line end after it checks that a long last line is read whole.
    const QByteArray longLine = "[S]\r\nKey=" + QByteArray(8 * 1024 * 1024, 'x');
    SetFileBytes(longLine);
    QCOMPARE(storage.ReadBytes(QStringLiteral("S\\Key"), QByteArray()).size(), 8 * 1024 * 1024);
    // The bound covers all three parts since the timer started.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

void TestSettingsStorage::killedInTheMiddleOfSaving()
{
    // Keys Key00 to Key39 are checked, then Data\Marker, in that order.
    const int dataKeys = 40; // as in the saver
    const auto dataPath = [](int key) {
        return QStringLiteral("Data\\Key%1").arg(key, 2, 10, QLatin1Char('0'));
    };
    QRandomGenerator random(1899);
    int caughtMidCycle = 0;
    for (int kill = 0; kill < 20; ++kill) {
        QProcess saver;
        // The test waits for the saver's ready line, then kills it after a random pause below 30
        // ms, so the kill falls at varying points of its writing.
        saver.start(QStringLiteral(ORVANE_SETTINGS_SAVER), {FilePath()});
        QVERIFY(saver.waitForStarted());
        QVERIFY(saver.waitForReadyRead(10000));
        QCOMPARE(saver.readLine().trimmed(), QByteArray("ready"));
        QThread::usleep(random.bounded(30000));
        saver.kill();
        QVERIFY(saver.waitForFinished());
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        // A whole file in the storage's own layout, with every key and every value whole...
        const QByteArray bytes = FileBytes();
        QCOMPARE(TIniFile::Parse(bytes).Serialize(), bytes);
        TSettingsStorage storage(FilePath());
        QList<int> cycles;
        for (int key = 0; key <= dataKeys; ++key) {
            const QString path = key < dataKeys ? dataPath(key) : QStringLiteral("Data\\Marker");
            const std::optional<QString> value = storage.ReadRaw(path);
            QVERIFY2(value, qPrintable(path));
            // Each data value reads cycle:text, with the text made of 80 copies of the letter 'a'
            // + key % 26, so Key27 holds 80 b; the marker holds only the cycle number.
            const QString text = key < dataKeys ? value->section(u':', 0, 0) : *value;
            if (key < dataKeys)
                QCOMPARE(value->section(u':', 1), QString(80, QChar(u'a' + key % 26)));
            const std::optional<int> cycle = StringToInt(text);
            QVERIFY2(cycle, qPrintable(*value));
            cycles.append(*cycle);
        }
        // ...and in the order of writing, the keys of the cycle under way, then those of the one before.
        for (qsizetype i = 1; i < cycles.size(); ++i) {
            // Cycles 5, 5, 4, 4 pass both checks. 5, 4, 5 fails the first. 5, 4, 3 passes the
            // first but fails the second, since 3 is two below the first key's cycle.
            QVERIFY(cycles[i] == cycles[i - 1] || cycles[i] == cycles[i - 1] - 1);
            QVERIFY(cycles[i] >= cycles.front() - 1);
        }
        // A kill between the first and last key of a cycle shows as different cycles at the ends;
        // these are counted and reported but not required.
        if (cycles.front() != cycles.back())
            ++caughtMidCycle;
    }
    const QStringList leftovers = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    qInfo("kills in the middle of a cycle: %d of 20; files in the folder: %s", caughtMidCycle,
          qPrintable(leftovers.join(QStringLiteral(", "))));
}

void TestSettingsStorage::writersAtOnceLoseNothing()
{
    constexpr int writers = 6;
    constexpr int keys = 30;
    // The file starts with an empty Writers list that every writer must add to.
    SetFileBytes("[Writers]\r\nCount=0\r\n");
    std::vector<std::unique_ptr<QProcess>> running;
    for (int w = 0; w < writers; ++w) {
        running.push_back(std::make_unique<QProcess>());
        // Six saver processes start at once, each given the file, its own name and a key count.
        running.back()->start(QStringLiteral(ORVANE_SETTINGS_SAVER),
                              {FilePath(), QStringLiteral("w%1").arg(w), QString::number(keys)});
    }
    for (const auto& process : running) {
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitCode(), 0);
    }
    TSettingsStorage storage(FilePath());
    // The order of names depends on which writer saved first, so the list is sorted before the
    // comparison.
    QStringList names = storage.ReadStringList(QStringLiteral("Writers")).value_or(QStringList());
    names.sort();
    QStringList expected;
    for (int w = 0; w < writers; ++w) {
        expected.append(QStringLiteral("w%1").arg(w));
        for (int key = 0; key < keys; ++key) {
            const QString path = QStringLiteral("Writer\\w%1\\Key%2").arg(w).arg(key);
            // Every key of every writer must be present, with Writer\wN\KeyK holding K.
            QCOMPARE(storage.ReadInteger(path, -1), key);
        }
    }
    QCOMPARE(names, expected);
}

void TestSettingsStorage::fileAndFolderAreTheUsersAlone()
{
    const QString folder = m_dir->filePath(QStringLiteral("config/OTLV"));
    TSettingsStorage storage(folder + QStringLiteral("/orvane.ini"));
    storage.WriteString(QStringLiteral("frmMain\\Pass"), QStringLiteral("x"));
    const auto mode = [](const QString& path) {
        struct stat info
        {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    // New folders get mode 0700, and the file and its lock get 0600.
    QCOMPARE(mode(folder), mode_t(0700));
    QCOMPARE(mode(m_dir->filePath(QStringLiteral("config"))), mode_t(0700));
    QCOMPARE(mode(storage.FileName()), mode_t(0600));
    QCOMPARE(mode(storage.FileName() + QStringLiteral(".lock")), mode_t(0600));

    // A file an earlier version left open to all is closed at start-up; a read-only one stays so.
    for (const auto& [before, after] :
         {std::pair{0644, 0600}, std::pair{0444, 0400}, std::pair{0600, 0600}}) {
        // TidyAtStart takes away group and other rights and keeps the owner's: 0644 becomes 0600,
        // 0444 becomes 0400 and 0600 stays.
        QCOMPARE(::chmod(QFile::encodeName(storage.FileName()).constData(), mode_t(before)), 0);
        TSettingsStorage(storage.FileName()).TidyAtStart();
        QCOMPARE(mode(storage.FileName()), mode_t(after));
    }
    // Replacing the file keeps its mode.
    QCOMPARE(::chmod(QFile::encodeName(storage.FileName()).constData(), 0640), 0);
    // 0640 is kept across a replacement, so a mode the owner chose is not reset to 0600.
    storage.WriteString(QStringLiteral("frmMain\\Pass"), QStringLiteral("y"));
    QCOMPARE(mode(storage.FileName()), mode_t(0640));
    QCOMPARE(storage.ReadRaw(QStringLiteral("frmMain\\Pass")), std::optional<QString>(QStringLiteral("y")));
}

void TestSettingsStorage::leftOverTemporaryFilesAreRemoved()
{
    TSettingsStorage storage(FilePath());
    storage.WriteString(QStringLiteral("frmMain\\Pass"), QStringLiteral("x"));
    // What a writer killed before its rename leaves, of either kind, and files that are not ours.
    const QStringList leftOvers{"settings.ini.tmp-Ab12Xy", "settings.ini.tmp-1z141z3"};
    // Only names made of the file name, .tmp- and a suffix of letters and digits count as left
    // over. An empty suffix, a suffix with a dot, another file's base name and other endings stay.
    const QStringList others{"settings.ini.bak", "settings.ini.backup", "other.ini.tmp-Ab12Xy",
                             "settings.ini.tmp-", "settings.ini.tmp-a.b"};
    for (const QString& name : leftOvers + others) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[frmMain]\r\nPass=secret\r\n");
    }
    TSettingsStorage(FilePath()).TidyAtStart();
    QStringList expected = others + QStringList{"settings.ini", "settings.ini.lock"};
    expected.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    // The next writes name their temporary files so that a start-up can tell them.
    storage.WriteString(QStringLiteral("frmMain\\Pass"), QStringLiteral("y"));
    // After another write the folder holds the same files, so no temporary file outlives a
    // successful write.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void TestSettingsStorage::byteOrderMarkIsReadPastAndNotWritten()
{
    // The file starts with the UTF-8 byte order mark EF BB BF before the first header. Reading
    // skips it, so the header still names frmMain, and the rewrite leaves it out.
    SetFileBytes("\xEF\xBB\xBF[frmMain]\r\nlblAvg_Caption=1.5 GB\r\n\r\n[Login\\abc]\r\nPlan=2\r\n");
    TSettingsStorage storage(FilePath());
    QCOMPARE(storage.ReadRaw(QStringLiteral("frmMain\\lblAvg_Caption")),
             std::optional<QString>(QStringLiteral("1.5 GB")));
    storage.WriteInteger(QStringLiteral("Login\\abc\\Plan"), 3);
    QCOMPARE(FileBytes(),
             QByteArray("[frmMain]\r\nlblAvg_Caption=1.5 GB\r\n\r\n[Login\\abc]\r\nPlan=3\r\n\r\n"));
}

QTEST_GUILESS_MAIN(TestSettingsStorage)
#include "tst_SettingsStorage.moc"
