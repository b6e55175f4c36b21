#pragma once

#include "Dialer.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

class QDBusMessage;
class QDBusPendingCallWatcher;

// The dialer over NetworkManager on the system bus. Entries are the saved PPPoE, mobile broadband and
// VPN connections by name. Its view of the system (saved connections, active connections and their
// states) follows NetworkManager's signals, so that every question is answered from memory: the
// window asks them whenever it idles. Without NetworkManager everything is empty until it appears.
class TNetworkManagerDialer : public IDialer
{
    Q_OBJECT
public:
    explicit TNetworkManagerDialer(const QDBusConnection& bus, QObject* parent = nullptr);

    QStringList PhonebookEntries() override;
    void RefreshPhonebook() override;
    QString ActiveEntryName() override;
    bool DialEntry(int index) override;
    void HangUp() override;

    // The saved dial-up connections as last signalled: what a refresh would find now.
    QStringList SystemEntries() const;

private slots:
    void OnOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void OnSettingsChanged();
    void OnManagerPropertiesChanged(const QDBusMessage& message);
    void OnActivePropertiesChanged(const QDBusMessage& message);
    void OnDeviceStateChanged(const QDBusMessage& message);

private:
    struct TEntry
    {
        QString name;
        QString path;
    };
    struct TActive
    {
        bool known = false; // its properties have arrived
        QString id;
        QString type;
        uint state = 0;
        QStringList devices;
    };
    enum class TStage
    {
        None,
        ConnectDevice,
        Authenticated,
        Connected
    };

    void Appeared();
    void Vanished();
    void LoadSettings();
    void LoadActiveConnections();
    void SetActivePaths(const QStringList& paths);
    void FetchActive(const QString& path);
    void ApplyActiveProperties(const QString& path, const QVariantMap& properties);
    void OwnStateChanged(uint state);
    void OwnDeviceStateChanged(uint state);
    void Advance(TStage to);
    void OwnEnded();
    void Forget();
    bool ConnectionGone(const QString& path);
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {}) const;
    QDBusPendingCallWatcher* CallAsync(const QDBusMessage& call);
    void KeepPhonebook();

    QDBusConnection m_bus;
    bool m_present = false;
    quint64 m_presence = 0; // counts appearances, so that answers from an earlier run are dropped

    // The system as last signalled.
    QList<TEntry> m_systemEntries;
    quint64 m_settingsLoad = 0;
    bool m_settingsQueued = false;
    QStringList m_activePaths;
    QHash<QString, TActive> m_active;
    // Hung up here, while the view may still list them until their end is signalled.
    QSet<QString> m_hungUp;

    // The kept list of entries.
    QList<TEntry> m_phonebook;

    // The dialer's own connection: a dial whose active connection is not known yet has no path.
    bool m_holding = false;
    QString m_ownPath;
    bool m_ownListed = false; // seen among the active connections, so that leaving them ends it
    TStage m_stage = TStage::None;
    quint64 m_dial = 0; // counts holds, so that a late answer to an ended dial is recognised
    QSet<quint64> m_abandonedDials;
};

// The dialer of this system: NetworkManager on the system bus, or one that has nothing when there is
// no system bus.
std::unique_ptr<IDialer> CreateSystemDialer(QObject* parent = nullptr);
