#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

enum class TNotifyIcon
{
    Information,
    Warning,
    Error
};

struct TTrayNotification
{
    QString title;
    QString text;
    TNotifyIcon icon;
    int timeoutMs;
};

// Where tray notifications go: the desktop's notification service, or a recorder in tests and the
// headless mode.
class INotificationSink
{
public:
    virtual ~INotificationSink() = default;
    virtual void Show(const TTrayNotification&) = 0;
};

// Sends notifications to org.freedesktop.Notifications on the session bus, each one replacing our
// previous one, with the application's desktop file name as the desktop-entry hint. Never waits for the
// daemon; with no bus or no daemon nothing is shown.
class TDesktopNotifications : public QObject, public INotificationSink
{
    Q_OBJECT
public:
    explicit TDesktopNotifications(const QString& appName, QObject* parent = nullptr);

    void Show(const TTrayNotification& notification) override;

private slots:
    void OnNotificationClosed(uint id, uint reason);

private:
    enum class TCaps
    {
        Unknown,
        PlainBody,
        MarkupBody
    };

    void SendNext();
    void AskCapabilities();
    void Notify(const TTrayNotification& notification);
    bool ConnectBus();

    QString m_appName;
    std::optional<QDBusConnection> m_bus;
    TCaps m_caps = TCaps::Unknown;
    bool m_callPending = false;
    std::optional<TTrayNotification> m_waiting;
    uint m_lastId = 0;
};

// Keeps every notification, in order.
class TRecordingNotifications : public INotificationSink
{
public:
    void Show(const TTrayNotification& notification) override { m_notifications.append(notification); }

    const QList<TTrayNotification>& Notifications() const { return m_notifications; }
    void Clear() { m_notifications.clear(); }

private:
    QList<TTrayNotification> m_notifications;
};
