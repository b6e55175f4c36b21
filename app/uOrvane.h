#pragma once

#include "Actions.h"
#include "CheckSession.h"
#include "RegionalSettings.h"
#include "StoredProperties.h"
#include "TrayIcon.h"
#include "UtilProcs.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

class IBrowser;
class TAlertsPage;
class TAutoChecks;
class IDialer;
class TDialControl;
class IMessageBoxes;
class INotificationSink;
class IPasswordVault;
class IShell;
class TAccounts;
class THistoryStore;
class THiddenCheck;
class THistoryPage;
class TNewPortalFlow;
class TOldPortalFlow;
class TPasswordKeeper;
class TSettingsStorage;
class TMessageBar;
class QMenu;
class TTrayIcon;

namespace Ui {
class TfrmMain;
}

// Where the tray hint of the last summary is kept, for the command line's summary.
inline const QString SummaryHintPath = QStringLiteral("Summary\\TrayHint");

// What the main window takes from outside. Everything left empty gets the real thing.
struct TfrmMainEnv
{
    std::function<QDateTime()> now;             // the clock; QDateTime::currentDateTime by default
    std::optional<TRegionalSettings> regional;  // the system's regional settings by default
    INotificationSink* notifications = nullptr; // tray balloons or desktop notifications by default
    IMessageBoxes* messageBoxes = nullptr;      // real message boxes by default
    IPasswordVault* passwordVault = nullptr;    // the system keyring by default
    IShell* shell = nullptr;                    // the desktop's "open" by default
    QString configHome;                         // $XDG_CONFIG_HOME or ~/.config by default
    QString executablePath;                     // this program's executable by default
    QByteArray cipherKey;                       // the built-in key by default
    QString newPortalRoot;                      // the built-in address by default
    QString settingsFile;                       // "<config home>/OTLV/<executable>.ini" by default
    // Makes the embedded browser when it is first needed; the browser plugin by default. Returns
    // nullptr with the reason when there is none.
    std::function<IBrowser*(QObject* parent, QString* error)> createBrowser;
    // The usage history; "<data home>/OTLV/history.sqlite" by default.
    QString historyFile;
    // What the desktop offers the tray icon; the real desktop's by default.
    std::optional<TDesktopOffer> desktop;
    IDialer* dialer = nullptr; // NetworkManager on the system bus by default
    // The executable that walks the portal, in a process of its own, for a check made while the window
    // is hidden; empty: every check walks in the window's own browser.
    QString walkHelper;
};

// The program's one window: it lives in the tray, holds every control, and its handlers are the
// program's behaviour. The logic lives in the libraries; the handlers read controls, call it and
// apply what it returns.
class TfrmMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMain(TfrmMainEnv env = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TTrayIcon& TrayIcon1() { return *m_trayIcon; }
    TActionList& acnList() { return *m_actions; }
    TAction* acnUpdate() const { return m_acnUpdate; }
    TAction* acnHide() const { return m_acnHide; }
    TAction* acnShow() const { return m_acnShow; }
    TAction* acnExit() const { return m_acnExit; }
    TAction* acnConnect() const { return m_acnConnect; }
    TAction* acnDisconnect() const { return m_acnDisconnect; }
    TAction* acnRasRefresh() const { return m_acnRasRefresh; }
    TAction* acnCheckUpdates() const { return m_acnCheckUpdates; }
    QMenu* ppMenu() const { return m_ppMenu; }
    QTimer& tmrHide() { return m_tmrHide; }
    QTimer& tmrScheduler() { return m_tmrScheduler; }

    // Operations of the window.
    void ShowVersion();
    void FillMonths();
    void ShowPlanInfo();
    void ShowSummary(bool notify);
    void SaveSettings();
    void RestoreSettings();

    // Handlers.
    void tmrHideTimer();
    void TrayIcon1DblClick();
    void TrayIcon1MinimizeToTray();
    bool FormCloseQuery();
    void acnHideExecute();
    void acnShowExecute();
    void acnExitExecute();
    void JvAppInstCmdLineReceived(const QStringList& cmdLine);
    void WMQueryEndSession();
    void cbAutoDetectPlanClick();
    void cbEnableConnSchedulerClick();
    void cbAutoRunClick();
    void cmboPlanChange();
    void SaveAccount();
    void eUserIDChange();
    void sbDeleteClick();
    void BtnAdminAddClick();
    void BtnAdminDelClick();
    void BtnLoadDefaultsClick();
    void JvLLAboutLinkClick(int linkNumber, const QString& linkText);
    void acnCheckUpdatesExecute();
    void BtnDonateClick();
    void acnUpdateExecute();
    void WBDocumentComplete(const QString& url);
    void WBNavigateError(const QString& url, int statusCode);
    void NewPortalStep(const QString& url);
    void OldPortalStep(const QString& url);
    void acnConnectUpdate(TAction& action);
    void acnConnectExecute();
    void acnDisconnectUpdate(TAction& action);
    void acnDisconnectExecute();
    void acnRasRefreshExecute();
    void JvRasDialConnectDevice();
    void JvRasDialAuthenticated();
    void JvRasDialConnected();
    void JvRasDialDisconnected();
    void JvRasDialRefused(const QString& entryName, const QString& reason);
    void tmrSchedulerTimer();
    void BtnDefaultTimingsClick();

    // The embedded browser, made on first use (the first Update, or the Browser page opened).
    IBrowser* WB();
    bool BrowserLoaded() const { return m_browser != nullptr; }

    // Lets the browser go, with its page, profile and renderer processes: at once, or only while the
    // window is hidden and no check runs.
    void ReleaseBrowser(bool now = false);

    // The usage history, opened at first use.
    THistoryStore& History();

    // Runs Update now, or at the end of the start when the program is still starting.
    void CheckNow();
    TAutoChecks& AutoChecks() { return *m_autoChecks; }

    // The figures last read from a portal.
    UtilProcs::TUsage& UsageRecord() { return m_usageRecord; }

    // The settings file of this run.
    QString SettingsFileName() const { return m_settingsFileName; }
    TSettingsStorage& Settings() { return *m_storage; }

    // The program ends: saves what changed since the last save.
    void FormDestroy();

signals:
    // Every SaveSettings, whatever started it.
    void SettingsSaved();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    // SaveSettings without telling anyone.
    void WriteSettings();
    // The user-ID list merged into the file's.
    void SaveUserIdList();
    void CreateActions();
    void CreateTrayIcon();
    void ApplySchedulerRule();
    void ApplyTabOrder();
    void CreateDialer();
    // Connects a control's signal to a handler that runs under the error guard.
    template <typename Sender, typename Signal, typename Handler>
    void On(Sender* sender, Signal signal, Handler handler);

    void TellPasswordStoredScrambled();
    // The portal walk of an Update made while the window is hidden, in the helper.
    void StartHiddenCheck();
    void ShowErrorNotification(const QString& text);
    void CreateAutoChecks();
    void AlertOptionsChanged();
    // The tray icon: the quota's share when there is one to show and the user wants it.
    void ApplyTrayIcon();
    // The usage alert the check just kept in the history raises, if any.
    void RaiseUsageAlert(const QString& month, double usedGB);
    // Keeps the check whose summary was just shown in the usage history.
    void RecordCheck();
    // A notification that nothing on the desktop could show, in a bar over the pages.
    void ShowMessageBar(const TTrayNotification& notification);
    // The desktop's "open"; says so, with the address, when nothing could take it.
    void OpenAddress(const QString& target);

    class TPortalWindow;

    TfrmMainEnv m_env;
    std::unique_ptr<TPortalWindow> m_portalWindow;
    TCheckSession m_checkSession;
    std::unique_ptr<THistoryStore> m_history;
    THistoryPage* m_historyPage = nullptr;
    TAlertsPage* m_alertsPage = nullptr;
    TAutoChecks* m_autoChecks = nullptr;
    // The gauge of the last summary on a plan with a quota.
    struct TQuotaShown
    {
        int progress = 0;
        int max = 0;
    };
    std::optional<TQuotaShown> m_quotaShown;
    // A check was asked for while the program was starting.
    bool m_checkAtStart = false;
    // The portal walks, made with the browser.
    std::unique_ptr<TNewPortalFlow> m_newPortal;
    std::unique_ptr<TOldPortalFlow> m_oldPortal;
    UtilProcs::TUsage m_usageRecord;
    IBrowser* m_browser = nullptr;
    // The first day of the month each item of the month list stands for.
    QList<QDate> m_monthDates;
    TRegionalSettings m_regional;
    QString m_settingsFileName;
    std::unique_ptr<TSettingsStorage> m_storage;
    std::unique_ptr<IPasswordVault> m_ownVault;
    std::unique_ptr<IShell> m_ownShell;
    std::unique_ptr<TPasswordKeeper> m_passwords;
    std::unique_ptr<TAccounts> m_accounts;
    TStoredPropertySync m_storedSync;
    // The current password as last read from or written to the settings; nullopt before either.
    std::optional<QString> m_syncedPassword;
    QByteArray m_syncedPassBytes;
    std::unique_ptr<Ui::TfrmMain> ui;
    std::unique_ptr<IMessageBoxes> m_ownMessageBoxes;
    std::unique_ptr<IDialer> m_ownDialer;
    std::unique_ptr<TDialControl> m_dialControl;
    TActionList* m_actions = nullptr;
    TAction* m_acnUpdate = nullptr;
    TAction* m_acnHide = nullptr;
    TAction* m_acnShow = nullptr;
    TAction* m_acnExit = nullptr;
    TAction* m_acnConnect = nullptr;
    TAction* m_acnDisconnect = nullptr;
    TAction* m_acnRasRefresh = nullptr;
    TAction* m_acnCheckUpdates = nullptr;
    QMenu* m_ppMenu = nullptr;
    TTrayIcon* m_trayIcon = nullptr;
    TMessageBar* m_messageBar = nullptr;
    QTimer m_tmrHide;
    QTimer m_tmrScheduler;
    std::unique_ptr<THiddenCheck> m_hiddenCheck;
    // Lets the in-window browser go a little after the window is hidden.
    QTimer m_tmrBrowserRelease;
    // Runs the actions' update handlers while the window is visible, as an idle toolkit would.
    QTimer m_actionIdle;
    bool m_shownOnce = false;
    // The settings file could not be read: nothing of it is saved over.
    bool m_restoreFailed = false;
};
