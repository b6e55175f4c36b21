#include "uOrvane.h"

#include "AppTexts.h"
#include "MessageBoxes.h"
#include "PortalAddresses.h"
#include "TrayIcon.h"
#include "ui_uOrvane.h"
#include "UtilProcs.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace {

// The tray and window icon: a small gauge, drawn so that no image file has to ship.
QIcon AppIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(10, 36, 44, 14));
    painter.setBrush(QColor(0, 255, 0));
    painter.drawRect(QRectF(12, 38, 26, 10));
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 26), QPointF(32, 12));
    painter.drawLine(QPointF(32, 12), QPointF(48, 26));
    return QIcon(pixmap);
}

const QString AboutCredits = QStringLiteral(
    "<p><a href=\"0\">&copy; 2026 Tallivue Labs</a><br>"
    "Email: <a href=\"1\">tallivue@orvane.example</a></p>"
    "<p>Free to use for every subscriber; it comes with no warranty of any kind.<br>Thanks to</p>"
    "<p><a href=\"2\">The Qt Project: Qt Core, Qt Widgets, Qt Network, Qt D-Bus, Qt WebEngine</a><br>"
    "Embedded Web Browser from: <a href=\"3\">https://doc.qt.io/qt-6/qtwebengine-index.html</a><br>"
    "<a href=\"4\">The Qt Company for the system tray icon</a><br>"
    "<a href=\"5\">The Qt Company</a></p>");

constexpr int ActionIdleIntervalMs = 500;

} // namespace

template <typename Sender, typename Signal, typename Handler>
void TfrmMain::On(Sender* sender, Signal signal, Handler handler)
{
    connect(sender, signal, this, [this, handler](auto&&...) { m_actions->RunGuarded(handler); });
}

TfrmMain::TfrmMain(TfrmMainEnv env, QWidget* parent)
    : QWidget(parent), m_env(std::move(env)), ui(std::make_unique<Ui::TfrmMain>())
{
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTime(); };
    m_regional = m_env.regional ? *m_env.regional : TRegionalSettings::System();
    if (!m_env.messageBoxes) {
        m_ownMessageBoxes = std::make_unique<TMessageBoxes>(this, AppTexts::ApplicationTitle);
        m_env.messageBoxes = m_ownMessageBoxes.get();
    }
    m_messageBoxes = m_env.messageBoxes;

    ui->setupUi(this);
    setWindowIcon(AppIcon());
    setFixedSize(720, 561);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ui->pgControl->setTabVisible(ui->pgControl->indexOf(ui->tsEmail), false);
    ui->rgMonth->SetColumns(2);
    ui->cmboPlan->addItems(UtilProcs::PlanNames());
    ui->cmboPlan->setCurrentIndex(-1);
    ui->cmboAdminURL->addItems(PortalAddresses::DesignedAddressList());
    ui->cmboAdminURL->setCurrentText(PortalAddresses::NewPortalRoot);
    ui->cmboAdminURL->lineEdit()->setCursorPosition(0);
    ui->JvLLAbout->setText(AboutCredits);
    QPalette disclaimer = ui->lblDisClaimer->palette();
    disclaimer.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
    ui->lblDisClaimer->setPalette(disclaimer);

    CreateActions();
    CreateTrayIcon();

    m_tmrHide.setObjectName(QStringLiteral("tmrHide"));
    m_tmrHide.setInterval(500);
    On(&m_tmrHide, &QTimer::timeout, [this] { tmrHideTimer(); });
    m_tmrScheduler.setObjectName(QStringLiteral("tmrScheduler"));
    m_tmrScheduler.setInterval(59000);
    m_actionIdle.setInterval(ActionIdleIntervalMs);
    connect(&m_actionIdle, &QTimer::timeout, m_actions, &TActionList::UpdateAll);

    On(ui->cbAutoDetectPlan, &QCheckBox::toggled, [this] { cbAutoDetectPlanClick(); });
    On(ui->cbEnableConnScheduler, &QCheckBox::toggled, [this] { cbEnableConnSchedulerClick(); });

    m_tmrHide.start();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateActions()
{
    m_actions = new TActionList([this](const QString& text) { m_messageBoxes->ShowError(text); }, this);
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

    m_actions->Bind(ui->BtnUpdate, m_acnUpdate);
    m_actions->Bind(ui->BtnHide, m_acnHide);
    m_actions->Bind(ui->BtnExit, m_acnExit);
    m_actions->Bind(ui->BtnRefreshRas, m_acnRasRefresh);
    m_actions->Bind(ui->BtnConnect, m_acnConnect);
    m_actions->Bind(ui->BtnDisconnect, m_acnDisconnect);
    m_actions->Bind(ui->BtnHome, m_acnCheckUpdates);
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
    connect(m_ppMenu, &QMenu::aboutToShow, m_actions, &TActionList::UpdateAll);

    m_trayIcon = new TTrayIcon(this, this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    if (m_env.notifications)
        m_trayIcon->SetNotificationSink(m_env.notifications);
    m_trayIcon->SetApplicationName(AppTexts::DisplayName);
    m_trayIcon->SetIcon(windowIcon());
    m_trayIcon->SetPopupMenu(m_ppMenu);
    m_trayIcon->SetHint(AppTexts::ApplicationTitle);
    On(m_trayIcon, &TTrayIcon::DblClick, [this] { TrayIcon1DblClick(); });
    On(m_trayIcon, &TTrayIcon::MinimizeToTray, [this] { TrayIcon1MinimizeToTray(); });
    m_trayIcon->SetIconVisible(true);
}

void TfrmMain::FormCreate()
{
    ui->VersionLabel->setText(
        AppTexts::FormatTemplate(AppTexts::VersionLabelTemplate, AppTexts::FileVersion()));
    FillMonths();
    ShowVersion();
    ShowPlanInfo();
    ApplySchedulerRule();
    ui->pgControl->setCurrentWidget(ui->tsbrowser);
}

void TfrmMain::ShowVersion()
{
    const QString version = AppTexts::FileVersion();
    ui->lblNameVer->setText(AppTexts::FormatTemplate(ui->lblNameVer->text(), version));
    setWindowTitle(AppTexts::FormatTemplate(windowTitle(), version));
}

void TfrmMain::FillMonths()
{
    ui->rgMonth->ClearItems();
    for (const QString& month : MonthItems(m_env.now().date(), m_regional))
        ui->rgMonth->AddItem(month);
    ui->rgMonth->SetItemIndex(0);
}

void TfrmMain::ShowPlanInfo()
{
    ui->lblBWPlanInfo->setText(UtilProcs::PlanInfoText(ui->cmboPlan->currentIndex(), m_regional));
}

void TfrmMain::SaveSettings()
{
    // The settings file is written here once the settings store is attached; the moments of saving
    // are already the program's.
    m_savedSinceStart = true;
    emit SettingsSaved();
}

void TfrmMain::RestoreSettings()
{
    // Runs once, at the first showing; the settings store fills it in.
}

void TfrmMain::ApplySchedulerRule()
{
    // Visible here is the group's own flag: the window itself may not be on screen yet.
    const bool run = ui->cbEnableConnScheduler->isChecked() && !ui->gbRasDial->isHidden();
    if (!run)
        m_tmrScheduler.stop();
    else if (!m_tmrScheduler.isActive())
        m_tmrScheduler.start();
}

void TfrmMain::tmrHideTimer()
{
    m_tmrHide.stop();
    ui->pgControl->setCurrentWidget(ui->tsSummary);
    if (ui->cbMinimizeToTray->isChecked()) {
        m_trayIcon->HideToTray();
        m_trayIcon->SetIconVisible(true);
        m_trayIcon->RefreshTrayIcon();
    }
    if (ui->cbAutoUpdate->isChecked())
        m_acnUpdate->Execute();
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

void TfrmMain::JvAppInstCmdLineReceived(const QStringList&)
{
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

void TfrmMain::FormDestroy()
{
    if (!m_savedSinceStart)
        SaveSettings();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    m_actions->RunGuarded([&] { canClose = FormCloseQuery(); });
    event->setAccepted(canClose);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_actions->RunGuarded([this] { RestoreSettings(); });
    }
    m_actions->UpdateAll();
    m_actionIdle.start();
}

void TfrmMain::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_actionIdle.stop();
}
