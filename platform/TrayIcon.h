#pragma once

#include "Notifications.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;
class QWidget;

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
    void SetPopupMenu(QMenu* menu);

signals:
    void DblClick();
    void MinimizeToTray();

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
};
