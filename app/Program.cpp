#include "Program.h"

#include "Accounts.h"
#include "AppIcon.h"
#include "AppId.h"
#include "AppInstances.h"
#include "AppTexts.h"
#include "BrowserLoader.h"
#include "CommandLine.h"
#include "DemoPortal.h"
#include "Forecast.h"
#include "HistoryReport.h"
#include "HistoryStore.h"
#include "PasswordVault.h"
#include "ProcessProtection.h"
#include "RadioGroup.h"
#include "SessionEnd.h"
#include "SettingsStorage.h"
#include "SummaryReport.h"
#include "TrayIcon.h"
#include "uOrvane.h"
#include "WalkHelper.h"
#include "WalkRequest.h"

#include <cstdio>
#include <iostream>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

namespace {

enum TExitCode
{
    ExitShown = 0,
    ExitFailed = 1,
    ExitBadArguments = 2,
    ExitTimedOut = 3,
};

QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool HasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

template <typename T> T* Control(TfrmMain& frm, const char* name)
{
    return frm.findChild<T*>(QString::fromLatin1(name));
}

// The run's own choices go over what the settings file brought back.
void ApplyOverrides(TfrmMain& frm, const TCommandLine& commandLine, const std::optional<QString>& password)
{
    if (commandLine.userId) {
        Control<QComboBox>(frm, "eUserID")->setEditText(*commandLine.userId);
        frm.acnList().RunGuarded([&] { frm.eUserIDChange(); });
    }
    if (password)
        Control<QLineEdit>(frm, "ePassword")->setText(*password);
    if (commandLine.portalAddress)
        Control<QComboBox>(frm, "cmboAdminURL")->setEditText(*commandLine.portalAddress);
    if (commandLine.autoDetectPlan)
        Control<QCheckBox>(frm, "cbAutoDetectPlan")->setChecked(true);
    if (commandLine.planIndex)
        Control<QComboBox>(frm, "cmboPlan")->setCurrentIndex(*commandLine.planIndex);
    if (commandLine.monthIndex)
        Control<TRadioGroup>(frm, "rgMonth")->SetItemIndex(*commandLine.monthIndex);
}

// The demo account, unless the command line names another.
void FillDemoAccount(TfrmMain& frm, const TDemoPortal& demo, const TCommandLine& commandLine)
{
    if (!commandLine.userId) {
        Control<QComboBox>(frm, "eUserID")->setEditText(TDemoPortal::DemoUser());
        Control<QLineEdit>(frm, "ePassword")->setText(TDemoPortal::DemoPassword());
    }
    if (!commandLine.portalAddress)
        Control<QComboBox>(frm, "cmboAdminURL")
            ->setEditText(commandLine.demoOldPortal ? demo.OldPortalAddress() : demo.NewPortalRoot());
    if (!commandLine.planIndex && Control<QComboBox>(frm, "cmboPlan")->currentIndex() < 0)
        Control<QComboBox>(frm, "cmboPlan")->setCurrentIndex(1);
}

// Runs the Update action and waits for how the check ends: the summary notification, an error
// notification, a message box, or the time-out. The time-out counts from the start of the run, whose
// first steps (reading a large settings file) can take their time too.
int RunCheck(TfrmMain& frm, const TRecordingNotifications& notifications, const TRecordingMessageBoxes& boxes,
             int timeoutSeconds, const QElapsedTimer& runClock)
{
    const qint64 limit = qint64(timeoutSeconds) * 1000;
    if (runClock.elapsed() >= limit)
        return ExitTimedOut;
    frm.acnUpdate()->Execute();
    while (runClock.elapsed() < limit) {
        for (const TRecordingMessageBoxes::TEntry& box : boxes.Entries()) {
            if (!box.page) // a page's own dialog does not end the check
                return ExitFailed;
        }
        for (const TTrayNotification& shown : notifications.Notifications()) {
            if (shown.title == QLatin1String("Error"))
                return ExitFailed;
            if (shown.title.startsWith(QLatin1String("Usage Summary for ")))
                return ExitShown;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return ExitTimedOut;
}

// The forecast and the plan comparison: of the check just made, or of the account's last check in the
// history for the stored summary.
void AddForecast(TSummaryReport& report, TfrmMain& frm, bool checked)
{
    const QDate today = QDate::currentDate();
    const QString userId = Control<QComboBox>(frm, "eUserID")->currentText();
    double usedGB = 0;
    int monthIndex = 0;
    const int plan = Control<QComboBox>(frm, "cmboPlan")->currentIndex();
    if (checked) {
        usedGB = UtilProcs::UsageValues(frm.UsageRecord(), QDateTime::currentDateTime(),
                                        TRegionalSettings::System())
                     .Total;
        monthIndex = Control<TRadioGroup>(frm, "rgMonth")->ItemIndex();
    } else {
        const QList<THistoryRecord> records = frm.History().Records(userId);
        if (records.isEmpty())
            return;
        usedGB = records.last().totalGB;
        monthIndex = records.last().month == today.toString(QStringLiteral("yyyy-MM")) ? 0 : 1;
    }
    report.forecast = Forecast::MonthEnd(usedGB, today, monthIndex, plan);
    report.plans = Forecast::ComparePlans(report.forecast ? report.forecast->totalGB : usedGB, plan);
}

int PrintHistory(TfrmMain& frm, const TCommandLine& commandLine)
{
    const QString userId = Control<QComboBox>(frm, "eUserID")->currentText();
    THistoryStore& store = frm.History();
    const QList<THistoryRecord> records = store.Records(userId);
    if (!store.Error().isEmpty()) {
        Print(stderr, store.Error() + QLatin1Char('\n'));
        return ExitFailed;
    }
    if (commandLine.json)
        Print(stdout, QString::fromUtf8(HistoryReport::Json(userId, records)));
    else if (commandLine.csv)
        Print(stdout, HistoryReport::Csv(records));
    else
        Print(stdout,
              HistoryReport::Text(userId, records, QDate::currentDate(), TRegionalSettings::System()));
    return ExitShown;
}

// What stands in the way of printing the stored summary; empty when nothing does.
QString WhyNoSummary(TfrmMain& frm, const TCommandLine& commandLine)
{
    const QString file = frm.SettingsFileName();
    if (!QFileInfo::exists(file))
        return QStringLiteral("The settings file %1 does not exist.").arg(file);
    if (commandLine.userId && !frm.Settings().SectionExists(TAccounts::SectionOf(*commandLine.userId)))
        return QStringLiteral("There is no saved account for the user ID \"%1\" in %2.")
            .arg(*commandLine.userId, file);
    if (frm.Settings().ReadRaw(QStringLiteral("frmMain\\lblUsgSumm_Caption")).value_or(QString()).isEmpty())
        return QStringLiteral("No summary has been saved in %1 yet: run a check first.").arg(file);
    return QString();
}

} // namespace

int RunProgram(int argc, char** argv)
{
    ProtectProcessMemory();
    QElapsedTimer runClock;
    runClock.start();
    const QStringList arguments = Arguments(argc, argv);
    if (arguments.value(0) == WalkHelperOption)
        return RunWalkHelper(argc, argv, arguments);
    TCommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.mode) {
    case TCommandLine::TMode::Help:
        Print(stdout, commandLine.helpText);
        return 0;
    case TCommandLine::TMode::Version:
        Print(stdout, AppTexts::FileVersion() + QLatin1Char('\n'));
        return 0;
    case TCommandLine::TMode::Error:
        // A second start shows the running program whatever it was given, unless it was asked for
        // something that runs on its own.
        if (!commandLine.windowless) {
            TAppInstances instances;
            if (!instances.Register()) {
                instances.SendCmdLine(arguments);
                return 0;
            }
        }
        Print(stderr,
              commandLine.error + QStringLiteral("\nTry '%1 --help' for the options.\n").arg(ExecutableName));
        return ExitBadArguments;
    default:
        break;
    }
    // A demo with nobody to look at it shows what a check prints.
    if (commandLine.demo && commandLine.mode == TCommandLine::TMode::Run && !HasDisplay())
        commandLine.mode = TCommandLine::TMode::Check;
    const bool windowless = commandLine.mode != TCommandLine::TMode::Run;

    // The password is read before anything else can take the terminal.
    std::optional<QString> password;
    if (commandLine.passwordFromStdin) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        password = QString::fromLocal8Bit(line.c_str());
    }

    // A second start of the tray program hands over to the running one and ends, before it touches
    // anything else, the settings included. Checks and the demo run beside it.
    std::optional<TAppInstances> instances;
    if (!windowless && !commandLine.demo) {
        instances.emplace(); // this executable's own path
        if (!instances->Register()) {
            instances->SendCmdLine(arguments);
            return 0;
        }
    }

    PrepareQuietEnvironment(windowless);
    PrepareApplicationForBrowser();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane-tallivue"));
    QApplication::setApplicationVersion(AppTexts::FileVersion());
    // The desktop entry, icon and notifications carry the program's reverse-DNS name.
    QGuiApplication::setDesktopFileName(AppId);
    QApplication::setWindowIcon(AppIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    TfrmMainEnv env;
    TRecordingNotifications notifications;
    TRecordingMessageBoxes boxes;
    if (windowless) {
        env.notifications = &notifications;
        env.messageBoxes = &boxes;
    }
    if (commandLine.settingsFile) {
        env.settingsFile = QFileInfo(*commandLine.settingsFile).absoluteFilePath();
        // A settings file of its own has a history of its own beside it.
        env.historyFile = env.settingsFile + QStringLiteral(".history.sqlite");
    }
    if (commandLine.newPortalRoot)
        env.newPortalRoot = *commandLine.newPortalRoot;
    std::optional<TDemoPortal> demo;
    std::optional<QTemporaryDir> demoHome;
    TMemoryPasswordVault demoVault;
    if (commandLine.demo) {
        demo.emplace();
        demoHome.emplace();
        if (!demo->Start()) {
            Print(stderr, QStringLiteral("The demo portal could not be started.\n"));
            return ExitFailed;
        }
        // The user's own settings and keyring are never touched by the demo, and there is nothing to
        // tell about where its password went.
        env.configHome = demoHome->path();
        env.passwordVault = &demoVault;
        if (!commandLine.settingsFile)
            env.historyFile = demoHome->path() + QStringLiteral("/history.sqlite");
        if (!commandLine.newPortalRoot)
            env.newPortalRoot = demo->NewPortalRoot();
    }

    // The tray program walks the portal in a helper while its window is hidden; a windowless check
    // is short-lived itself and walks in its own browser.
    if (!windowless)
        env.walkHelper = QCoreApplication::applicationFilePath();
    TfrmMain frmMain(env);
    if (!windowless) {
        if (instances) {
            instances->StartListening();
            QObject::connect(&*instances, &TAppInstances::CmdLineReceived, &frmMain,
                             [&frmMain](const QStringList& cmdLine) {
                                 frmMain.acnList().RunGuarded(
                                     [&] { frmMain.JvAppInstCmdLineReceived(cmdLine); });
                             });
        }
        TSessionEnd sessionEnd;
        QObject::connect(&sessionEnd, &TSessionEnd::QueryEndSession, &frmMain,
                         [&frmMain] { frmMain.acnList().RunGuarded([&] { frmMain.WMQueryEndSession(); }); });
        frmMain.show();
        if (commandLine.demo || commandLine.userId || password || commandLine.portalAddress ||
            commandLine.planIndex || commandLine.monthIndex || commandLine.autoDetectPlan) {
            if (commandLine.demo)
                FillDemoAccount(frmMain, *demo, commandLine);
            ApplyOverrides(frmMain, commandLine, password);
        }
        if (commandLine.demo)
            QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.acnUpdate()->trigger(); });
        else if (commandLine.checkNow)
            frmMain.CheckNow();
        const int exitCode = QApplication::exec();
        frmMain.FormDestroy();
        return exitCode;
    }

    // Without a window: the settings come back as at a first showing, and nothing runs by itself.
    frmMain.tmrHide().stop();
    if (commandLine.mode == TCommandLine::TMode::Summary) {
        if (const QString why = WhyNoSummary(frmMain, commandLine); !why.isEmpty()) {
            Print(stderr, why + QLatin1Char('\n'));
            return ExitFailed;
        }
    }
    frmMain.acnList().RunGuarded([&] { frmMain.RestoreSettings(); });
    if (commandLine.demo)
        FillDemoAccount(frmMain, *demo, commandLine);
    ApplyOverrides(frmMain, commandLine, password);

    if (commandLine.mode == TCommandLine::TMode::History)
        return PrintHistory(frmMain, commandLine);

    int exitCode = ExitShown;
    QString hint = frmMain.TrayIcon1().Hint();
    if (commandLine.mode == TCommandLine::TMode::Check) {
        exitCode = RunCheck(frmMain, notifications, boxes, commandLine.timeoutSeconds, runClock);
        hint = frmMain.TrayIcon1().Hint();
    } else {
        // The stored summary with the plan line and the hint that belong to it.
        frmMain.ShowPlanInfo();
        hint = frmMain.Settings().ReadRaw(SummaryHintPath).value_or(hint);
    }

    TSummaryReport report = CollectSummaryReport(frmMain, hint);
    report.notifications = notifications.Notifications();
    report.messages = boxes.Entries();
    if (commandLine.mode != TCommandLine::TMode::Check || exitCode == ExitShown)
        AddForecast(report, frmMain, commandLine.mode == TCommandLine::TMode::Check);
    if (commandLine.json)
        Print(stdout, QString::fromUtf8(SummaryReportJson(report)));
    else if (exitCode == ExitShown)
        Print(stdout, SummaryReportText(report));

    // The portal's own words, from dialogs nobody could see.
    for (const TRecordingMessageBoxes::TEntry& entry : boxes.Entries()) {
        if (entry.page)
            Print(stderr, PageDialogLine(entry.text));
    }
    if (exitCode == ExitFailed) {
        QString why;
        for (const TRecordingMessageBoxes::TEntry& entry : boxes.Entries()) {
            if (!entry.page)
                why += entry.text + QLatin1Char('\n');
        }
        for (const TTrayNotification& shown : notifications.Notifications()) {
            if (shown.title == QLatin1String("Error"))
                why += QString(shown.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                       QLatin1Char('\n');
        }
        Print(stderr, why);
    } else if (exitCode == ExitTimedOut) {
        Print(
            stderr,
            QStringLiteral("The check did not finish within %1 seconds.\n").arg(commandLine.timeoutSeconds));
    }
    return exitCode;
}
