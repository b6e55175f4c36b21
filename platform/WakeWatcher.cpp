/*
 * Listens on the given bus for logind's PrepareForSleep and emits Woken only when it carries
 * false, which marks the resume after sleep.
 */
#include "WakeWatcher.h"

TWakeWatcher::TWakeWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent)
{
    // The connection is copied because QDBusConnection::connect is not a const member.
    QDBusConnection(bus).connect(QStringLiteral("org.freedesktop.login1"),
                                 QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                 QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
}

void TWakeWatcher::OnPrepareForSleep(bool sleeping)
{
    if (!sleeping)
        emit Woken();
}
