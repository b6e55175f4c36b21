#include "Cipher.h"
#include "SettingsStorage.h"

#include <QTemporaryDir>
#include <QTest>

// Password scrambling and the file form of passwords, alone and through the settings file.
class TestCipher : public QObject
{
    Q_OBJECT

private slots:
    void scramble_data();
    void scramble();
    void printablePasswordsKeepThePlainForm();
    void passwordToFile_data();
    void passwordToFile();
    void passwordsSurviveTheFile_data();
    void passwordsSurviveTheFile();
    void foreignStoredValues_data();
    void foreignStoredValues();
};

namespace {

// A key of 14 printable characters without blanks, as the program's own.
const QByteArray Key = QByteArrayLiteral("k3Y!~q#Zp9@Lx&");

template <std::size_t N> QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

} // namespace

void TestCipher::scramble_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("scrambled");

    QTest::newRow("key cycles") << QByteArray("abcde") << Bytes("\x01\x02") << QByteArray("bddff");
    QTest::newRow("printable") << QByteArray("secret") << QByteArray("AB")
                               << Bytes("\xB4\xA7\xA4\xB4\xA6\xB6");
    QTest::newRow("wraps at 256") << Bytes("\xff\xfe") << Bytes("\x02\x03") << Bytes("\x01\x01");
    QTest::newRow("key longer than text") << QByteArray("a") << QByteArray("!!!!") << QByteArray("\x82");
    QTest::newRow("NUL bytes") << Bytes("\0\0") << QByteArray("AB") << QByteArray("AB");
    QTest::newRow("empty key") << QByteArray("same") << QByteArray() << QByteArray("same");
    QTest::newRow("empty text") << QByteArray() << Key << QByteArray();
}

void TestCipher::scramble()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, scrambled);
    QCOMPARE(Scramble(text, key), scrambled);
    QCOMPARE(Unscramble(scrambled, key), text);
}

void TestCipher::printablePasswordsKeepThePlainForm()
{
    // Every printable character under every printable key character scrambles to a byte from 0x41 to
    // 0xFC, and the file form is the scrambled bytes themselves.
    for (char16_t c = 0x20; c <= 0x7E; ++c) {
        for (char k = 0x21; k <= 0x7E; ++k) {
            const QString password = QString(QChar(c)) + QStringLiteral("x y");
            const QByteArray key = QByteArray(1, k) + "Q";
            const QByteArray scrambled = Scramble(password.toLatin1(), key);
            for (char b : scrambled)
                QVERIFY(static_cast<unsigned char>(b) >= 0x41 && static_cast<unsigned char>(b) <= 0xFC);
            QCOMPARE(PasswordToFile(password, key), scrambled);
            QCOMPARE(PasswordFromFile(scrambled, key), password);
        }
    }
}

void TestCipher::passwordToFile_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("printable is plain") << "secret" << QByteArray("AB") << Bytes("\xB4\xA7\xA4\xB4\xA6\xB6");
    QTest::newRow("empty is empty") << "" << Key << QByteArray();
    // With an empty key the password is its own scrambled form: a blank at the end would be lost.
    QTest::newRow("blank at the end") << "pw " << QByteArray() << QByteArray("$707720");
    QTest::newRow("control character") << "a\tb" << QByteArray() << QByteArray("$610962");
    // DEL is no blank: a blank under the key character "_" scrambles to it and stays plain.
    QTest::newRow("DEL is plain") << " a" << QByteArray("_!") << QByteArray("\x7f\x82");
    // "$" first would read as the hex form.
    QTest::newRow("scrambled starts with $") << "#41" << Bytes("\x01") << QByteArray("$243532");
    QTest::newRow("$ later is plain") << "a$" << QByteArray() << QByteArray("a$");
    QTest::newRow("high bytes are plain") << QString::fromUtf8("é") << QByteArray() << Bytes("\xc3\xa9");
}

void TestCipher::passwordToFile()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, stored);
    QCOMPARE(PasswordToFile(password, key), stored);
    QCOMPARE(PasswordFromFile(stored, key), password);
}

void TestCipher::passwordsSurviveTheFile_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("key");

    QTest::newRow("printable") << "Pa55 w0rd!" << Key;
    QTest::newRow("non-ASCII") << QString::fromUtf8("pässwörd € 密码") << Key;
    QTest::newRow("emoji") << QString::fromUtf8("🔑key") << Key;
    QTest::newRow("control characters") << QStringLiteral("\x01tab\there\r\nnext\x7f") << Key;
    QTest::newRow("blanks at both ends") << "  spaced  " << Key;
    QTest::newRow("blanks under an empty key") << "  spaced  " << QByteArray();
    QTest::newRow("dollar and hex") << "$00FF" << QByteArray();
    QTest::newRow("semicolon first") << ";x" << QByteArray();
    QTest::newRow("equals and brackets") << "[a]=b" << Key;
    // ";M" under "!!" scrambles to a backslash followed by "n", which the file's escaping must keep.
    QTest::newRow("scrambled backslash n") << ";M" << QByteArray("!!");
    QTest::newRow("scrambled backslash at the end") << "a;" << QByteArray("!!");
}

void TestCipher::passwordsSurviveTheFile()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, key);
    if (QTest::currentDataTag() == QByteArrayLiteral("scrambled backslash n"))
        QCOMPARE(Scramble(password.toUtf8(), key), QByteArray("\\n"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    TSettingsStorage(file).WriteBytes(QStringLiteral("frmMain\\Pass"), PasswordToFile(password, key));
    const QByteArray stored = TSettingsStorage(file).ReadBytes(QStringLiteral("frmMain\\Pass"), QByteArray());
    QCOMPARE(PasswordFromFile(stored, key), password);
}

void TestCipher::foreignStoredValues_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("password");

    // Scrambled bytes from another code page: never a crash, the bad bytes as replacement characters.
    QTest::newRow("not UTF-8") << Bytes("caf\xe9") << QStringLiteral("caf\ufffd");
    QTest::newRow("lower-case hex") << QByteArray("$6162") << QStringLiteral("ab");
    QTest::newRow("odd hex digits are plain") << QByteArray("$616") << QStringLiteral("$616");
    QTest::newRow("not hex after $ is plain") << QByteArray("$xy") << QStringLiteral("$xy");
    QTest::newRow("$ alone") << QByteArray("$") << QString();
}

void TestCipher::foreignStoredValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, password);
    QCOMPARE(PasswordFromFile(stored, QByteArray()), password);
}

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_Cipher.moc"
