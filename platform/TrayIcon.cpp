#include "TrayIcon.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace {

// Cuts to at most maxLength UTF-16 units without leaving half of a surrogate pair at the end.
QString Cut(const QString& text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    int length = maxLength;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

TTrayIcon::TTrayIcon(QWidget* mainWindow, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_tray(new QSystemTrayIcon(this))
{
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit DblClick();
    });
    if (m_mainWindow)
        m_mainWindow->installEventFilter(this);
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::SetHint(const QString& hint)
{
    // The whole hint: the desktop's tooltips have room for every line of a summary.
    m_hint = hint;
    m_tray->setToolTip(m_hint);
}

void TTrayIcon::ShowNotification(const QString& title, const QString& text, TNotifyIcon icon,
                                 int timeoutSeconds)
{
    const TTrayNotification notification{Cut(title, kMaxTitleLength), Cut(text, kMaxTextLength), icon,
                                         timeoutSeconds * 1000};
    if (m_sink) {
        m_sink->Show(notification);
        return;
    }
    // Qt shows nothing and does not fall back when no tray host takes balloons (or the icon is not
    // shown), so choose here.
    if (m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
        QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(notification.title, notification.text,
                            icon == TNotifyIcon::Error ? QSystemTrayIcon::Critical
                                                       : QSystemTrayIcon::Information,
                            notification.timeoutMs);
        return;
    }
    DefaultSink().Show(notification);
}

INotificationSink& TTrayIcon::DefaultSink()
{
    if (!m_desktop)
        m_desktop = std::make_unique<TDesktopNotifications>(
            m_appName.isEmpty() ? QGuiApplication::applicationDisplayName() : m_appName);
    return *m_desktop;
}

void TTrayIcon::HideToTray()
{
    // A hidden top-level window has no taskbar button either.
    if (m_mainWindow)
        m_mainWindow->hide();
}

void TTrayIcon::ShowFromTray()
{
    if (!m_mainWindow)
        return;
    // showNormal also takes off a minimised or maximised state.
    m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void TTrayIcon::RefreshTrayIcon()
{
    m_tray->setIcon(m_tray->icon());
    m_tray->setToolTip(m_hint);
}

void TTrayIcon::SetIconVisible(bool visible)
{
    m_tray->setVisible(visible);
}

bool TTrayIcon::IconVisible() const
{
    return m_tray->isVisible();
}

void TTrayIcon::SetIcon(const QIcon& icon)
{
    m_tray->setIcon(icon);
}

void TTrayIcon::SetPopupMenu(QMenu* menu)
{
    m_tray->setContextMenu(menu);
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow && event->type() == QEvent::WindowStateChange && m_mainWindow->isVisible() &&
        m_mainWindow->isMinimized()) {
        emit MinimizeToTray();
        // Undo the minimise once the window system has finished the state change it is reporting.
        QMetaObject::invokeMethod(this, &TTrayIcon::FinishMinimizeToTray, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TTrayIcon::FinishMinimizeToTray()
{
    if (!m_mainWindow || !m_mainWindow->isMinimized())
        return;
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    HideToTray();
    SetIconVisible(true);
}
