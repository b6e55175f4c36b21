// The Alerts page in the window: its options in sections of their own, the quota in the tray icon,
// and checks that run by themselves.
#include "WindowFixture.h"

#include "AutoChecks.h"
#include "HistoryStore.h"
#include "QuotaIcon.h"
#include "SettingsStorage.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

namespace {

// The colour of the icon's disc at `degrees` clockwise from the top, half-way out.
QColor ColourAt(const QImage& image, double degrees)
{
    const double r = image.width() / 4.0;
    const double a = degrees * M_PI / 180;
    const QPoint at(int(image.width() / 2.0 + r * std::sin(a)), int(image.height() / 2.0 - r * std::cos(a)));
    return image.pixelColor(at);
}

void SetRecord(TfrmMain& frm, const QString& totalGB)
{
    UtilProcs::TUsage& usage = frm.UsageRecord();
    usage.Download = usage.Total = usage.Charged = totalGB;
    usage.Upload = usage.Free = "0";
    usage.LastUpdate = "2007-03-10 05:00:00";
}

// As the program calls handlers: an error becomes the error box.
void Guarded(TfrmMain& frm, const std::function<void()>& handler)
{
    frm.acnList().RunGuarded(handler);
}

const QColor Lime(0, 255, 0), Yellow(255, 255, 0), Red(255, 0, 0), White(255, 255, 255);

} // namespace

class TestWindowAlerts : public QObject
{
    Q_OBJECT
private slots:
    void quotaIconColours_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("max");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("justBeforeTheTop"); // 355 degrees: filled only when nearly full
        QTest::newRow("nothing used") << 0 << 1024 << White << White;
        QTest::newRow("60 %: lime") << 600 << 1000 << Lime << White;
        QTest::newRow("61 %: yellow") << 610 << 1000 << Yellow << White;
        QTest::newRow("90 %: yellow") << 900 << 1000 << Yellow << White;
        QTest::newRow("91 %: red") << 910 << 1000 << Red << White;
        QTest::newRow("full") << 1024 << 1024 << Red << Red;
    }
    void quotaIconColours()
    {
        QFETCH(int, progress);
        QFETCH(int, max);
        QFETCH(QColor, colour);
        QFETCH(QColor, justBeforeTheTop);
        const QImage image = TQuotaIcon::Draw(progress, max, 64);
        QCOMPARE(ColourAt(image, 10), colour);
        QCOMPARE(ColourAt(image, 355), justBeforeTheTop);
        // Past the share the disc is white: at 60 % the point at 200 degrees is, at 61 % not either.
        QCOMPARE(ColourAt(image, 200), progress * 360 > 200 * max ? colour : White);
    }

    void trayShowsTheQuotaUntilSwitchedOff()
    {
        TFixture f;
        auto frm = f.Start();
        const qint64 programIcon = frm->windowIcon().cacheKey();
        QCOMPARE(frm->TrayIcon1().Icon().cacheKey(), programIcon);

        Find<QComboBox>(*frm, "cmboPlan")->setCurrentIndex(1); // Home 250: 1 GB
        SetRecord(*frm, "0.95");
        frm->ShowSummary(false);
        const QImage drawn = frm->TrayIcon1().Icon().pixmap(64, 64).toImage();
        QCOMPARE(ColourAt(drawn, 10), Red);

        // An unlimited plan has no quota to show.
        Find<QComboBox>(*frm, "cmboPlan")->setCurrentIndex(11);
        frm->ShowSummary(false);
        QCOMPARE(frm->TrayIcon1().Icon().cacheKey(), programIcon);

        Find<QComboBox>(*frm, "cmboPlan")->setCurrentIndex(1);
        frm->ShowSummary(false);
        QVERIFY(frm->TrayIcon1().Icon().cacheKey() != programIcon);
        Find<QCheckBox>(*frm, "cbQuotaIcon")->setChecked(false);
        QCOMPARE(frm->TrayIcon1().Icon().cacheKey(), programIcon);
        frm->ShowSummary(false);
        QCOMPARE(frm->TrayIcon1().Icon().cacheKey(), programIcon);
    }

    // The options go into sections after the window's, one change at a time, and come back.
    void optionsLiveInSectionsOfTheirOwn()
    {
        TFixture f;
        {
            auto frm = f.Start();
            frm->SaveSettings();
            const QByteArray before = f.FileBytes();
            Find<QSpinBox>(*frm, "seAlert1")->setValue(75);
            Find<QCheckBox>(*frm, "cbAutoCheck")->setChecked(true);
            Find<QSpinBox>(*frm, "seCheckHours")->setValue(3);
            const QByteArray after = f.FileBytes();
            QVERIFY2(after.startsWith(before), after.constData());
            QCOMPARE(after.mid(before.size()),
                     QByteArray(
                         "[Alerts]\r\nThreshold1=75\r\n\r\n[Checks]\r\nAutomatic=1\r\nEveryHours=3\r\n\r\n"));
        }
        // Another program switched the forecast warning off meanwhile: this one's change of another
        // option leaves it off.
        auto frm = f.Start();
        QCOMPARE(Find<QSpinBox>(*frm, "seAlert1")->value(), 75);
        QVERIFY(Find<QCheckBox>(*frm, "cbAutoCheck")->isChecked());
        QCOMPARE(Find<QSpinBox>(*frm, "seCheckHours")->value(), 3);
        QVERIFY(Find<QCheckBox>(*frm, "cbAlertForecast")->isChecked());
        {
            TSettingsStorage other(f.SettingsFile());
            other.WriteInteger("Alerts\\Forecast", 0);
        }
        Find<QCheckBox>(*frm, "cbAlert2")->setChecked(false);
        TSettingsStorage file(f.SettingsFile());
        QCOMPARE(file.ReadInteger("Alerts\\Forecast", 1), 0);
        QCOMPARE(file.ReadInteger("Alerts\\Threshold2On", 1), 0);
    }

    // A second start with --check-now runs Update in the running program, hidden as it is; any other
    // hand-over shows the window.
    void checkNowFromASecondStart()
    {
        TFixture f;
        auto frm = f.StartWith([](TfrmMainEnv& env) {
            env.createBrowser = [](QObject*, QString* error) -> IBrowser* {
                *error = "not in this test";
                return nullptr;
            };
        });
        Find<QComboBox>(*frm, "eUserID")->setEditText("abc");
        Find<QLineEdit>(*frm, "ePassword")->setText("secret");
        // Asked during the start: it waits for the start's end.
        Guarded(*frm, [&] { frm->JvAppInstCmdLineReceived({"--check-now"}); });
        QVERIFY(f.notifications.Notifications().isEmpty());
        frm->tmrHide().stop();
        Guarded(*frm, [&] { frm->tmrHideTimer(); });
        QCOMPARE(f.notifications.Notifications().size(), 1);

        frm->hide();
        Guarded(*frm, [&] { frm->JvAppInstCmdLineReceived({"--check-now"}); });
        QCOMPARE(f.notifications.Notifications().size(), 2);
        QCOMPARE(f.notifications.Notifications().last().title, QString("Retrieving Data"));
        QVERIFY(!frm->isVisible());
        Guarded(*frm, [&] { frm->JvAppInstCmdLineReceived({"--user", "abc"}); });
        QVERIFY(frm->isVisible());
        QCOMPARE(f.notifications.Notifications().size(), 2);
    }

    // Due counts from the account's last check in the history; a due check runs Update, but not while
    // the Browser page is in use, and then as soon as it is left.
    void checksRunByThemselves()
    {
        TFixture f;
        const QDateTime now(QDate(2007, 3, 10), QTime(11, 0));
        {
            THistoryStore history(f.HistoryFile());
            THistoryRecord record;
            record.checkedAt = now.addSecs(-2 * 3600).toUTC();
            record.month = "2007-03";
            record.lastUpdate = "2007-03-10 05:00:00";
            QVERIFY(history.Add("abc", record));
        }
        auto frm = f.StartWith([](TfrmMainEnv& env) {
            env.createBrowser = [](QObject*, QString* error) -> IBrowser* {
                *error = "not in this test";
                return nullptr;
            };
        });
        Find<QComboBox>(*frm, "eUserID")->setEditText("abc");
        Find<QLineEdit>(*frm, "ePassword")->setText("secret");
        Find<QCheckBox>(*frm, "cbAutoCheck")->setChecked(true);
        Find<QSpinBox>(*frm, "seCheckHours")->setValue(6);
        // Nothing runs by itself until the start is over.
        QVERIFY(!frm->AutoChecks().TimerDue().isValid());
        frm->tmrHide().stop();
        frm->tmrHideTimer();
        QCOMPARE(frm->AutoChecks().TimerDue(), now.addSecs(4 * 3600));
        QVERIFY(f.notifications.Notifications().isEmpty());

        // One hour: due since an hour, but the Browser page in use holds it back.
        auto* pages = Find<QTabWidget>(*frm, "pgControl");
        pages->setCurrentWidget(Find<QWidget>(*frm, "tsbrowser"));
        Find<QSpinBox>(*frm, "seCheckHours")->setValue(1);
        QVERIFY(frm->AutoChecks().HeldBack());
        QVERIFY(f.notifications.Notifications().isEmpty());
        pages->setCurrentWidget(Find<QWidget>(*frm, "tsSummary"));
        QCOMPARE(f.notifications.Notifications().size(), 1);
        QCOMPARE(f.notifications.Notifications().first().title, QString("Retrieving Data"));
        // The browser could not start: the check ended there, and the failed one is tried again an
        // interval after it began.
        QCOMPARE(f.boxes.Entries().size(), 1);
        QTRY_COMPARE(frm->AutoChecks().TimerDue(), now.addSecs(3600));
        QCOMPARE(f.notifications.Notifications().size(), 1);
    }
};

QTEST_MAIN(TestWindowAlerts)
#include "tst_WindowAlerts.moc"
