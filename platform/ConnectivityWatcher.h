#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;

// Tells when NetworkManager reports full connectivity again after it had less. It follows the
// manager's Connectivity property from its signals (and one asynchronous read at the start or when
// NetworkManager appears); it never polls and never starts NetworkManager.
class TConnectivityWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr uint Full = 4; // NM_CONNECTIVITY_FULL

    explicit TConnectivityWatcher(const QDBusConnection& bus = QDBusConnection::systemBus(),
                                  QObject* parent = nullptr);

    // The last value NetworkManager gave; 0 (unknown) before the first and without NetworkManager.
    uint Connectivity() const { return m_connectivity; }

signals:
    void FullConnectivityRegained();

private slots:
    void OnPropertiesChanged(const QDBusMessage& message);
    void OnOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    void ReadConnectivity();
    void Take(uint connectivity, bool fromSignal);

    QDBusConnection m_bus;
    uint m_connectivity = 0;
    bool m_known = false; // a value has come from NetworkManager since it (re)appeared
};
