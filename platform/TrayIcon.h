#pragma once

#include "Notifications.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

// What the desktop offers the icon, asked each time it matters, so that a tray or a notification
// server that comes or goes later is noticed.
struct TDesktopOffer
{
    std::function<bool()> trayHost;           // an area that shows the icon
    std::function<bool()> statusNotifierHost; // a host that reports a click as an activation
    std::function<bool()> notificationServer; // org.freedesktop.Notifications answers

    // The desktop this program runs on.
    static TDesktopOffer System();
};

// Whether a StatusNotifierItem host has registered with the watcher on the bus.
bool StatusNotifierHostRegistered(const QDBusConnection& bus);

// The main window's icon in the notification area: hint, notifications, popup menu, and the window's
// life in the tray (minimising hides the window there instead).
class TTrayIcon : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxTitleLength = 63;
    static constexpr int kMaxTextLength = 255;

    explicit TTrayIcon(QWidget* mainWindow, QObject* parent = nullptr);
    ~TTrayIcon() override;

    void SetHint(const QString& hint);
    QString Hint() const { return m_hint; }

    void ShowNotification(const QString& title, const QString& text, TNotifyIcon icon, int timeoutSeconds);
    // Replaces where notifications go (not owned); nullptr goes back to the tray or the desktop service.
    void SetNotificationSink(INotificationSink* sink) { m_sink = sink; }

    // The name desktop notifications carry; the application's display name by default.
    void SetApplicationName(const QString& name) { m_appName = name; }

    void HideToTray();
    void ShowFromTray();
    void RefreshTrayIcon();

    void SetIconVisible(bool visible);
    bool IconVisible() const;
    void SetIcon(const QIcon& icon);
    QIcon Icon() const;
    void SetPopupMenu(QMenu* menu);

    void SetDesktopOffer(TDesktopOffer offer) { m_offer = std::move(offer); }

signals:
    // A double click, or a click where the tray host reports clicks only as activations.
    void DblClick();
    void MinimizeToTray();
    // A notification that neither the tray nor the desktop could show.
    void Undelivered(const TTrayNotification& notification);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FinishMinimizeToTray();
    INotificationSink& DefaultSink();

    QPointer<QWidget> m_mainWindow;
    QSystemTrayIcon* m_tray;
    QString m_hint;
    QString m_appName;
    INotificationSink* m_sink = nullptr;
    std::unique_ptr<TDesktopNotifications> m_desktop;
    TDesktopOffer m_offer = TDesktopOffer::System();
    bool m_toldNoTray = false;
};
