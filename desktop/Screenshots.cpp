// Takes the screenshots of the Summary and History pages that the AppStream metainfo shows: the
// program's window after a check against the demo portal, with a history of the months before, grabbed
// from the screen. Run it under Xvfb through scripts/screenshots.
//
//   orvane-screenshots FOLDER   writes FOLDER/summary.png and FOLDER/history.png
#include "AppIcon.h"
#include "AppId.h"
#include "BrowserLoader.h"
#include "DemoFigures.h"
#include "DemoPortal.h"
#include "HistoryStore.h"
#include "MessageBoxes.h"
#include "Notifications.h"
#include "PasswordVault.h"
#include "uOrvane.h"

#include <cstdio>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The same 1024 × 1024 divisor the demo portal pages use, so seeded gigabytes agree with the
// volumes the portal shows.
constexpr double KBPerGB = 1048576.0;
// Serves both as the plan stored in seeded records and as the plan combo index picked before the
// check, so history and the new check name one plan.
constexpr int DemoPlan = 1; // Home 250

// Keeps the event loop running for the given time, in slices of up to 20 ms, so that the window
// can repaint before it is grabbed.
void Wait(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Free is stored as the plain difference of total and charged; the check time is converted to UTC
// before storing.
THistoryRecord Record(const TDemoFigures& figures, const QDate& month, const QDateTime& checkedAt)
{
    THistoryRecord record;
    record.checkedAt = checkedAt.toUTC();
    record.month = month.toString(QStringLiteral("yyyy-MM"));
    record.downloadGB = figures.DownloadKB / KBPerGB;
    record.uploadGB = figures.UploadKB / KBPerGB;
    record.totalGB = record.downloadGB + record.uploadGB;
    record.chargedGB = figures.ChargedKB / KBPerGB;
    record.freeGB = record.totalGB - record.chargedGB;
    record.lastUpdate = figures.LastUpdate;
    record.plan = DemoPlan;
    return record;
}

// What a subscriber who checks every evening would have: the past months as the demo portal shows
// them, and this month's days so far.
void SeedHistory(THistoryStore& store, const QDateTime& now)
{
    // Six billed past months, oldest first, each recorded at 9:00 on the first of the following
    // month; then one 21:00 check for each earlier day of this month. On the first of a month the
    // day loop adds nothing.
    const QDate first(now.date().year(), now.date().month(), 1);
    for (int back = 6; back >= 1; --back) {
        const QDate month = first.addMonths(-back);
        const TDemoFigures figures = DemoFiguresFor(TDemoMonth{month, true}, now);
        store.Add(TDemoPortal::DemoUser(),
                  Record(figures, month, QDateTime(month.addMonths(1), QTime(9, 0))));
    }
    for (QDate day = first; day < now.date(); day = day.addDays(1)) {
        const QDateTime evening(day, QTime(21, 0));
        const TDemoFigures figures = DemoFiguresFor(TDemoMonth{first, false}, evening);
        store.Add(TDemoPortal::DemoUser(), Record(figures, first, evening));
    }
}

// Any notification other than "Retrieving Data", or any message box, means the check has finished,
// whether it worked or not.
bool CheckEnded(const TRecordingNotifications& notifications, const TRecordingMessageBoxes& boxes)
{
    for (const TTrayNotification& shown : notifications.Notifications()) {
        if (shown.title != QLatin1String("Retrieving Data"))
            return true;
    }
    return !boxes.Entries().isEmpty();
}

bool Grab(QWidget& window, const QString& fileName)
{
    // Grabs what the screen shows of the window, so the window has to be shown and painted first;
    // a null shot or a failed save ends with a message on stderr.
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull() || !shot.save(fileName, "PNG")) {
        std::fprintf(stderr, "Could not write %s\n", qPrintable(fileName));
        return false;
    }
    std::printf("%s: %dx%d\n", qPrintable(fileName), shot.width(), shot.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Turns off the GPU for the embedded browser unless the caller already set its own flags.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    PrepareApplicationForBrowser();
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(AppId);
    QApplication::setWindowIcon(AppIcon());
    // Checked after QApplication exists, because QApplication takes its own options out of argc
    // and argv.
    if (argc != 2) {
        std::fprintf(stderr, "Usage: orvane-screenshots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    TDemoPortal demo;
    QTemporaryDir home;
    if (!demo.Start() || !home.isValid()) {
        std::fprintf(stderr, "The demo portal or the temporary folder could not be had.\n");
        return 1;
    }
    const QString historyFile = home.filePath(QStringLiteral("history.sqlite"));
    {
        THistoryStore store(historyFile);
        SeedHistory(store, QDateTime::currentDateTime());
    }

    TMemoryPasswordVault vault;
    TRecordingNotifications notifications;
    TRecordingMessageBoxes boxes;
    TfrmMainEnv env;
    env.regional = TRegionalSettings::English();
    env.notifications = &notifications;
    env.messageBoxes = &boxes;
    env.passwordVault = &vault;
    env.configHome = home.path();
    env.historyFile = historyFile;
    env.newPortalRoot = demo.NewPortalRoot();
    TfrmMain frm(env);
    frm.show();
    frm.tmrHide().stop();
    // The login fields are found by object name and filled with the demo account and the demo
    // portal's address.
    frm.findChild<QComboBox*>(QStringLiteral("eUserID"))->setEditText(TDemoPortal::DemoUser());
    frm.findChild<QLineEdit*>(QStringLiteral("ePassword"))->setText(TDemoPortal::DemoPassword());
    frm.findChild<QComboBox*>(QStringLiteral("cmboAdminURL"))->setEditText(demo.NewPortalRoot());
    frm.findChild<QComboBox*>(QStringLiteral("cmboPlan"))->setCurrentIndex(DemoPlan);
    frm.acnUpdate()->Execute();

    QElapsedTimer clock;
    clock.start();
    // Pumps events, blocking at most 50 ms a round, until the check ends or 60 seconds have
    // passed.
    while (!CheckEnded(notifications, boxes) && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Success only when the last notification is the usage summary; an error box or a time-out
    // fails the run.
    if (notifications.Notifications().isEmpty() ||
        !notifications.Notifications().constLast().title.startsWith(QLatin1String("Usage Summary for "))) {
        std::fprintf(stderr, "The check against the demo portal did not show a summary.\n");
        return 1;
    }

    auto* pages = frm.findChild<QTabWidget*>(QStringLiteral("pgControl"));
    pages->setCurrentWidget(frm.findChild<QWidget*>(QStringLiteral("tsSummary")));
    frm.raise();
    // Short pauses let the chosen tab paint before it is grabbed; the history tab gets the longer
    // one.
    Wait(500);
    if (!Grab(frm, folder.filePath(QStringLiteral("summary.png"))))
        return 1;
    pages->setCurrentWidget(frm.findChild<QWidget*>(QStringLiteral("tsHistory")));
    Wait(1500);
    if (!Grab(frm, folder.filePath(QStringLiteral("history.png"))))
        return 1;
    // FormDestroy runs before main returns.
    frm.FormDestroy();
    return 0;
}
