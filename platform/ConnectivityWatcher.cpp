/*
 * Tracks NetworkManager's Connectivity property over D-Bus and emits FullConnectivityRegained when
 * a signal reports full after a known lower value. The constructor subscribes to owner changes and
 * PropertiesChanged, then starts one asynchronous Get. OnOwnerChanged resets the state and reads
 * again when a new owner appears. Every value passes through Take, the only place that sets
 * m_connectivity and m_known.
 */
#include "ConnectivityWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

TConnectivityWatcher::TConnectivityWatcher(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    // Without a bus connection nothing is watched and Connectivity stays 0.
    if (!m_bus.isConnected())
        return;
    auto* watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TConnectivityWatcher::OnOwnerChanged);
    m_bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), {kManager}, QString(),
                  this, SLOT(OnPropertiesChanged(QDBusMessage)));
    ReadConnectivity();
}

void TConnectivityWatcher::ReadConnectivity()
{
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kManager << QStringLiteral("Connectivity");
    // Keeps the read from starting NetworkManager through bus activation.
    get.setAutoStartService(false);
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // A failed read leaves the value unknown; a later signal then sets it without emitting.
        if (!reply.isError())
            Take(reply.value().variant().toUInt(), false);
    });
}

void TConnectivityWatcher::OnOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    // A NetworkManager that went away knows nothing; one that comes back is read afresh.
    m_connectivity = 0;
    m_known = false;
    if (!newOwner.isEmpty())
        ReadConnectivity();
}

void TConnectivityWatcher::OnPropertiesChanged(const QDBusMessage& message)
{
    // Argument 1 of PropertiesChanged is the map of changed properties; any other properties in it
    // are ignored.
    const QVariantMap changed = qdbus_cast<QVariantMap>(message.arguments().value(1));
    const auto it = changed.constFind(QStringLiteral("Connectivity"));
    if (it != changed.constEnd())
        Take(it->toUInt(), true);
}

void TConnectivityWatcher::Take(uint connectivity, bool fromSignal)
{
    // Only a change seen to happen counts: the first reading tells where things stand, not that they
    // came back.
    const bool regained = fromSignal && m_known && m_connectivity != Full && connectivity == Full;
    m_connectivity = connectivity;
    m_known = true;
    if (regained)
        emit FullConnectivityRegained();
}
