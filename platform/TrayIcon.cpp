#include "TrayIcon.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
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

bool StatusNotifierHostRegistered(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    // Asked on a click: a short, bounded wait.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 250);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
}

TDesktopOffer TDesktopOffer::System()
{
    return {[] { return QSystemTrayIcon::isSystemTrayAvailable(); },
            [] { return StatusNotifierHostRegistered(QDBusConnection::sessionBus()); },
            [] {
                // A server may also be started by the bus on the first notification.
                const QString name = QStringLiteral("org.freedesktop.Notifications");
                const QDBusConnection bus = QDBusConnection::sessionBus();
                return bus.isConnected() &&
                       (bus.interface()->isServiceRegistered(name).value() ||
                        bus.interface()->activatableServiceNames().value().contains(name));
            }};
}

TTrayIcon::TTrayIcon(QWidget* mainWindow, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_tray(new QSystemTrayIcon(this))
{
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // StatusNotifierItem hosts (Plasma, GNOME's AppIndicator extension, most Wayland desktops)
        // never report a double click: their activation is a click.
        if (reason == QSystemTrayIcon::DoubleClick ||
            (reason == QSystemTrayIcon::Trigger && m_offer.statusNotifierHost()))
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
    if (m_tray->isVisible() && m_offer.trayHost() && QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(notification.title, notification.text,
                            icon == TNotifyIcon::Error     ? QSystemTrayIcon::Critical
                            : icon == TNotifyIcon::Warning ? QSystemTrayIcon::Warning
                                                           : QSystemTrayIcon::Information,
                            notification.timeoutMs);
        return;
    }
    if (m_offer.notificationServer()) {
        DefaultSink().Show(notification);
        return;
    }
    emit Undelivered(notification);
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
    // Without a tray there is no icon to bring the window back: say once how to.
    if (!m_toldNoTray && !m_offer.trayHost()) {
        m_toldNoTray = true;
        const QString name = m_appName.isEmpty() ? QGuiApplication::applicationDisplayName() : m_appName;
        ShowNotification(name,
                         name + QStringLiteral(" is still running. This desktop has no tray for its icon: "
                                               "start the program again to show its window."),
                         TNotifyIcon::Information, 10);
    }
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

QIcon TTrayIcon::Icon() const
{
    return m_tray->icon();
}

void TTrayIcon::SetPopupMenu(QMenu* menu)
{
    m_tray->setContextMenu(menu);
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    // Without a tray the window minimises as any other does: hidden, it could not be found again.
    if (watched == m_mainWindow && event->type() == QEvent::WindowStateChange && m_mainWindow->isVisible() &&
        m_mainWindow->isMinimized() && m_offer.trayHost()) {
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
