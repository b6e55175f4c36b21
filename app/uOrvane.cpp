/*
 * The main window. The constructor fills in every dependency left empty in TfrmMainEnv with a
 * default, and keeps the defaults it creates in m_own* members so their pointers stay valid. It
 * then builds the pages, dialer, actions, tray and timers, and connects signals so that handlers
 * run inside the action list's guard. Settings are read on the first show and written only while
 * m_restoreFailed is false. Update starts a check session, which runs either in the in-window
 * browser or, when a walk helper is set and the window is hidden, in a separate process. The
 * session ends through ShowSummary, an error box, an error notification or an exception, and each
 * end queues a new look by the automatic checks.
 */
#include "uOrvane.h"

#include "Accounts.h"
#include "AlertsPage.h"
#include "AppIcon.h"
#include "AppTexts.h"
#include "AutoChecks.h"
#include "Autorun.h"
#include "BrowserLoader.h"
#include "Cipher.h"
#include "CommandLine.h"
#include "DesktopFolders.h"
#include "DialControl.h"
#include "Dialer.h"
#include "FreeMemory.h"
#include "HiddenCheck.h"
#include "HistoryPage.h"
#include "HistoryStore.h"
#include "MessageBar.h"
#include "MessageBoxes.h"
#include "NetworkManagerDialer.h"
#include "NewPortalFlow.h"
#include "NightScheduler.h"
#include "NoAltTyping.h"
#include "OldPortalFlow.h"
#include "PageDispatch.h"
#include "Passwords.h"
#include "PasswordVault.h"
#include "PortalAddresses.h"
#include "PortalWindow.h"
#include "QuotaIcon.h"
#include "SchedulerSeat.h"
#include "SettingsLocation.h"
#include "SettingsStorage.h"
#include "ShellOpen.h"
#include "StoredProperties.h"
#include "Summary.h"
#include "TrayIcon.h"
#include "ui_uOrvane.h"
#include "UsageAlerts.h"
#include "UtilProcs.h"
#include "ValueForms.h"
#include "WalkOutcome.h"

#include <algorithm>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The links of the About page's credits, numbered in their order in the text.
struct TCreditLink
{
    QString text;
    QString target; // empty: the link text itself is the address
};

// The href of each link is its index in this list, so this order, the link numbers used in
// CreditsText and JvLLAboutLinkClick's index 3 must all agree.
const QList<TCreditLink>& CreditLinks()
{
    static const QList<TCreditLink> links = {
        {QStringLiteral("\u00a9 2026 Tallivue Labs"), AppTexts::HomePageAddress},
        {AppTexts::AuthorMailAddress, QStringLiteral("mailto:") + AppTexts::AuthorMailAddress},
        {QStringLiteral(
             "The Qt Project: Qt Core, Qt Widgets, Qt Network, Qt D-Bus, Qt WebEngine, Qt HTTP Server"),
         QStringLiteral("https://www.qt.io/")},
        {QStringLiteral("https://doc.qt.io/qt-6/qtwebengine-index.html"), QString()},
        {QStringLiteral("The Qt Company for the system tray icon"),
         QStringLiteral("https://doc.qt.io/qt-6/qsystemtrayicon.html")},
        {QStringLiteral("The Qt Company"), QStringLiteral("https://www.qt.io/product/development-tools")},
    };
    return links;
}

// Each anchor's href is the link's number and not an address, so a click comes back through
// linkActivated and is resolved here. For example, link(1) gives <a href="1">…</a> with the
// escaped mail address as its text.
QString CreditsText()
{
    const QList<TCreditLink>& links = CreditLinks();
    const auto link = [&](int n) {
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(n).arg(links[n].text.toHtmlEscaped());
    };
    return QStringLiteral("<p>") + link(0) + QStringLiteral("<br>Email: ") + link(1) +
           QStringLiteral(
               "</p><p>Free to use for every subscriber; it comes with no warranty of any kind.<br>"
               "Thanks to</p><p>") +
           link(2) + QStringLiteral("<br>Embedded Web Browser from: ") + link(3) + QStringLiteral("<br>") +
           link(4) + QStringLiteral("<br>") + link(5) + QStringLiteral("</p>");
}

// Settings keys in the "frmMain" section. WriteSettings always writes FormVersion as 0.
// RestoreSettings treats a non-integer value as unreadable and a negative one as a reason to skip
// the window's values and the password.
const QString FormVersionPath = QStringLiteral("frmMain\\FormVersion");
const QString PassPath = QStringLiteral("frmMain\\Pass");
const QString CurrentPasswordVaultKey = QStringLiteral("frmMain");

const QString MissingLoginText = QStringLiteral("Please enter a valid username and password.");

// While the window is visible, the actions' enabled states are refreshed at this interval.
constexpr int ActionIdleIntervalMs = 500;
// How long the in-window browser outlives the window's hiding.
constexpr int BrowserReleaseDelayMs = 3000;

} // namespace

// The window as the portal walks see it: its controls read at the moment of use.
class TfrmMain::TPortalWindow : public IPortalWindow
{
public:
    // Every getter reads the live control or member each time it is called, so the portal flows
    // always see the window as it is at that moment.
    explicit TPortalWindow(TfrmMain& frm) : m_frm(frm) {}

    QString UserId() const override { return m_frm.ui->eUserID->currentText(); }
    QString Password() const override { return m_frm.ui->ePassword->text(); }
    QString PortalAddress() const override { return m_frm.ui->cmboAdminURL->currentText(); }
    int MonthIndex() const override { return m_frm.ui->rgMonth->ItemIndex(); }
    // QList::value returns an invalid QDate for an index with no month.
    QDate MonthDate(int index) const override { return m_frm.m_monthDates.value(index); }
    bool AutoDetectPlan() const override { return m_frm.ui->cbAutoDetectPlan->isChecked(); }
    QStringList PlanItems() const override
    {
        QStringList items;
        for (int i = 0; i < m_frm.ui->cmboPlan->count(); ++i)
            items.append(m_frm.ui->cmboPlan->itemText(i));
        return items;
    }
    void SelectPlan(int planIndex) override { m_frm.ui->cmboPlan->setCurrentIndex(planIndex); }
    QDateTime Now() const override { return m_frm.m_env.now(); }
    const TRegionalSettings& Regional() const override { return m_frm.m_regional; }
    UtilProcs::TUsage& UsageRecord() override { return m_frm.m_usageRecord; }
    // The summary is shown first. The session then ends, which only queues the automatic checks'
    // new look. RecordCheck runs last and may raise a usage alert.
    void ShowSummary(bool notify) override
    {
        m_frm.ShowSummary(notify);
        m_frm.m_checkSession.End();
        m_frm.RecordCheck();
    }
    void ShowSummaryPage() override { m_frm.ui->pgControl->setCurrentWidget(m_frm.ui->tsSummary); }
    void ShowErrorNotification(const QString& text) override { m_frm.ShowErrorNotification(text); }
    void ShowErrorBox(const QString& text) override
    {
        m_frm.m_checkSession.End();
        m_frm.m_env.messageBoxes->ShowError(text);
    }
    // When the handler throws, the check session ends before the exception goes on to the action
    // list's guard. Without this, a failed step would leave the session active and block the next
    // check.
    void RunGuarded(const std::function<void()>& handler) override
    {
        m_frm.m_actions->RunGuarded([&] {
            try {
                handler();
            } catch (...) {
                m_frm.m_checkSession.End();
                throw;
            }
        });
    }

private:
    TfrmMain& m_frm;
};

// The lambda takes any signal's arguments and ignores them, so one helper fits signals of every
// signature. Because the receiver is this, the connection ends with the window.
template <typename Sender, typename Signal, typename Handler>
void TfrmMain::On(Sender* sender, Signal signal, Handler handler)
{
    connect(sender, signal, this, [this, handler](auto&&...) { m_actions->RunGuarded(handler); });
}

// The order of the steps matters. The env defaults come before anything uses them. CreateDialer
// comes before CreateActions, whose update handlers read m_dialControl. CreateActions comes before
// CreateTrayIcon, whose menu holds the actions and before any On() call, since On needs m_actions.
// FormCreate comes last, because its password keeper can notify through the tray.
TfrmMain::TfrmMain(TfrmMainEnv env, QWidget* parent)
    : QWidget(parent), m_env(std::move(env)), m_portalWindow(std::make_unique<TPortalWindow>(*this)),
      ui(std::make_unique<Ui::TfrmMain>())
{
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTime(); };
    if (m_env.executablePath.isEmpty())
        m_env.executablePath = QCoreApplication::applicationFilePath();
    if (m_env.configHome.isEmpty())
        m_env.configHome = DesktopFolders::ConfigHome();
    if (m_env.cipherKey.isEmpty())
        m_env.cipherKey = AppTexts::DefaultCipherKey;
    if (!m_env.passwordVault) {
        m_ownVault = std::make_unique<TPasswordVault>();
        m_env.passwordVault = m_ownVault.get();
    }
    if (m_env.newPortalRoot.isEmpty())
        m_env.newPortalRoot = PortalAddresses::NewPortalRoot;
    if (m_env.historyFile.isEmpty())
        m_env.historyFile = DesktopFolders::DataHome() + QStringLiteral("/OTLV/history.sqlite");
    if (!m_env.createBrowser) {
        m_env.createBrowser = [](QObject* parent, QString* error) {
            return LoadBrowser(TBrowserOptions{PortalAddresses::PortalUserAgent}, parent, error);
        };
    }
    if (!m_env.shell) {
        m_ownShell = std::make_unique<TDesktopShell>();
        m_env.shell = m_ownShell.get();
    }
    // The regional settings are copied, so later changes to the source object do not reach the
    // window.
    m_regional = m_env.regional ? *m_env.regional : TRegionalSettings::System();
    if (!m_env.messageBoxes) {
        m_ownMessageBoxes = std::make_unique<TMessageBoxes>(this, AppTexts::ApplicationTitle);
        m_env.messageBoxes = m_ownMessageBoxes.get();
    }

    ui->setupUi(this);
    setWindowIcon(AppIcon());
    setFixedSize(720, 561);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ui->pgControl->setTabVisible(ui->pgControl->indexOf(ui->tsEmail), false);
    // The history page gets the store through a function, so the history file is opened only when
    // the page first needs it. The view callback takes a fresh snapshot of user, plan, time and
    // regional settings on each call.
    m_historyPage =
        new THistoryPage([this]() -> THistoryStore& { return History(); },
                         [this] {
                             return THistoryView{ui->eUserID->currentText(), ui->cmboPlan->currentIndex(),
                                                 m_env.now(), m_regional};
                         },
                         ui->pgControl);
    m_historyPage->setObjectName(QStringLiteral("tsHistory"));
    ui->pgControl->insertTab(ui->pgControl->indexOf(ui->tsSummary) + 1, m_historyPage,
                             QStringLiteral("History"));
    m_alertsPage = new TAlertsPage(ui->pgControl);
    m_alertsPage->setObjectName(QStringLiteral("tsAlerts"));
    ui->pgControl->insertTab(ui->pgControl->indexOf(ui->tsOptions) + 1, m_alertsPage,
                             QStringLiteral("Alerts"));
    ui->rgMonth->SetColumns(2);
    ui->cmboPlan->addItems(UtilProcs::PlanNames());
    // Index -1 leaves no plan selected until RestoreSettings or an account load picks one.
    ui->cmboPlan->setCurrentIndex(-1);
    // Both lists change only through their buttons and SaveAccount, never by Enter in the box.
    ui->eUserID->setInsertPolicy(QComboBox::NoInsert);
    ui->cmboAdminURL->setInsertPolicy(QComboBox::NoInsert);
    ui->cmboAdminURL->addItems(PortalAddresses::DesignedAddressList(m_env.newPortalRoot));
    ui->cmboAdminURL->setCurrentText(m_env.newPortalRoot);
    // Puts the cursor at the start so the address shows from its beginning.
    ui->cmboAdminURL->lineEdit()->setCursorPosition(0);
    ui->JvLLAbout->setText(CreditsText());
    // The Summary page shows texts that come from portal pages: never as rich text.
    for (QLabel* label : ui->tsSummary->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    QPalette disclaimer = ui->lblDisClaimer->palette();
    disclaimer.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
    ui->lblDisClaimer->setPalette(disclaimer);

    CreateDialer();
    CreateActions();
    CreateTrayIcon();

    auto* noAltTyping = new TNoAltTyping(this);
    // lineEdit() is null for a combo box that is not editable, so each box is checked before the
    // filter is installed.
    for (QLineEdit* box : {ui->eUserID->lineEdit(), ui->ePassword, ui->cmboAdminURL->lineEdit(),
                           ui->cmboConnection->lineEdit()}) {
        if (box)
            box->installEventFilter(noAltTyping);
    }
    // An address set by the program shows from its start ("http://..."), not scrolled to its end.
    connect(ui->cmboAdminURL, &QComboBox::editTextChanged, this, [this] {
        if (!ui->cmboAdminURL->lineEdit()->hasFocus())
            ui->cmboAdminURL->lineEdit()->setCursorPosition(0);
    });

    // Fires once, 500 ms after construction, because tmrHideTimer stops it. While it is active the
    // window counts as still starting, which CheckNow relies on.
    m_tmrHide.setObjectName(QStringLiteral("tmrHide"));
    m_tmrHide.setInterval(500);
    On(&m_tmrHide, &QTimer::timeout, [this] { tmrHideTimer(); });
    m_tmrScheduler.setObjectName(QStringLiteral("tmrScheduler"));
    // Started and stopped only by ApplySchedulerRule.
    m_tmrScheduler.setInterval(59000);
    On(&m_tmrScheduler, &QTimer::timeout, [this] { tmrSchedulerTimer(); });
    // Single shot, started on hide. While a check is active and the window hidden it restarts
    // itself, so the browser is released only after the check ends or once the window is shown
    // again.
    m_tmrBrowserRelease.setSingleShot(true);
    m_tmrBrowserRelease.setInterval(BrowserReleaseDelayMs);
    connect(&m_tmrBrowserRelease, &QTimer::timeout, this, [this] {
        // A check under way keeps it until it ends.
        if (m_checkSession.Active() && !isVisible())
            m_tmrBrowserRelease.start();
        else
            ReleaseBrowser();
    });
    m_actionIdle.setInterval(ActionIdleIntervalMs);
    connect(&m_actionIdle, &QTimer::timeout, m_actions, &TActionList::UpdateAll);

    On(ui->cbAutoDetectPlan, &QCheckBox::toggled, [this] { cbAutoDetectPlanClick(); });
    On(ui->cbEnableConnScheduler, &QCheckBox::toggled, [this] { cbEnableConnSchedulerClick(); });
    On(ui->cbAutoRun, &QCheckBox::toggled, [this] { cbAutoRunClick(); });
    On(ui->cmboPlan, &QComboBox::activated, [this] { cmboPlanChange(); });
    // The user's edits and picks only; the program's own changes of the text raise nothing. The
    // handler runs once the drop-down has completed what was typed.
    connect(ui->eUserID->lineEdit(), &QLineEdit::textEdited, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_actions->RunGuarded([this] { eUserIDChange(); }); }, Qt::QueuedConnection);
    });
    On(ui->eUserID, &QComboBox::activated, [this] { eUserIDChange(); });
    On(ui->sbDelete, &QToolButton::clicked, [this] { sbDeleteClick(); });
    On(ui->BtnAdminAdd, &QPushButton::clicked, [this] { BtnAdminAddClick(); });
    On(ui->BtnAdminDel, &QPushButton::clicked, [this] { BtnAdminDelClick(); });
    On(ui->BtnLoadDefaults, &QPushButton::clicked, [this] { BtnLoadDefaultsClick(); });
    On(ui->BtnDonate, &QPushButton::clicked, [this] { BtnDonateClick(); });
    On(ui->BtnDefaultTimings, &QPushButton::clicked, [this] { BtnDefaultTimingsClick(); });
    // Opening the Browser page by hand brings the browser; the program's own page changes do not.
    connect(ui->pgControl->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (ui->pgControl->widget(index) == ui->tsbrowser)
            m_actions->RunGuarded([this] { WB(); });
    });
    // The href is the link's number, as built by CreditsText. An href that is not a number passes
    // -1 and an empty text.
    connect(ui->JvLLAbout, &QLabel::linkActivated, this, [this](const QString& href) {
        bool ok = false;
        const int number = href.toInt(&ok);
        const QString text = ok ? CreditLinks().value(number).text : QString();
        m_actions->RunGuarded([&] { JvLLAboutLinkClick(ok ? number : -1, text); });
    });

    CreateAutoChecks();
    m_tmrHide.start();
    FormCreate();
}

// Wires the automatic checks to the window through callbacks: the clock, the interval from the
// Alerts page, the user's last check from history, whether a check session is active, and whether
// the window shows its Browser page. The last callback starts a check through Update and returns
// false without doing anything when the user ID or password is empty.
void TfrmMain::CreateAutoChecks()
{
    m_autoChecks = new TAutoChecks(
        {m_env.now, [this] { return m_alertsPage->Options().CheckEveryHours(); },
         [this] { return History().LastCheck(ui->eUserID->currentText()); },
         [this] { return m_checkSession.Active(); },
         [this] { return isVisible() && !isMinimized() && ui->pgControl->currentWidget() == ui->tsbrowser; },
         [this] {
             if (ui->eUserID->currentText().isEmpty() || ui->ePassword->text().isEmpty())
                 return false;
             m_actions->RunGuarded([this] { m_acnUpdate->Execute(); });
             return true;
         }},
        this);
    // Looked at again once the check's handlers are done with it.
    m_checkSession.SetOnEnd([this] {
        QMetaObject::invokeMethod(
            m_autoChecks, [this] { m_autoChecks->Reconsider(); }, Qt::QueuedConnection);
    });
    // Any change of page is reported to the automatic checks as HoldEnded.
    connect(ui->pgControl, &QTabWidget::currentChanged, m_autoChecks, &TAutoChecks::HoldEnded);
    connect(m_alertsPage, &TAlertsPage::Changed, this,
            [this] { m_actions->RunGuarded([this] { AlertOptionsChanged(); }); });
}

// Options are saved only when the settings were read without error. The tray icon is redrawn
// because the quota-icon option may have changed, and the automatic checks look again at the new
// interval.
void TfrmMain::AlertOptionsChanged()
{
    if (!m_restoreFailed)
        m_alertsPage->SaveChanges(*m_storage);
    ApplyTrayIcon();
    m_autoChecks->Reconsider();
}

// The quota icon is used only when its option is on and the last summary had a plan with a quota.
// Otherwise the window's own icon is shown.
void TfrmMain::ApplyTrayIcon()
{
    if (m_alertsPage->Options().quotaIcon && m_quotaShown)
        m_trayIcon->SetIcon(TQuotaIcon::Icon(m_quotaShown->progress, m_quotaShown->max));
    else
        m_trayIcon->SetIcon(windowIcon());
}

// m_checkAtStart is read and cleared by tmrHideTimer.
void TfrmMain::CheckNow()
{
    // During the start the check waits for the settings and the tray; Auto Update may run it anyway.
    if (m_tmrHide.isActive())
        m_checkAtStart = true;
    else
        m_acnUpdate->Execute();
}

// SettleAlerts hands the callback the marks already fired for this user and month. The callback
// decides on an alert and returns the marks to record, or none. The notification is shown only
// when the history returned the settled marks and an alert was decided.
void TfrmMain::RaiseUsageAlert(const QString& month, double usedGB)
{
    const QString userId = ui->eUserID->currentText();
    const UsageAlerts::TCheck check{userId, ui->cmboPlan->currentIndex(), ui->rgMonth->ItemIndex(), usedGB,
                                    m_env.now().date()};
    std::optional<UsageAlerts::TAlert> alert;
    // Decided and marked in one step of the history, so that no other program of ours fires it too.
    // A history that cannot be used raises nothing: without its marks the alert would come every time.
    const std::optional<QStringList> marked =
        History().SettleAlerts(userId, month, m_env.now(), [&](const QStringList& fired) {
            alert = UsageAlerts::Decide(check, m_alertsPage->Options().rules, fired, m_regional);
            return alert ? alert->marks : QStringList();
        });
    if (marked && alert)
        m_trayIcon->ShowNotification(alert->title, alert->text, TNotifyIcon::Warning, 20);
}

// QObject::disconnect with a null signal removes every connection from that child to this window.
TfrmMain::~TfrmMain()
{
    // The controls still report focus changes and edits while QWidget takes them down, after the
    // handlers' state is gone: they reach no handler any more.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// Update is bound to F5. Adding each action to the window makes its shortcut work with
// Qt::WindowShortcut anywhere inside the window.
void TfrmMain::CreateActions()
{
    m_actions = new TActionList([this](const QString& text) { m_env.messageBoxes->ShowError(text); }, this);
    m_acnUpdate =
        m_actions->Add(QStringLiteral("acnUpdate"), QStringLiteral("Update"), QKeySequence(Qt::Key_F5));
    m_acnHide = m_actions->Add(QStringLiteral("acnHide"), QStringLiteral("&Hide"));
    m_acnShow = m_actions->Add(QStringLiteral("acnShow"), QStringLiteral("Show"));
    m_acnExit = m_actions->Add(QStringLiteral("acnExit"), QStringLiteral("E&xit"));
    m_acnConnect = m_actions->Add(QStringLiteral("acnConnect"), QStringLiteral("Connect"));
    m_acnDisconnect = m_actions->Add(QStringLiteral("acnDisconnect"), QStringLiteral("Disconnect"));
    m_acnRasRefresh = m_actions->Add(QStringLiteral("acnRasRefresh"), QStringLiteral("Refresh"));
    m_acnCheckUpdates =
        m_actions->Add(QStringLiteral("acnCheckUpdates"), QStringLiteral("Check For Updates"));
    // Connect, Disconnect and Refresh are put in the "RAS" category.
    for (TAction* ras : {m_acnConnect, m_acnDisconnect, m_acnRasRefresh})
        ras->SetCategory(QStringLiteral("RAS"));
    // The window takes the shortcuts, wherever the focus is inside it.
    for (TAction* action : m_actions->Actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    m_acnHide->SetOnExecute([this] { acnHideExecute(); });
    m_acnShow->SetOnExecute([this] { acnShowExecute(); });
    m_acnExit->SetOnExecute([this] { acnExitExecute(); });
    m_acnCheckUpdates->SetOnExecute([this] { acnCheckUpdatesExecute(); });
    m_acnUpdate->SetOnExecute([this] { acnUpdateExecute(); });
    // Connect and Disconnect get update handlers, which set their enabled state each time
    // UpdateAll runs.
    m_acnConnect->SetOnUpdate([this](TAction& action) { acnConnectUpdate(action); });
    m_acnConnect->SetOnExecute([this] { acnConnectExecute(); });
    m_acnDisconnect->SetOnUpdate([this](TAction& action) { acnDisconnectUpdate(action); });
    m_acnDisconnect->SetOnExecute([this] { acnDisconnectExecute(); });
    m_acnRasRefresh->SetOnExecute([this] { acnRasRefreshExecute(); });

    // Binding ties each button to its action, so clicking the button executes the action through
    // the list.
    m_actions->Bind(ui->BtnUpdate, m_acnUpdate);
    m_actions->Bind(ui->BtnHide, m_acnHide);
    m_actions->Bind(ui->BtnExit, m_acnExit);
    m_actions->Bind(ui->BtnRefreshRas, m_acnRasRefresh);
    m_actions->Bind(ui->BtnConnect, m_acnConnect);
    m_actions->Bind(ui->BtnDisconnect, m_acnDisconnect);
    m_actions->Bind(ui->BtnHome, m_acnCheckUpdates);
}

// Uses the injected dialer or creates the system dialer, which the window then owns. TDialControl
// appends its log lines to mRasLog.
void TfrmMain::CreateDialer()
{
    IDialer* dialer = m_env.dialer;
    if (!dialer) {
        m_ownDialer = CreateSystemDialer();
        dialer = m_ownDialer.get();
    }
    m_dialControl = std::make_unique<TDialControl>(
        *dialer, m_env.now, m_regional, [this](const QString& line) { ui->mRasLog->appendPlainText(line); });
    On(dialer, &IDialer::ConnectDevice, [this] { JvRasDialConnectDevice(); });
    On(dialer, &IDialer::Authenticated, [this] { JvRasDialAuthenticated(); });
    On(dialer, &IDialer::Connected, [this] { JvRasDialConnected(); });
    On(dialer, &IDialer::Disconnected, [this] { JvRasDialDisconnected(); });
    // The arguments are captured by reference, which holds because RunGuarded runs the handler
    // before the slot returns.
    connect(dialer, &IDialer::DialRefused, this, [this](const QString& entryName, const QString& reason) {
        m_actions->RunGuarded([&] { JvRasDialRefused(entryName, reason); });
    });
}

void TfrmMain::CreateTrayIcon()
{
    m_ppMenu = new QMenu(this);
    m_ppMenu->setObjectName(QStringLiteral("ppMenu"));
    m_ppMenu->addAction(m_acnShow);
    m_ppMenu->addAction(m_acnUpdate);
    m_ppMenu->addSeparator();
    m_ppMenu->addAction(m_acnDisconnect);
    m_ppMenu->addSeparator();
    m_ppMenu->addAction(m_acnCheckUpdates);
    m_ppMenu->addSeparator();
    m_ppMenu->addAction(m_acnExit);
    // Update is the default item, drawn bold.
    m_ppMenu->setDefaultAction(m_acnUpdate);
    QFont bold = m_acnUpdate->font();
    bold.setBold(true);
    m_acnUpdate->setFont(bold);
    // Refreshes the enabled states just before the menu opens, so Disconnect reflects the dialer
    // at that moment.
    connect(m_ppMenu, &QMenu::aboutToShow, m_actions, &TActionList::UpdateAll);

    m_trayIcon = new TTrayIcon(this, this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    if (m_env.notifications)
        m_trayIcon->SetNotificationSink(m_env.notifications);
    m_trayIcon->SetApplicationName(AppTexts::DisplayName);
    if (m_env.desktop)
        m_trayIcon->SetDesktopOffer(*m_env.desktop);
    // Notifications that cannot be delivered appear in the window's message bar, but only while
    // the window is visible.
    connect(m_trayIcon, &TTrayIcon::Undelivered, this, &TfrmMain::ShowMessageBar);
    m_trayIcon->SetIcon(windowIcon());
    m_trayIcon->SetPopupMenu(m_ppMenu);
    m_trayIcon->SetHint(AppTexts::ApplicationTitle);
    On(m_trayIcon, &TTrayIcon::DblClick, [this] { TrayIcon1DblClick(); });
    On(m_trayIcon, &TTrayIcon::MinimizeToTray, [this] { TrayIcon1MinimizeToTray(); });
    m_trayIcon->SetIconVisible(true);
}

// Picks the settings file: the one given in env, or a name derived from the settings folder and
// the executable path, after a legacy file has been copied in. It then creates the storage,
// password keeper and accounts on top of that file. The window's values are not read here but on
// the first show. The start ends on the Browser page, and tmrHideTimer later switches to Summary.
void TfrmMain::FormCreate()
{
    ui->VersionLabel->setText(
        AppTexts::FormatTemplate(AppTexts::VersionLabelTemplate, AppTexts::FileVersion()));
    const QString folder = SettingsLocation::Folder(m_env.configHome);
    SettingsLocation::EnsureFolder(folder);
    if (m_env.settingsFile.isEmpty()) {
        m_settingsFileName = SettingsLocation::FileName(folder, m_env.executablePath);
        SettingsLocation::CopyLegacyFile(m_env.executablePath, m_settingsFileName);
    } else {
        m_settingsFileName = m_env.settingsFile;
    }
    m_storage = std::make_unique<TSettingsStorage>(m_settingsFileName);
    m_storage->TidyAtStart();
    m_passwords = std::make_unique<TPasswordKeeper>(*m_storage, m_env.passwordVault, m_env.cipherKey,
                                                    [this] { TellPasswordStoredScrambled(); });
    m_accounts = std::make_unique<TAccounts>(*m_storage, *m_passwords);
    FillMonths();
    ShowVersion();
    ShowPlanInfo();
    ApplySchedulerRule();
    ui->pgControl->setCurrentWidget(ui->tsbrowser);
}

// Both texts are used as templates, and the version is put into them in place.
void TfrmMain::ShowVersion()
{
    const QString version = AppTexts::FileVersion();
    ui->lblNameVer->setText(AppTexts::FormatTemplate(ui->lblNameVer->text(), version));
    setWindowTitle(AppTexts::FormatTemplate(windowTitle(), version));
}

// Index i of m_monthDates is the first day of the month i months before this one. Index 0 is the
// first of this month and index 2 the first of the month two months earlier. The tab order is
// rebuilt because the month radio buttons have just been recreated.
void TfrmMain::FillMonths()
{
    ui->rgMonth->ClearItems();
    m_monthDates.clear();
    const QDate today = m_env.now().date();
    const QDate thisMonth(today.year(), today.month(), 1);
    for (const QString& month : MonthItems(today, m_regional)) {
        m_monthDates.append(thisMonth.addMonths(-static_cast<int>(m_monthDates.size())));
        ui->rgMonth->AddItem(month);
    }
    ui->rgMonth->SetItemIndex(0);
    ApplyTabOrder();
}

void TfrmMain::ApplyTabOrder()
{
    // Reading order: the login and the portal address on the left, the months, the plan and the
    // buttons on the right, then the pages.
    QList<QWidget*> order{ui->eUserID,         ui->sbDelete,    ui->ePassword,  ui->cmboAdminURL,
                          ui->BtnLoadDefaults, ui->BtnAdminAdd, ui->BtnAdminDel};
    for (QRadioButton* month : ui->rgMonth->findChildren<QRadioButton*>())
        order.append(month);
    order += {ui->cmboPlan,         ui->cbAutoDetectPlan,
              ui->BtnUpdate,        ui->BtnHide,
              ui->BtnExit,          ui->pgControl,
              ui->cbAutoRun,        ui->cbAutoUpdate,
              ui->cbMinimizeToTray, ui->cbEnableConnScheduler,
              ui->cmboConnection,   ui->BtnRefreshRas,
              ui->BtnConnect,       ui->BtnDisconnect,
              ui->dtDisconnect1,    ui->dtReconnect1,
              ui->dtDisconnect2,    ui->cbReconnect,
              ui->dtReconnect2,     ui->BtnDefaultTimings,
              ui->mRasLog,          ui->BtnHome,
              ui->BtnDonate};
    // Links each widget to the next one, so the tab sequence follows the list from start to end.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmMain::ShowPlanInfo()
{
    ui->lblBWPlanInfo->setText(UtilProcs::PlanInfoText(ui->cmboPlan->currentIndex(), m_regional));
}

// Fills empty volumes in the usage record, then computes every text from it, the selected plan,
// month and gauge maximum. The balance caption and its colour change only when the summary
// provides them, otherwise they keep their last values. The colour goes to both balance labels.
// The tray hint, and a notification when notify is set, follow. Settings and the hint are then
// written in one batch.
void TfrmMain::ShowSummary(bool notify)
{
    FillEmptyVolumes(m_usageRecord);
    ShowPlanInfo();
    const TSummary summary =
        ComputeSummary(m_usageRecord, ui->cmboPlan->currentIndex(), ui->eUserID->currentText(),
                       ui->rgMonth->ItemIndex(), m_env.now(), ui->gUsed->MaxValue(), m_regional);

    ui->lblCharged->setText(summary.lblCharged);
    ui->lblTotalUsed->setText(summary.lblTotalUsed);
    ui->lblTx->setText(summary.lblTx);
    ui->lblRx->setText(summary.lblRx);
    ui->lblAvg->setText(summary.lblAvg);
    ui->lblUsgSumm->setText(summary.lblUsgSumm);
    if (summary.lblBal)
        ui->lblBal->setText(*summary.lblBal);
    if (summary.BalanceColor) {
        const TColor c = *summary.BalanceColor;
        for (QLabel* label : {ui->lblBal, ui->lblBalBW}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(c.R, c.G, c.B));
            label->setPalette(palette);
        }
    }
    ui->lblBalBW->setText(summary.lblBalBW);
    ui->lblBalAvgPerDay->setText(summary.lblBalAvgPerDay);
    ui->lblDaysRem->setText(summary.lblDaysRem);
    ui->gUsed->SetMaxValue(summary.GaugeMax);
    ui->gUsed->SetProgress(summary.GaugeProgress);
    ui->gUsed->SetForeColor(QColor(summary.GaugeColor.R, summary.GaugeColor.G, summary.GaugeColor.B));
    ui->lblPlanChargeVal->setText(summary.lblPlanChargeVal);
    ui->lblExcessChargeVal->setText(summary.lblExcessChargeVal);
    ui->lblTotalChargeVal->setText(summary.lblTotalChargeVal);
    ui->lblStaxAmt->setText(summary.lblStaxAmt);
    ui->lblTotalAmtInclTax->setText(summary.lblTotalAmtInclTax);

    // The tray shows the share of a quota; an unlimited plan (or none) has none to show.
    if (UtilProcs::PlanQuotaMB(ui->cmboPlan->currentIndex()) > 0)
        m_quotaShown = TQuotaShown{summary.GaugeProgress, summary.GaugeMax};
    else
        m_quotaShown.reset();
    ApplyTrayIcon();
    m_trayIcon->SetHint(summary.Hint);
    if (notify)
        m_trayIcon->ShowNotification(summary.NotificationTitle, summary.Hint, TNotifyIcon::Information, 20);
    if (isVisible())
        m_trayIcon->ShowFromTray();
    // One change of the file: the settings, and the hint in a section of its own after the window's,
    // so that the command line can show it later.
    m_storage->Batch([&] {
        SaveSettings();
        m_storage->WriteString(SummaryHintPath, summary.Hint);
    });
}

// Emits SettingsSaved only when it has actually written.
void TfrmMain::SaveSettings()
{
    // Nothing came back from a file that could not be read: saving would write defaults over it.
    if (m_restoreFailed)
        return;
    WriteSettings();
    emit SettingsSaved();
}

void TfrmMain::WriteSettings()
{
    // One change of the file, however many values go into it.
    m_storage->Batch([&] {
        m_storage->WriteInteger(FormVersionPath, 0);
        // Like the window's properties, the password goes over the file's only when it changed here, or
        // when the file still holds it scrambled as this program left it (so that it moves into a keyring).
        const QString password = ui->ePassword->text();
        const std::optional<QString> stored = m_storage->ReadRaw(PassPath);
        // The password is written in three cases: it differs from the last value read or written,
        // nothing is stored under the key, or the stored value is non-empty and its bytes are the
        // same as when this window last synced them. If the stored bytes changed in the file since
        // then and the password was not edited here, the file's value is left alone.
        if (password != m_syncedPassword || !stored ||
            (!stored->isEmpty() && m_storage->ReadBytes(PassPath, {}) == m_syncedPassBytes)) {
            m_passwords->Save(PassPath, CurrentPasswordVaultKey, password);
            m_syncedPassword = password;
            // Records the bytes as now stored, for the comparison in the next call.
            m_syncedPassBytes = m_storage->ReadBytes(PassPath, {});
        }
        m_storedSync.Save(*this, *m_storage);
    });
}

void TfrmMain::RestoreSettings()
{
    // The Alerts page is loaded first, so it gets its options even when the FormVersion check
    // below stops the restore.
    m_alertsPage->Load(*m_storage);
    if (const std::optional<QString> formVersion = m_storage->ReadRaw(FormVersionPath)) {
        const std::optional<int> version = StringToInt(*formVersion);
        if (!version) {
            m_restoreFailed = true;
            // m_restoreFailed then stops every later save, and showEvent shows this message in an
            // error box.
            throw std::runtime_error(
                QStringLiteral("'%1' is not a valid integer value").arg(*formVersion).toStdString());
        }
        if (*version < 0)
            return;
    }
    m_storedSync.Restore(*this, *m_storage, m_regional);
    if (const std::optional<QString> password = m_passwords->Load(PassPath, CurrentPasswordVaultKey)) {
        ui->ePassword->setText(*password);
        m_syncedPassword = *password;
        m_syncedPassBytes = m_storage->ReadBytes(PassPath, {});
    } else {
        // No password was ever saved: the first three characters of the user ID stand in for it.
        const QByteArray standIn = ui->eUserID->currentText().left(3).toUtf8();
        ui->ePassword->setText(QString::fromUtf8(Unscramble(standIn, m_env.cipherKey)));
    }
}

void TfrmMain::TellPasswordStoredScrambled()
{
    m_trayIcon->ShowNotification(QStringLiteral("Password storage"),
                                 QStringLiteral("No system keyring answered, so your password is kept in the "
                                                "settings file, only scrambled, not encrypted."),
                                 TNotifyIcon::Information, 10);
}

// Only runs the scheduler timer while the option is ticked and the dial group is not hidden.
// Calling this repeatedly does not restart a timer that is already running.
void TfrmMain::ApplySchedulerRule()
{
    // Visible here is the group's own flag: the window itself may not be on screen yet.
    const bool run = ui->cbEnableConnScheduler->isChecked() && !ui->gbRasDial->isHidden();
    if (!run)
        m_tmrScheduler.stop();
    else if (!m_tmrScheduler.isActive())
        m_tmrScheduler.start();
}

// The one-time step after the start. It switches to Summary, hides to the tray when asked, and
// runs Update when auto-update is on or a "check now" arrived during the start. It clears that
// request, starts the automatic checks and returns free memory.
void TfrmMain::tmrHideTimer()
{
    m_tmrHide.stop();
    ui->pgControl->setCurrentWidget(ui->tsSummary);
    if (ui->cbMinimizeToTray->isChecked()) {
        m_trayIcon->HideToTray();
        m_trayIcon->SetIconVisible(true);
        m_trayIcon->RefreshTrayIcon();
    }
    if (ui->cbAutoUpdate->isChecked() || m_checkAtStart)
        m_acnUpdate->Execute();
    m_checkAtStart = false;
    m_autoChecks->Start();
    ReturnFreeMemory();
}

void TfrmMain::TrayIcon1DblClick()
{
    m_acnUpdate->Execute();
}

void TfrmMain::TrayIcon1MinimizeToTray()
{
    SaveSettings();
    m_trayIcon->RefreshTrayIcon();
}

// Always returns false, so closeEvent refuses the close. The window is hidden to the tray instead,
// after settings are saved.
bool TfrmMain::FormCloseQuery()
{
    SaveSettings();
    m_trayIcon->HideToTray();
    m_trayIcon->RefreshTrayIcon();
    return false;
}

void TfrmMain::acnHideExecute()
{
    m_trayIcon->HideToTray();
    m_trayIcon->RefreshTrayIcon();
}

void TfrmMain::acnShowExecute()
{
    ui->pgControl->setCurrentWidget(ui->tsSummary);
    m_trayIcon->ShowFromTray();
}

void TfrmMain::acnExitExecute()
{
    // exit() rather than quit(): quit() would ask the window to close, and closing only hides it.
    QCoreApplication::exit(0);
}

// Only a Run mode with checkNow starts a check. Help, version, errors and plain starts just show
// the window.
void TfrmMain::JvAppInstCmdLineReceived(const QStringList& cmdLine)
{
    // A launcher's "check now" runs the check where the window is; anything else shows the window.
    const TCommandLine asked = ParseCommandLine(cmdLine);
    if (asked.mode == TCommandLine::TMode::Run && asked.checkNow)
        CheckNow();
    else
        m_acnShow->Execute();
}

void TfrmMain::WMQueryEndSession()
{
    // The session may end whatever the close request decided.
    FormCloseQuery();
}

void TfrmMain::cbAutoDetectPlanClick()
{
    ui->cmboPlan->setEnabled(!ui->cbAutoDetectPlan->isChecked());
}

void TfrmMain::cbEnableConnSchedulerClick()
{
    ShowPlanInfo();
    ApplySchedulerRule();
}

// With auto-detect on, the plan box is disabled. With it off, a manual pick recomputes the summary
// without a notification.
void TfrmMain::cmboPlanChange()
{
    if (!ui->cbAutoDetectPlan->isChecked())
        ShowSummary(false);
}

void TfrmMain::cbAutoRunClick()
{
    TAutorun autorun(m_env.configHome);
    if (ui->cbAutoRun->isChecked())
        autorun.Enable(m_env.executablePath);
    else
        autorun.Disable(m_env.executablePath);
}

// The account is saved even for a blank ID, but only an ID with visible characters joins the list.
// MatchFixedString compares without case, so "ABC" counts as already listed when "abc" is there.
void TfrmMain::SaveAccount()
{
    const QString userId = ui->eUserID->currentText();
    m_accounts->Save(userId, ui->ePassword->text(), ui->cmboAdminURL->currentText(),
                     ui->cmboPlan->currentIndex());
    const bool listed = ui->eUserID->findText(userId, Qt::MatchFixedString) >= 0;
    if (!listed && !userId.trimmed().isEmpty()) {
        // Adding an item must not replace the typed text.
        const QSignalBlocker quiet(ui->eUserID);
        ui->eUserID->addItem(userId);
        ui->eUserID->setEditText(userId);
    }
    // The list entry goes with the account: a check may end without any later save.
    SaveUserIdList();
}

// When the section already exists, only the user ID list key is written, leaving the other values
// as they were last saved.
void TfrmMain::SaveUserIdList()
{
    if (m_restoreFailed)
        return;
    // A file without the window's settings gets them all first, in their usual order.
    if (!m_storage->SectionExists(QStringLiteral("frmMain")))
        WriteSettings();
    else
        m_storedSync.Save(*this, *m_storage, QStringLiteral("frmMain\\eUserID_Items"));
}

// A stored plan index outside the plan box's range selects no plan. An account with no plan index
// leaves the current plan unchanged.
void TfrmMain::eUserIDChange()
{
    const TAccounts::TLoaded account = m_accounts->Load(ui->eUserID->currentText());
    ui->ePassword->setText(account.password);
    ui->cmboAdminURL->setEditText(account.portalAddress);
    if (account.planIndex) {
        const int plan = *account.planIndex;
        ui->cmboPlan->setCurrentIndex(plan >= 0 && plan < ui->cmboPlan->count() ? plan : -1);
    }
}

// The current item is removed only when its text matches exactly. Otherwise an exact,
// case-sensitive search picks the item to remove. The list is saved before the password and the ID
// box are cleared.
void TfrmMain::sbDeleteClick()
{
    const QString userId = ui->eUserID->currentText();
    m_accounts->Delete(userId);
    // An ID completed as it was typed counts as picked from the list, like one chosen with the mouse.
    int selected = ui->eUserID->currentIndex();
    if (selected < 0 || ui->eUserID->itemText(selected) != userId)
        selected = ui->eUserID->findText(userId, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (selected >= 0)
        ui->eUserID->removeItem(selected);
    SaveUserIdList();
    ui->ePassword->clear();
    ui->eUserID->setCurrentIndex(-1);
    ui->eUserID->setEditText(QString());
}

// On an empty box, addItem makes the new item current, which would replace the text, so the typed
// text is set again.
void TfrmMain::BtnAdminAddClick()
{
    const QString text = ui->cmboAdminURL->currentText();
    ui->cmboAdminURL->addItem(text);
    ui->cmboAdminURL->setEditText(text);
}

// Removes the first item that matches without regard to case. The box then shows the first
// remaining item, or stays empty when none is left.
void TfrmMain::BtnAdminDelClick()
{
    const int found = ui->cmboAdminURL->findText(ui->cmboAdminURL->currentText(), Qt::MatchFixedString);
    if (found >= 0)
        ui->cmboAdminURL->removeItem(found);
    ui->cmboAdminURL->setCurrentIndex(-1);
    ui->cmboAdminURL->setEditText(QString());
    if (ui->cmboAdminURL->count() > 0)
        ui->cmboAdminURL->setEditText(ui->cmboAdminURL->itemText(0));
}

// A trailing slash on the new portal root is dropped before it is added after the old addresses.
// The edit text becomes the first old address.
void TfrmMain::BtnLoadDefaultsClick()
{
    QString newPortal = m_env.newPortalRoot;
    if (newPortal.endsWith(QLatin1Char('/')))
        newPortal.chop(1);
    ui->cmboAdminURL->clear();
    ui->cmboAdminURL->addItems(PortalAddresses::OldPortalAddresses);
    ui->cmboAdminURL->addItem(newPortal);
    ui->cmboAdminURL->setCurrentIndex(-1);
    ui->cmboAdminURL->setEditText(PortalAddresses::OldPortalAddresses.constFirst());
}

// Link 3 has no target in CreditLinks, so its text is the address. Other indices in range use
// their target, and any other number, such as -1, opens an empty target.
void TfrmMain::JvLLAboutLinkClick(int linkNumber, const QString& linkText)
{
    QString target;
    if (linkNumber == 3)
        target = linkText;
    else if (linkNumber >= 0 && linkNumber < CreditLinks().size())
        target = CreditLinks().at(linkNumber).target;
    OpenAddress(target);
}

// Takes what follows "Version: " in the label, matched without case. A label "Build version: 1.2"
// gives "1.2". Without the marker the version is empty and the page still opens with "?ver=".
void TfrmMain::acnCheckUpdatesExecute()
{
    const QString label = ui->VersionLabel->text();
    const QString marker = QStringLiteral("Version: ");
    const qsizetype at = label.indexOf(marker, 0, Qt::CaseInsensitive);
    const QString version = at < 0 ? QString() : label.mid(at + marker.size()).trimmed();
    OpenAddress(AppTexts::HomePageAddress + QStringLiteral("?ver=") + version);
}

void TfrmMain::BtnDonateClick()
{
    OpenAddress(AppTexts::DonationPageAddress);
}

// When the shell cannot open the target, a message box shows the address instead.
void TfrmMain::OpenAddress(const QString& target)
{
    if (!m_env.shell->Open(target))
        m_env.messageBoxes->ShowMessage(
            QStringLiteral("No program on this desktop could open the address:\n%1").arg(target));
}

// The history file is opened on first use, and the same store serves every later call.
THistoryStore& TfrmMain::History()
{
    if (!m_history)
        m_history = std::make_unique<THistoryStore>(m_env.historyFile);
    return *m_history;
}

// The month key is the selected month's first day in "yyyy-MM" form. The record is added under the
// current user ID, then the History page is refreshed and the alert rules are checked against the
// total.
void TfrmMain::RecordCheck()
{
    // A history that cannot be written never stops a check: the History page tells what is wrong.
    const UtilProcs::TUsageVal val = UtilProcs::UsageValues(m_usageRecord, m_env.now(), m_regional);
    THistoryRecord record;
    record.checkedAt = m_env.now().toUTC();
    record.month = m_monthDates.value(ui->rgMonth->ItemIndex()).toString(QStringLiteral("yyyy-MM"));
    record.downloadGB = val.Download;
    record.uploadGB = val.Upload;
    record.totalGB = val.Total;
    record.chargedGB = val.Charged;
    record.freeGB = val.Free;
    record.lastUpdate = m_usageRecord.LastUpdate;
    record.plan = ui->cmboPlan->currentIndex();
    History().Add(ui->eUserID->currentText(), record);
    m_historyPage->Refresh();
    RaiseUsageAlert(record.month, record.totalGB);
}

// Creates the browser on first use and throws if it cannot be started. The view goes into WBHost,
// which gets a margin-free layout if it has none. Both portal flows are built on this browser and
// on m_checkSession, so ReleaseBrowser must reset them before it deletes the browser.
IBrowser* TfrmMain::WB()
{
    if (m_browser)
        return m_browser;
    QString error;
    m_browser = m_env.createBrowser(this, &error);
    if (!m_browser)
        throw std::runtime_error(("The embedded browser could not be started: " + error).toStdString());
    QLayout* layout = ui->WBHost->layout();
    if (!layout) {
        layout = new QVBoxLayout(ui->WBHost);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(m_browser->View());
    connect(m_browser, &IBrowser::DocumentComplete, this,
            [this](const QString& url) { m_actions->RunGuarded([&] { WBDocumentComplete(url); }); });
    connect(m_browser, &IBrowser::NavigateError, this, [this](const QString& url, int status) {
        m_actions->RunGuarded([&] { WBNavigateError(url, status); });
    });
    connect(m_browser, &IBrowser::PageDialog, this,
            [this](const QString& text) { m_env.messageBoxes->NotePageDialog(text); });
    m_newPortal =
        std::make_unique<TNewPortalFlow>(*m_browser, *m_portalWindow, m_checkSession, m_env.newPortalRoot);
    m_oldPortal = std::make_unique<TOldPortalFlow>(*m_browser, *m_portalWindow, m_checkSession);
    return m_browser;
}

// Switches to the Browser page and refuses to start without both a user ID and a password. When no
// portal address is set, the default addresses are loaded by clicking the button. The account is
// saved and the session begins before the path is chosen. A hidden or minimized window with a walk
// helper checks in that helper, after freeing the in-window browser. Otherwise the in-window
// browser navigates to the address.
void TfrmMain::acnUpdateExecute()
{
    ui->pgControl->setCurrentWidget(ui->tsbrowser);
    // Empty means no characters at all: blanks are a user ID like any other.
    if (ui->eUserID->currentText().isEmpty() || ui->ePassword->text().isEmpty()) {
        m_env.messageBoxes->ShowMessage(MissingLoginText);
        return;
    }
    m_trayIcon->SetHint(QStringLiteral("Retrieving Data.Please Wait.."));
    m_trayIcon->ShowNotification(QStringLiteral("Retrieving Data"), QStringLiteral("Please Wait.."),
                                 TNotifyIcon::Information, 10);
    if (ui->cmboAdminURL->currentText().isEmpty())
        ui->BtnLoadDefaults->click();
    SaveAccount();
    m_checkSession.Begin();
    // A new Update starts afresh: a walk under way in the helper goes.
    if (m_hiddenCheck)
        m_hiddenCheck->Stop();
    if (!m_env.walkHelper.isEmpty() && (!isVisible() || isMinimized())) {
        ReleaseBrowser(true);
        StartHiddenCheck();
        return;
    }
    IBrowser* browser = nullptr;
    try {
        browser = WB();
    } catch (...) {
        // No browser, no walk: the check ends here rather than stay under way and hold back the next.
        m_checkSession.End();
        throw;
    }
    browser->Navigate(ui->cmboAdminURL->currentText());
}

// The hidden check and its two connections are created once and reused for every later check. A
// finished walk is applied under the portal window's guard, so a throw ends the session. Each
// start passes the request built from the window, the current password and the limits read from
// the settings.
void TfrmMain::StartHiddenCheck()
{
    if (!m_hiddenCheck) {
        m_hiddenCheck = std::make_unique<THiddenCheck>(m_env.walkHelper);
        connect(m_hiddenCheck.get(), &THiddenCheck::Finished, this, [this](const TWalkOutcome& outcome) {
            m_portalWindow->RunGuarded([&] { ApplyWalkOutcome(outcome, *m_portalWindow); });
            // The program goes back to idling in the tray.
            QMetaObject::invokeMethod(this, &ReturnFreeMemory, Qt::QueuedConnection);
        });
        connect(m_hiddenCheck.get(), &THiddenCheck::PageDialog, this,
                [this](const QString& text) { m_env.messageBoxes->NotePageDialog(text); });
    }
    m_hiddenCheck->Start(WalkRequestOf(*m_portalWindow, m_env.newPortalRoot), m_portalWindow->Password(),
                         TCheckLimits::Read(*m_storage));
}

// With now set, the browser is released even while visible or in a check. The flows go first
// because they hold a reference to it.
void TfrmMain::ReleaseBrowser(bool now)
{
    // The browser stays while it is on screen or walks the portal, unless a new check takes over.
    if (!m_browser || (!now && (isVisible() || m_checkSession.Active())))
        return;
    m_newPortal.reset();
    m_oldPortal.reset();
    delete std::exchange(m_browser, nullptr);
}

void TfrmMain::WBDocumentComplete(const QString& url)
{
    // Each loaded page goes either to the new-portal flow, the old-portal flow or the
    // connection-error notification.
    switch (RoutePage(url, PortalAddresses::NewPortalLabel)) {
    case TPageRoute::ConnectionError:
        ShowErrorNotification(ConnectionErrorText);
        break;
    case TPageRoute::NewPortal:
        NewPortalStep(url);
        break;
    case TPageRoute::OldPortal:
        OldPortalStep(url);
        break;
    }
}

void TfrmMain::WBNavigateError(const QString&, int)
{
    ShowErrorNotification(ConnectionErrorText);
}

// The bar is created on first use and reused afterwards.
void TfrmMain::ShowMessageBar(const TTrayNotification& notification)
{
    if (!isVisible())
        return;
    if (!m_messageBar)
        m_messageBar = new TMessageBar(this);
    m_messageBar->Show(notification);
}

void TfrmMain::ShowErrorNotification(const QString& text)
{
    // Every error notification ends the check under way.
    m_checkSession.End();
    m_trayIcon->SetHint(text);
    m_trayIcon->ShowNotification(QStringLiteral("Error"), text, TNotifyIcon::Error, 10);
}

// WB() makes sure the browser and both flows exist before the step runs.
void TfrmMain::NewPortalStep(const QString& url)
{
    WB();
    m_newPortal->Step(url);
}

void TfrmMain::OldPortalStep(const QString& url)
{
    WB();
    m_oldPortal->Step(url);
}

void TfrmMain::acnConnectUpdate(TAction& action)
{
    action.setEnabled(m_dialControl->CanConnect(ui->cmboConnection->currentText()));
}

void TfrmMain::acnConnectExecute()
{
    m_dialControl->Connect(ui->cmboConnection->currentText());
}

void TfrmMain::acnDisconnectUpdate(TAction& action)
{
    action.setEnabled(m_dialControl->CanDisconnect());
}

void TfrmMain::acnDisconnectExecute()
{
    m_dialControl->Disconnect();
}

// The box's signals are blocked while it is rebuilt. When the refreshed text is not in the list,
// findText gives -1 and no item is selected, but the text is still set.
void TfrmMain::acnRasRefreshExecute()
{
    const TDialControl::TRefreshed refreshed = m_dialControl->Refresh(ui->cmboConnection->currentText());
    // The program's own change of the list and text raises no change handler.
    const QSignalBlocker quiet(ui->cmboConnection);
    ui->cmboConnection->clear();
    ui->cmboConnection->addItems(refreshed.items);
    ui->cmboConnection->setCurrentIndex(ui->cmboConnection->findText(refreshed.text, Qt::MatchExactly));
    ui->cmboConnection->setEditText(refreshed.text);
}

void TfrmMain::JvRasDialConnectDevice()
{
    m_dialControl->LogConnectDevice();
}

void TfrmMain::JvRasDialAuthenticated()
{
    m_dialControl->LogAuthenticated();
}

void TfrmMain::JvRasDialConnected()
{
    m_dialControl->LogConnected();
}

void TfrmMain::JvRasDialDisconnected()
{
    m_dialControl->LogDisconnected();
}

void TfrmMain::JvRasDialRefused(const QString& entryName, const QString& reason)
{
    m_dialControl->LogDialRefused(entryName, reason);
}

// Each tick hands the scheduler the window's controls and the two dial actions together with the
// clock.
void TfrmMain::tmrSchedulerTimer()
{
    TSchedulerSeat seat(*ui, *m_acnConnect, *m_acnDisconnect);
    NightSchedulerTick(seat, m_env.now);
}

// Only the time of day changes. For example, a picker on some date set to 01:00 keeps that date
// with the default time.
void TfrmMain::BtnDefaultTimingsClick()
{
    // Each picker keeps its date.
    for (const auto& [which, time] : DefaultTimings()) {
        QDateTimeEdit* picker = TSchedulerSeat::Picker(*ui, which);
        picker->setDateTime(QDateTime(picker->date(), time));
    }
}

void TfrmMain::FormDestroy()
{
    // Whatever changed since the last save is kept; the storage writes nothing that is already there.
    SaveSettings();
}

// canClose is whatever FormCloseQuery returns, which is false, so the close event is ignored and
// the window stays hidden in the tray.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    m_actions->RunGuarded([&] { canClose = FormCloseQuery(); });
    event->setAccepted(canClose);
}

// Settings are restored only on the first show, once the window and its pages exist. A restore
// error is shown later through a queued call. Every show refreshes the actions, starts the idle
// refresh and cancels a pending browser release.
void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        try {
            RestoreSettings();
        } catch (const std::exception& e) {
            // The box waits for the program's own event loop: opened here, inside the first showing,
            // it would hold up the start, and the session's end and signals with it.
            const QString text = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(
                this, [this, text] { m_env.messageBoxes->ShowError(text); }, Qt::QueuedConnection);
        }
    }
    m_actions->UpdateAll();
    m_actionIdle.start();
    m_tmrBrowserRelease.stop();
}

// Stops the idle refresh, ends the automatic checks' hold and, when a browser exists, starts the
// delay after which it is released.
void TfrmMain::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_actionIdle.stop();
    m_autoChecks->HoldEnded();
    if (m_browser)
        m_tmrBrowserRelease.start();
}
