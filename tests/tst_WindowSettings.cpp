// The window with its settings file, accounts, passwords and About links, on real files in a
// temporary folder.
#include "WindowFixture.h"

#include "Accounts.h"
#include "Cipher.h"
#include "MessageBoxes.h"
#include "Notifications.h"
#include "PasswordVault.h"
#include "ShellOpen.h"
#include "uOrvane.h"
#include "ValueForms.h"

#include "Gauge.h"
#include "PortalAddresses.h"
#include "SettingsStorage.h"
#include "Version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Each test builds its own TFixture over its own folder, so no settings file carries over between
// tests. The fixture also records message boxes, notifications and opened targets for the checks.
class TestWindowSettings : public QObject
{
    Q_OBJECT
private slots:
    void freshStartThenCloseWritesTheDesignValues()
    {
        TFixture f;
        // With the keyring off, an empty password must still be saved without any notification, as
        // the last check shows.
        f.vault.SetAvailable(false);
        auto frm = f.Start();
        // Only closing writes the file; a plain start leaves the folder without one.
        QVERIFY(!QFile::exists(f.SettingsFile())); // nothing written by a start
        frm->FormCloseQuery();

        // The four times are encoded the way the window writes them, first as days and then
        // through EncodeExtended80. The expected text therefore does not depend on the design's
        // exact times.
        const QString disconnect1 =
            EncodeExtended80(DateTimeToDays(Find<QDateTimeEdit>(*frm, "dtDisconnect1")->dateTime()));
        const QString disconnect2 =
            EncodeExtended80(DateTimeToDays(Find<QDateTimeEdit>(*frm, "dtDisconnect2")->dateTime()));
        const QString reconnect1 =
            EncodeExtended80(DateTimeToDays(Find<QDateTimeEdit>(*frm, "dtReconnect1")->dateTime()));
        const QString reconnect2 =
            EncodeExtended80(DateTimeToDays(Find<QDateTimeEdit>(*frm, "dtReconnect2")->dateTime()));
        // Keys come in the order the window writes them, and each line ends in CR LF. The address
        // box holds the built-in portal root, and each saved list gets its own section holding
        // Count=0 when empty.
        const QString expected =
            QStringLiteral(
                "[frmMain]\r\n"
                "FormVersion=0\r\n"
                "Pass=\r\n"
                "lblAvg_Caption=0\r\n"
                "lblAvgPerDay_Caption=Average per Day :\r\n"
                "lblBal_Caption=Balance Bandwidth :\r\n"
                "lblBalAvgPerDay_Caption=0\r\n"
                "lblBalBW_Caption=0\r\n"
                "lblDayRem_Caption=Days Remaining:\r\n"
                "lblDaysRem_Caption=0\r\n"
                "lblCharged_Caption=0\r\n"
                // Every write reads the file first, which trims values: the heading's last blank goes.
                "lblUsgSumm_Caption=Usage Summary\r\n"
                "gUsed_ForeColor=clLime\r\n"
                "gUsed_MaxValue=100\r\n"
                "gUsed_Progress=0\r\n"
                "cmboPlan_ItemIndex=-1\r\n"
                "cbAutoDetectPlan_Checked=FALSE\r\n"
                "cbAutoRun_Checked=FALSE\r\n"
                "cbAutoUpdate_Checked=FALSE\r\n"
                "cbMinimizeToTray_Checked=FALSE\r\n"
                "cbEnableConnScheduler_Checked=FALSE\r\n"
                "cbReconnect_Checked=FALSE\r\n"
                "dtDisconnect1_Time=%1\r\n"
                "dtDisconnect2_Time=%2\r\n"
                "dtReconnect1_Time=%3\r\n"
                "dtReconnect2_Time=%4\r\n"
                "cmboConnection_ItemIndex=-1\r\n"
                "cmboConnection_Text=\r\n"
                "gbRasDial_Visible=TRUE\r\n"
                "lblExcessChargeVal_Caption=0\r\n"
                "lblPlanChargeVal_Caption=0\r\n"
                "lblTotalChargeVal_Caption=0\r\n"
                "lblStaxAmt_Caption=0\r\n"
                "lblTotalAmtInclTax_Caption=0\r\n"
                "eUserID_Text=\r\n"
                "cmboAdminURL_Text=%5\r\n"
                "lblRx_Caption=0\r\n"
                "lblTx_Caption=0\r\n"
                "lblTotalUsed_Caption=0\r\n"
                "\r\n"
                "[frmMain\\cmboConnection_Items]\r\n"
                "Count=0\r\n"
                "\r\n"
                "[frmMain\\eUserID_Items]\r\n"
                "Count=0\r\n"
                "\r\n")
                .arg(disconnect1, disconnect2, reconnect1, reconnect2, PortalAddresses::NewPortalRoot);
        // Line by line first, so that a difference names its line.
        QCOMPARE(QString::fromUtf8(f.FileBytes()).split("\r\n"), expected.split("\r\n"));
        QCOMPARE(QString::fromUtf8(f.FileBytes()), expected);
        // The empty password needs no keyring and no word to the user.
        QVERIFY(f.notifications.Notifications().isEmpty());
    }

    void propertiesSurviveARestart()
    {
        TFixture f;
        {
            // The inner block destroys the first window before the second start reads the file
            // back.
            auto frm = f.Start();
            Find<QLabel>(*frm, "lblAvg")->setText("154 MB");
            Find<QLabel>(*frm, "lblBal")->setText("Excess Bandwidth :");
            // The gauge's maximum, progress and colour are saved and must come back equal after
            // the restart.
            Find<TGauge>(*frm, "gUsed")->SetMaxValue(1024);
            Find<TGauge>(*frm, "gUsed")->SetProgress(700);
            Find<TGauge>(*frm, "gUsed")->SetForeColor(QColor(255, 255, 0));
            Find<QComboBox>(*frm, "cmboPlan")->setCurrentIndex(1);
            // On the restored window, the ticked auto-detect box must disable the plan box and the
            // scheduler box must start the scheduler timer, both through their click handlers.
            Find<QCheckBox>(*frm, "cbAutoDetectPlan")->setChecked(true);
            Find<QCheckBox>(*frm, "cbEnableConnScheduler")->setChecked(true);
            auto* picker = Find<QDateTimeEdit>(*frm, "dtDisconnect1");
            picker->setTime(QTime(1, 40, 30));
            Find<QComboBox>(*frm, "cmboConnection")->addItems({"My DSL", "Broad band"});
            Find<QComboBox>(*frm, "cmboConnection")->setEditText("My DSL");
            Find<QComboBox>(*frm, "eUserID")->addItems({"abc123", "other"});
            Find<QComboBox>(*frm, "eUserID")->setEditText("abc123");
            // The password goes to the keyring, so after the restart it is read from there, while
            // the file keeps an empty Pass key.
            Find<QLineEdit>(*frm, "ePassword")->setText("s3cret!");
            Find<QComboBox>(*frm, "cmboAdminURL")->setEditText("http://192.0.2.11/");
            frm->SaveSettings();
        }
        auto frm = f.Start();
        QCOMPARE(Find<QLabel>(*frm, "lblAvg")->text(), QString("154 MB"));
        QCOMPARE(Find<QLabel>(*frm, "lblBal")->text(), QString("Excess Bandwidth :"));
        QCOMPARE(Find<TGauge>(*frm, "gUsed")->MaxValue(), 1024);
        QCOMPARE(Find<TGauge>(*frm, "gUsed")->Progress(), 700);
        QCOMPARE(Find<TGauge>(*frm, "gUsed")->ForeColor(), QColor(255, 255, 0));
        QCOMPARE(Find<QComboBox>(*frm, "cmboPlan")->currentIndex(), 1);
        // Restoring a ticked box runs its click handler.
        QVERIFY(!Find<QComboBox>(*frm, "cmboPlan")->isEnabled());
        QVERIFY(frm->tmrScheduler().isActive());
        QCOMPARE(Find<QDateTimeEdit>(*frm, "dtDisconnect1")->time(), QTime(1, 40, 30));
        QCOMPARE(Find<QComboBox>(*frm, "cmboConnection")->count(), 2);
        QCOMPARE(Find<QComboBox>(*frm, "cmboConnection")->currentText(), QString("My DSL"));
        QCOMPARE(Find<QComboBox>(*frm, "eUserID")->count(), 2);
        QCOMPARE(Find<QComboBox>(*frm, "eUserID")->currentText(), QString("abc123"));
        QCOMPARE(Find<QLineEdit>(*frm, "ePassword")->text(), QString("s3cret!"));
        QCOMPARE(Find<QComboBox>(*frm, "cmboAdminURL")->currentText(), QString("http://192.0.2.11/"));
        // The keyring holds the password; the file's key stays, empty.
        QVERIFY(f.FileBytes().contains("\r\nPass=\r\n"));
        // Nothing in the round trip shows a message box.
        QVERIFY(f.boxes.Entries().isEmpty());
    }

    void handWrittenValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("ticked");
        // "yes", "Y" and "1" tick the box, and "No" leaves it unticked. "maybe" is read as
        // neither, so the box keeps its design value, unticked.
        QTest::newRow("yes") << QByteArray("cbAutoUpdate_Checked=yes") << true;
        QTest::newRow("Y") << QByteArray("cbAutoUpdate_Checked=Y") << true;
        QTest::newRow("1") << QByteArray("cbAutoUpdate_Checked=1") << true;
        QTest::newRow("maybe keeps design") << QByteArray("cbAutoUpdate_Checked=maybe") << false;
        QTest::newRow("no") << QByteArray("cbAutoUpdate_Checked=No") << false;
    }
    void handWrittenValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, ticked);
        TFixture f;
        // The file has a comment line, a section name in capitals, blanks around the tested line
        // and LF line ends, and the tested key is still found. The time is a fraction of a day:
        // 0.0798611111 × 1440 minutes gives 115 minutes, which is 1:55. "lots" is no number, so
        // the gauge keeps its design maximum of 100 and no box is shown.
        f.WriteFile("; written by hand\n[FRMMAIN]\n  " + line +
                    "  \ndtDisconnect2_Time=0.0798611111\ngUsed_MaxValue=lots\n");
        auto frm = f.Start();
        QCOMPARE(Find<QCheckBox>(*frm, "cbAutoUpdate")->isChecked(), ticked);
        QCOMPARE(Find<QDateTimeEdit>(*frm, "dtDisconnect2")->time(), QTime(1, 55));
        QCOMPARE(Find<TGauge>(*frm, "gUsed")->MaxValue(), 100);
        QVERIFY(f.boxes.Entries().isEmpty());
    }

    void formVersion_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("restored");
        // Version 0 restores the file, and -1 skips the restore silently. Text that is no integer
        // also skips it and shows the box quoted here.
        QTest::newRow("zero") << QByteArray("0") << QString() << true;
        QTest::newRow("negative") << QByteArray("-1") << QString() << false;
        QTest::newRow("text") << QByteArray("abc") << QString("'abc' is not a valid integer value") << false;
    }
    void formVersion()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, box);
        QFETCH(bool, restored);
        TFixture f;
        const QByteArray file = "[frmMain]\r\nFormVersion=" + value + "\r\nlblAvg_Caption=9 MB\r\n";
        f.WriteFile(file);
        auto frm = f.Start();
        // When the restore is skipped, the label keeps its design "0".
        QCOMPARE(Find<QLabel>(*frm, "lblAvg")->text(), restored ? QString("9 MB") : QString("0"));
        // The box comes once the program's event loop runs.
        QTest::qWait(20);
        QCOMPARE(f.boxes.Texts(), box.isEmpty() ? QStringList() : QStringList{box});
        if (!box.isEmpty()) {
            // A file that could not be read is never saved over with what the window holds.
            frm->FormCloseQuery();
            frm->FormDestroy();
            // The close and destroy leave the file byte for byte as written, CR LF and all.
            QCOMPARE(f.FileBytes(), file);
        }
    }

    void passwordFallbacks()
    {
        // No "Pass" at all: the first three characters of the user ID, unscrambled.
        TFixture f;
        f.WriteFile("[frmMain]\r\neUserID_Text=abcdef\r\n");
        auto frm = f.Start();
        // The expected password is computed with the same Unscramble and key on the first three
        // characters of the user ID, "abc".
        QCOMPARE(Find<QLineEdit>(*frm, "ePassword")->text(), QString::fromUtf8(Unscramble("abc", Key)));
    }

    void withoutKeyringThePasswordIsScrambledInTheFile()
    {
        TFixture f;
        f.vault.SetAvailable(false);
        {
            auto frm = f.Start();
            Find<QLineEdit>(*frm, "ePassword")->setText("pass word");
            // Two saves with the keyring off, yet the user is told only once.
            frm->SaveSettings();
            frm->SaveSettings();
        }
        // The file holds the password scrambled with the program's key, and a new window
        // unscrambles it back.
        QVERIFY(f.FileBytes().contains("\r\nPass=" + Scramble("pass word", Key) + "\r\n"));
        // Told once, in plain words.
        QCOMPARE(f.notifications.Notifications().size(), 1);
        QVERIFY(f.notifications.Notifications().first().text.contains("scrambled"));
        auto frm = f.Start();
        QCOMPARE(Find<QLineEdit>(*frm, "ePassword")->text(), QString("pass word"));
    }

    void scrambledPasswordBroughtAlongMovesIntoTheKeyring()
    {
        TFixture f;
        // The file holds a scrambled password, while the keyring here is available.
        f.WriteFile("[frmMain]\r\nPass=" + Scramble("old one", Key) + "\r\n");
        auto frm = f.Start();
        QCOMPARE(Find<QLineEdit>(*frm, "ePassword")->text(), QString("old one"));
        // Saving moves the password into the keyring and empties Pass in the file, yet the next
        // start still finds the password.
        frm->SaveSettings();
        QVERIFY(f.FileBytes().contains("\r\nPass=\r\n"));
        auto again = f.Start();
        QCOMPARE(Find<QLineEdit>(*again, "ePassword")->text(), QString("old one"));
    }

    void accounts()
    {
        TFixture f;
        auto frm = f.Start();
        QComboBox* userId = Find<QComboBox>(*frm, "eUserID");
        QLineEdit* password = Find<QLineEdit>(*frm, "ePassword");
        QComboBox* address = Find<QComboBox>(*frm, "cmboAdminURL");
        QComboBox* plan = Find<QComboBox>(*frm, "cmboPlan");
        // Each call fills the four account fields and saves; plan indexes count from 0.
        const auto save = [&](const QString& id, const QString& pw, const QString& url, int planIndex) {
            userId->setEditText(id);
            password->setText(pw);
            address->setEditText(url);
            plan->setCurrentIndex(planIndex);
            frm->SaveAccount();
        };
        save("abc", "pw-abc", "http://192.0.2.11/", 3);
        save("abcd", "pw-abcd", "http://192.0.2.12/", 5);
        // This ID is "abc" in another letter case, so it overwrites that account instead of adding
        // an item. The blank ID after it is stored but not listed, which leaves two items.
        save("ABC", "pw-ABC", "http://192.0.2.11/", 4); // same account, letter case ignored
        save("   ", "blank", "", 0);                    // written, not listed
        QCOMPARE(userId->count(), 2);

        // Typing a new ID letter by letter empties the password and address and selects plan 0.
        TypeUserId(*frm, "zz");
        // Each typed letter runs the change handler. No saved ID matches "zz", so the password and
        // address are cleared and plan 0 is chosen.
        QCOMPARE(password->text(), QString());
        QCOMPARE(address->currentText(), QString());
        QCOMPARE(plan->currentIndex(), 0);

        // Picking a saved ID brings its account back.
        userId->setEditText("abcd");
        // The handler is called directly after setEditText and looks the account up by the box
        // text.
        frm->eUserIDChange();
        QCOMPARE(password->text(), QString("pw-abcd"));
        QCOMPARE(address->currentText(), QString("http://192.0.2.12/"));
        QCOMPARE(plan->currentIndex(), 5);

        // Deleting abc leaves abcd.
        userId->setCurrentIndex(0);
        QCOMPARE(userId->currentText(), QString("abc"));
        // Deleting "abc" clears the box and the password and removes the stored account too.
        // Looking "abc" up afterwards finds no password, while "abcd" keeps its own.
        frm->sbDeleteClick();
        QCOMPARE(userId->count(), 1);
        QCOMPARE(userId->currentText(), QString());
        QCOMPARE(password->text(), QString());
        userId->setEditText("abc");
        frm->eUserIDChange();
        QCOMPARE(password->text(), QString());
        userId->setEditText("abcd");
        frm->eUserIDChange();
        QCOMPARE(password->text(), QString("pw-abcd"));

        // Deleting with an empty box removes no account.
        userId->setEditText(QString());
        // With an empty box, Delete removes nothing: "abcd" still has its password.
        frm->sbDeleteClick();
        userId->setEditText("abcd");
        frm->eUserIDChange();
        QCOMPARE(password->text(), QString("pw-abcd"));
    }

    void userIdsCannotReachOtherSections()
    {
        TFixture f;
        auto frm = f.Start();
        QComboBox* userId = Find<QComboBox>(*frm, "eUserID");
        QLineEdit* password = Find<QLineEdit>(*frm, "ePassword");
        // Each ID after "victim" holds a backslash, "..", or a leading blank, text that could
        // reach into another key or section of the settings file. Each is saved with its own
        // password after "victim".
        for (const QString id : {"victim", "victim\\Pass", "..", "a\\..\\victim", " victim"}) {
            userId->setEditText(id);
            password->setText("pw of " + id);
            frm->SaveAccount();
        }
        userId->setEditText("victim");
        frm->eUserIDChange();
        // "victim" still has its own password, so none of the later saves wrote over it.
        QCOMPARE(password->text(), QString("pw of victim"));
        for (const QString id : {"victim\\Pass", "..", "a\\..\\victim", " victim"}) {
            userId->setEditText(id);
            frm->eUserIDChange();
            QCOMPARE(password->text(), "pw of " + id);
            // Each ID reads back its own password and maps to a section other than victim's.
            QVERIFY2(TAccounts::SectionOf(id) != TAccounts::SectionOf("victim"), qPrintable(id));
        }
        // A plain ID maps to a section under Login that is named after it.
        QCOMPARE(TAccounts::SectionOf("abc123"), QString("Login\\abc123"));
    }

    void portalAddressButtons()
    {
        TFixture f;
        auto frm = f.Start();
        QComboBox* address = Find<QComboBox>(*frm, "cmboAdminURL");
        // The address box starts with seven items, with the built-in portal root first.
        QCOMPARE(address->count(), 7);
        QCOMPARE(address->itemText(0), PortalAddresses::NewPortalRoot);

        address->setEditText("http://example.invalid/");
        // Two clicks with the same text add two items, taking the count from 7 to 9, with the new
        // address last.
        frm->BtnAdminAddClick();
        frm->BtnAdminAddClick();
        QCOMPARE(address->count(), 9);
        QCOMPARE(address->itemText(8), QString("http://example.invalid/"));

        address->setEditText("HTTP://EXAMPLE.INVALID/");
        // Delete matches the text without regard to letter case. It removes one of the two copies
        // and puts the portal root back in the box.
        frm->BtnAdminDelClick();
        QCOMPARE(address->count(), 8);
        QCOMPARE(address->currentText(), PortalAddresses::NewPortalRoot);

        address->setEditText("not in the list");
        // Text that is not listed deletes nothing, and the box still shows the portal root.
        frm->BtnAdminDelClick();
        QCOMPARE(address->count(), 8);
        QCOMPARE(address->currentText(), PortalAddresses::NewPortalRoot);

        // Load Defaults replaces the list with the older portal addresses, followed by the root
        // with its last character, the trailing slash, cut off. It then selects the first older
        // address.
        frm->BtnLoadDefaultsClick();
        QStringList items;
        for (int i = 0; i < address->count(); ++i)
            items << address->itemText(i);
        QString root = PortalAddresses::NewPortalRoot;
        root.chop(1);
        QCOMPARE(items, PortalAddresses::OldPortalAddresses + QStringList{root});
        QCOMPARE(address->currentText(), PortalAddresses::OldPortalAddresses.first());
    }

    // A mirror's root, or the demo's, stands in the list and in Load Defaults for the built-in one.
    void portalAddressesFollowTheNewPortalRootInForce()
    {
        TFixture f;
        const QString mirror = "http://selfcare.localhost:8123/";
        // The root comes from the window's environment, so the first item and the starting text
        // are the mirror's address. Load Defaults then ends the list with that address minus its
        // trailing slash.
        auto frm = f.StartWith([&](TfrmMainEnv& env) { env.newPortalRoot = mirror; });
        QComboBox* address = Find<QComboBox>(*frm, "cmboAdminURL");
        QCOMPARE(address->itemText(0), mirror);
        QCOMPARE(address->currentText(), mirror);
        frm->BtnLoadDefaultsClick();
        QCOMPARE(address->itemText(address->count() - 1), QString("http://selfcare.localhost:8123"));
    }

    void linkThatNothingOpensIsNamedInABox()
    {
        TFixture f;
        // The shell reports that nothing opened the target, so each link must be named in a
        // message box instead.
        f.shell.SetOpens(false);
        auto frm = f.Start();
        frm->acnCheckUpdates()->Execute();
        QCOMPARE(f.boxes.Texts().size(), 1);
        // The box text must show the update link together with its version query.
        QVERIFY2(f.boxes.Texts().first().contains("https://tallivue.orvane.example/?ver="),
                 qPrintable(f.boxes.Texts().first()));
        Find<QPushButton>(*frm, "BtnDonate")->click();
        // Donate adds a second box of its own.
        QCOMPARE(f.boxes.Texts().size(), 2);
    }

    void aboutLinks()
    {
        TFixture f;
        auto frm = f.Start();
        // Seven link indexes, 0 to 6, are clicked. Each records exactly one target, so the update
        // check lands at index 7 and Donate at 8.
        for (int link = 0; link < 7; ++link)
            frm->JvLLAboutLinkClick(link, link == 3 ? "https://doc.qt.io/qt-6/qtwebengine-index.html" : "x");
        frm->acnCheckUpdates()->Execute();
        Find<QPushButton>(*frm, "BtnDonate")->click();
        const QStringList opened = f.shell.Targets();
        QCOMPARE(opened.size(), 9);
        QCOMPARE(opened[0], QString("https://tallivue.orvane.example/"));
        QCOMPARE(opened[1], QString("mailto:tallivue@orvane.example"));
        // Link 3 opens the address passed in, while links 0 and 1 open fixed targets and ignore
        // the "x" given to them. Link 6 records an empty target.
        QCOMPARE(opened[3], QString("https://doc.qt.io/qt-6/qtwebengine-index.html"));
        QCOMPARE(opened[6], QString()); // no such link
        // The update link ends in ORVANE_FILE_VERSION, the version macro the build provides.
        QCOMPARE(opened[7], QString("https://tallivue.orvane.example/?ver=" ORVANE_FILE_VERSION));
        QCOMPARE(opened[8], QString("https://tallivue.orvane.example/donate"));
    }

    void autorunFollowsTheBox()
    {
        TFixture f;
        const QString entry = f.ConfigHome() + "/autostart/net.orvane.Tallivue.desktop";
        {
            auto frm = f.Start();
            // Ticking the box writes the autostart desktop entry at once, before any save.
            Find<QCheckBox>(*frm, "cbAutoRun")->setChecked(true);
            QVERIFY(QFile::exists(entry));
            frm->SaveSettings();
        }
        // The entry is removed by hand; restoring the saved tick must write it again.
        QFile::remove(entry);
        {
            // Restoring the ticked box writes the entry again.
            auto frm = f.Start();
            QVERIFY(QFile::exists(entry));
            // Unticking removes the entry at once.
            Find<QCheckBox>(*frm, "cbAutoRun")->setChecked(false);
            QVERIFY(!QFile::exists(entry));
        }
        QVERIFY(f.boxes.Entries().isEmpty());
    }

    void legacyFileIsCopiedOnce()
    {
        TFixture f;
        // The file is placed beside the binary, and the first start takes its values.
        const QString legacy = f.BinFolder() + "/orvane-tallivue.ini";
        {
            QFile file(legacy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[frmMain]\r\nlblAvg_Caption=from beside\r\n");
        }
        auto frm = f.Start();
        QCOMPARE(Find<QLabel>(*frm, "lblAvg")->text(), QString("from beside"));
        {
            QFile file(legacy);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file beside the binary is changed after the first start. The next start still
            // shows the first value, so the file is not read again.
            file.write("[frmMain]\r\nlblAvg_Caption=changed later\r\n");
        }
        auto again = f.Start();
        QCOMPARE(Find<QLabel>(*again, "lblAvg")->text(), QString("from beside"));
    }

    void exitKeepsChangesMadeAfterTheLastSave()
    {
        TFixture f;
        {
            auto frm = f.Start();
            // FormCloseQuery saves, and the tick after it is a change that the later FormDestroy
            // must still write.
            frm->FormCloseQuery(); // saved
            Find<QCheckBox>(*frm, "cbMinimizeToTray")->setChecked(true);
            frm->FormDestroy(); // Exit
        }
        QVERIFY(f.FileBytes().contains("cbMinimizeToTray_Checked=TRUE"));
        // Nothing changed: the file is not written again.
        const QDateTime written = QFileInfo(f.SettingsFile()).lastModified();
        QTest::qWait(20);
        {
            auto frm = f.Start();
            frm->FormDestroy();
        }
        QCOMPARE(QFileInfo(f.SettingsFile()).lastModified(), written);
    }

    // Checks from the command line write the same file while the window runs: the window's old copy of
    // a value never goes over theirs, its own changes do, and the lists take everyone's entries.
    void anotherProgramsChangesSurviveTheWindowsSaves()
    {
        TFixture f;
        // The file starts with a summary, an unticked autorun box and a list of two IDs, all of
        // which the window loads.
        f.WriteFile("[frmMain]\r\nlblUsgSumm_Caption=old summary\r\ncbAutoRun_Checked=FALSE\r\n"
                    "\r\n[frmMain\\eUserID_Items]\r\nCount=2\r\nItem0=kept\r\nItem1=gone\r\n");
        auto frm = f.Start();
        QComboBox* userId = Find<QComboBox>(*frm, "eUserID");
        QCOMPARE(userId->count(), 2);

        // A second storage writes to the same file while the window is open, as another program
        // would.
        TSettingsStorage other(f.SettingsFile());
        other.WriteString("frmMain\\lblUsgSumm_Caption", "new summary");
        other.WriteString("frmMain\\cbAutoRun_Checked", "FALSE");
        // The other side adds "theirs" to the list on top of changing the summary.
        other.WriteStringList("frmMain\\eUserID_Items", {"kept", "gone", "theirs"});

        // The window's own changes: an account added, one deleted, a box ticked.
        userId->setEditText("mine");
        frm->SaveAccount();
        userId->setCurrentIndex(userId->findText("gone"));
        frm->sbDeleteClick();
        Find<QCheckBox>(*frm, "cbMinimizeToTray")->setChecked(true);
        // On exit, the summary the window never changed stays "new summary", and the tick is
        // written. The list merges both sides: "kept" stays, "gone" is dropped because the window
        // deleted it, and "theirs" and then "mine" are added.
        frm->FormDestroy();

        TSettingsStorage file(f.SettingsFile());
        QCOMPARE(file.ReadRaw("frmMain\\lblUsgSumm_Caption"), std::optional<QString>("new summary"));
        QCOMPARE(file.ReadRaw("frmMain\\cbMinimizeToTray_Checked"), std::optional<QString>("TRUE"));
        QCOMPARE(file.ReadStringList("frmMain\\eUserID_Items"),
                 std::optional<QStringList>({"kept", "theirs", "mine"}));
        // Keys the file did not have are written as before.
        QVERIFY(file.ValueExists("frmMain\\lblAvg_Caption"));

        // A later change of the window's goes over theirs.
        other.WriteString("frmMain\\lblUsgSumm_Caption", "theirs again");
        // Once the window changes the summary itself, its value goes over the other side's later
        // write.
        Find<QLabel>(*frm, "lblUsgSumm")->setText("the window's");
        frm->FormDestroy();
        QCOMPARE(file.ReadRaw("frmMain\\lblUsgSumm_Caption"), std::optional<QString>("the window's"));
    }

    void settingsFolderAndFileAreTheUsersAlone()
    {
        TFixture f;
        f.WriteFile("[frmMain]\r\nPass=\r\n");
        const QString folder = f.ConfigHome() + "/OTLV";
        // A copy of the settings file left under a temporary name must be gone after the start.
        const QString leftOver = f.SettingsFile() + ".tmp-Qx81Za";
        QVERIFY(QFile(f.SettingsFile()).copy(leftOver));
        const QFile::Permissions open =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        // Group and others get read and search rights on the folder and read rights on the file,
        // so the start must be what takes them away.
        QVERIFY(QFile::setPermissions(folder, open | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(f.SettingsFile(), open));
        auto frm = f.Start();
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // After the start, no permission bit for group or others is left on the folder or the
        // file.
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());
        QCOMPARE(QFileInfo(f.SettingsFile()).permissions() & others, QFile::Permissions());
        QVERIFY(!QFileInfo::exists(leftOver));
    }

    // Enter in the boxes does not add what was typed: IDs join the list through SaveAccount, and the
    // portal addresses change only by their buttons.
    void enterAddsNothingToTheLists()
    {
        TFixture f;
        auto frm = f.Start();
        // In both boxes, a word and then a pair of blanks are typed and Return is pressed each
        // time; the item count must not change.
        for (const char* name : {"eUserID", "cmboAdminURL"}) {
            QComboBox* box = Find<QComboBox>(*frm, name);
            const int count = box->count();
            for (const QString typed : {"typed", "  "}) {
                box->lineEdit()->clear();
                QTest::keyClicks(box->lineEdit(), typed);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
                QCOMPARE(box->count(), count);
            }
        }
        // The last text typed in each box is blanks, so the word could reach the saved file only
        // through a list item.
        frm->SaveSettings();
        QVERIFY(!f.FileBytes().contains("typed"));
    }

    void deleteAfterInlineCompletionRemovesTheCompletedId()
    {
        TFixture f;
        auto frm = f.Start();
        QComboBox* userId = Find<QComboBox>(*frm, "eUserID");
        for (const QString id : {"alpha", "beta"}) {
            userId->setEditText(id);
            Find<QLineEdit>(*frm, "ePassword")->setText("pw");
            frm->SaveAccount();
        }
        // Clearing the selection leaves the box empty before the typing starts.
        userId->setCurrentIndex(-1);
        // The drop-down completes only while the user types into it.
        frm->activateWindow();
        userId->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        // With the window active and the box focused, typing "al" completes inline to the full ID
        // "alpha".
        TypeUserId(*frm, "al");
        QCOMPARE(userId->currentText(), QString("alpha")); // completed as typed
        // Delete acts on the completed text, removing "alpha" and keeping "beta".
        frm->sbDeleteClick();
        QCOMPARE(userId->count(), 1);
        QCOMPARE(userId->itemText(0), QString("beta"));
    }
};

QTEST_MAIN(TestWindowSettings)
#include "tst_WindowSettings.moc"
