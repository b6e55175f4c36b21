#include "Notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A daemon that hangs must not keep later notifications waiting for the bus's default 25 s.
constexpr int kCallTimeoutMs = 5000;

// Only what body markup gives a meaning to; quotes are plain text there.
QString EscapeMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

} // namespace

TDesktopNotifications::TDesktopNotifications(const QString& appName, QObject* parent)
    : QObject(parent), m_appName(appName)
{}

void TDesktopNotifications::Show(const TTrayNotification& notification)
{
    // A newer notification replaces an older one anyway, so only the latest has to wait for a call
    // in flight.
    m_waiting = notification;
    SendNext();
}

bool TDesktopNotifications::ConnectBus()
{
    if (!m_bus) {
        m_bus = QDBusConnection::sessionBus();
        if (m_bus->isConnected()) {
            m_bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                           SLOT(OnNotificationClosed(uint, uint)));
        }
    }
    return m_bus->isConnected();
}

void TDesktopNotifications::SendNext()
{
    if (m_callPending || !m_waiting)
        return;
    if (!ConnectBus()) {
        m_waiting.reset();
        return;
    }
    if (m_caps == TCaps::Unknown) {
        AskCapabilities();
        return;
    }
    const TTrayNotification next = *m_waiting;
    m_waiting.reset();
    Notify(next);
}

void TDesktopNotifications::AskCapabilities()
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    m_callPending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_callPending = false;
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            // No daemon now; it may be there for the next notification, so ask again then.
            m_waiting.reset();
            return;
        }
        m_caps = reply.value().contains(QStringLiteral("body-markup")) ? TCaps::MarkupBody : TCaps::PlainBody;
        SendNext();
    });
}

void TDesktopNotifications::Notify(const TTrayNotification& notification)
{
    QString body = notification.text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The text may come from a web page: it must show as it is, never as markup.
    if (m_caps == TCaps::MarkupBody)
        body = EscapeMarkup(body);
    const QString icon = notification.icon == TNotifyIcon::Error     ? QStringLiteral("dialog-error")
                         : notification.icon == TNotifyIcon::Warning ? QStringLiteral("dialog-warning")
                                                                     : QStringLiteral("dialog-information");
    // A warning stands on its own: the next summary must not take its place, nor it the summary's.
    const bool own = notification.icon == TNotifyIcon::Warning;

    // The desktop entry lets the desktop show our icon and name and group our notifications.
    QVariantMap hints;
    if (const QString desktopEntry = QGuiApplication::desktopFileName(); !desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << m_appName << (own ? 0u : m_lastId) << icon << notification.title << body << QStringList() << hints
         << notification.timeoutMs;
    m_callPending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, own](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_callPending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            // The daemon went away; whoever answers next may list other capabilities.
            m_caps = TCaps::Unknown;
            m_lastId = 0;
        } else if (!own) {
            m_lastId = reply.value();
        }
        SendNext();
    });
}

void TDesktopNotifications::OnNotificationClosed(uint id, uint /*reason*/)
{
    if (id == m_lastId)
        m_lastId = 0;
}
