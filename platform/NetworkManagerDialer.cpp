/*
 * Implements the dialer over NetworkManager on the system bus. The constructor subscribes to the
 * service's owner changes and to its settings, manager, active-connection and device signals, then
 * asks once whether the service is already present. Appeared and Vanished clear the kept lists and
 * bump counters (m_presence, m_settingsLoad, m_dial), so late answers from an earlier generation
 * discard themselves. Saved connections of dial-up types fill m_systemEntries, which is copied
 * into the phonebook on demand, and each active connection's properties are tracked in m_active. A
 * dial, or adoption by ActiveEntryName, marks one connection as held; Advance turns its state and
 * device changes into ordered stage signals, and its end, once seen, goes through OwnEnded.
 */
#include "NetworkManagerDialer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The kinds of saved connection that are dialled: PPPoE, mobile broadband and VPN.
const QSet<QString> kDialUpTypes = {QStringLiteral("pppoe"), QStringLiteral("gsm"), QStringLiteral("cdma"),
                                    QStringLiteral("vpn"), QStringLiteral("wireguard")};

// NMActiveConnectionState and NMDeviceState.
constexpr uint ActiveActivating = 1;
constexpr uint ActiveActivated = 2;
constexpr uint ActiveDeactivating = 3;
constexpr uint ActiveDeactivated = 4;
constexpr uint DevicePrepare = 40;
constexpr uint DeviceNeedAuth = 60;
constexpr uint DeviceIpConfig = 70;
constexpr uint DeviceActivated = 100;
constexpr uint DeviceFailed = 120;

// A daemon that hangs must not keep the view waiting for the bus's default 25 s.
constexpr int AsyncTimeoutMs = 5000;
// The hang-up blocks the GUI thread: about 100 ms at the most, all waits together.
constexpr int HangUpCallTimeoutMs = 50;
constexpr int HangUpBudgetMs = 150;
constexpr int HangUpChecks = 10;
constexpr int HangUpCheckGapMs = 10;

// The value may arrive either as an unread QDBusArgument or as a ready list of object paths; both
// forms are reduced to plain path strings.
QStringList ObjectPaths(const QVariant& value)
{
    QStringList paths;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusObjectPath path;
            arg >> path;
            paths << path.path();
        }
        arg.endArray();
    } else {
        for (const QDBusObjectPath& path : value.value<QList<QDBusObjectPath>>())
            paths << path.path();
    }
    return paths;
}

// Accepts either an unread QDBusArgument or a ready map, as ObjectPaths does.
QVariantMap PropertyMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// connection.id and connection.type of a GetSettings answer.
std::pair<QString, QString> IdAndType(const QDBusMessage& reply)
{
    // The answer's first argument maps setting groups to maps of values, and only the "connection"
    // group is read. Without that group, both strings stay empty, and an empty type matches none
    // of kDialUpTypes.
    const QDBusArgument settings = reply.arguments().value(0).value<QDBusArgument>();
    QString id;
    QString type;
    settings.beginMap();
    while (!settings.atEnd()) {
        QString group;
        QVariantMap values;
        settings.beginMapEntry();
        settings >> group >> values;
        settings.endMapEntry();
        if (group == QLatin1String("connection")) {
            id = values.value(QStringLiteral("id")).toString();
            type = values.value(QStringLiteral("type")).toString();
        }
    }
    settings.endMap();
    return {id, type};
}

QString Reason(const QDBusError& error)
{
    // Some errors carry no message; the error's name is used then, so the refusal still has a
    // reason.
    return error.message().isEmpty() ? error.name() : error.message();
}

} // namespace

TNetworkManagerDialer::TNetworkManagerDialer(const QDBusConnection& bus, QObject* parent)
    : IDialer(parent), m_bus(bus)
{
    // Without a bus connection nothing is subscribed, m_present stays false and the entry lists
    // stay empty.
    if (!m_bus.isConnected())
        return;
    // Only NetworkManager's own name changes and its signals wake the program; nothing polls.
    auto* watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TNetworkManagerDialer::OnOwnerChanged);
    m_bus.connect(kService, kSettingsPath, kSettings, QStringLiteral("NewConnection"), this,
                  SLOT(OnSettingsChanged()));
    m_bus.connect(kService, kSettingsPath, kSettings, QStringLiteral("ConnectionRemoved"), this,
                  SLOT(OnSettingsChanged()));
    // An empty path means Updated from any saved connection object triggers a reload.
    m_bus.connect(kService, QString(), kConnection, QStringLiteral("Updated"), this,
                  SLOT(OnSettingsChanged()));
    // The argument list {kManager} limits PropertiesChanged to changes about the manager
    // interface. The next subscription does the same for active connections, on any path.
    m_bus.connect(kService, kManagerPath, kProperties, QStringLiteral("PropertiesChanged"), {kManager},
                  QString(), this, SLOT(OnManagerPropertiesChanged(QDBusMessage)));
    m_bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), {kActive}, QString(),
                  this, SLOT(OnActivePropertiesChanged(QDBusMessage)));
    m_bus.connect(kService, QString(), kDevice, QStringLiteral("StateChanged"), this,
                  SLOT(OnDeviceStateChanged(QDBusMessage)));

    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << kService;
    // The owner watcher reports only changes, so this call covers a service that was already
    // running. The m_present test stops a second load when an owner change has already arrived.
    connect(CallAsync(hasOwner), &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<bool> reply = *w;
                if (!reply.isError() && reply.value() && !m_present)
                    Appeared();
            });
}

QDBusPendingCallWatcher* TNetworkManagerDialer::CallAsync(const QDBusMessage& call)
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, AsyncTimeoutMs), this);
    // deleteLater is deferred, so the finished handlers that callers connect after this still get
    // a live watcher.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    return watcher;
}

QDBusMessage TNetworkManagerDialer::Call(const QString& path, const QString& interface, const QString& method,
                                         const QVariantList& args) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(args);
    // Asking must never start NetworkManager where the user keeps it off.
    call.setAutoStartService(false);
    return call;
}

void TNetworkManagerDialer::OnOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    if (newOwner.isEmpty())
        Vanished();
    else
        Appeared();
}

void TNetworkManagerDialer::Appeared()
{
    m_present = true;
    // Bumping m_presence makes answers to requests sent before this point discard themselves.
    ++m_presence;
    m_systemEntries.clear();
    m_activePaths.clear();
    m_active.clear();
    m_hungUp.clear();
    LoadSettings();
    LoadActiveConnections();
}

void TNetworkManagerDialer::Vanished()
{
    m_present = false;
    ++m_presence;
    // m_settingsLoad is bumped too, so a settings load still in flight cannot refill the entries
    // after they have been cleared.
    ++m_settingsLoad;
    m_systemEntries.clear();
    m_activePaths.clear();
    m_active.clear();
    m_hungUp.clear();
    // Its connections may outlive it, but nothing can be said or done about them now.
    Forget();
}

void TNetworkManagerDialer::OnSettingsChanged()
{
    // A burst of changes (many connections added at once) needs one reload.
    if (m_settingsQueued)
        return;
    // The flag is cleared only when the queued call runs, so signals handled before then add
    // nothing more.
    m_settingsQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_settingsQueued = false;
            if (m_present)
                LoadSettings();
        },
        Qt::QueuedConnection);
}

void TNetworkManagerDialer::LoadSettings()
{
    // Each load gets its own number. A reply from an older load, or one that crossed a Vanished,
    // sees a different m_settingsLoad and is dropped.
    const quint64 load = ++m_settingsLoad;
    connect(CallAsync(Call(kSettingsPath, kSettings, QStringLiteral("ListConnections"))),
            &QDBusPendingCallWatcher::finished, this, [this, load](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<QList<QDBusObjectPath>> list = *w;
                if (load != m_settingsLoad || list.isError())
                    return;
                const QList<QDBusObjectPath> paths = list.value();
                // Each answer fills its place, so the list keeps ListConnections' order.
                auto found = std::make_shared<QList<std::optional<TEntry>>>(paths.size());
                // This shared counter tracks the GetSettings answers still outstanding. The list
                // is replaced only when the last answer arrives, whether it succeeded or not.
                auto waiting = std::make_shared<qsizetype>(paths.size());
                // With no paths, no inner answer will ever come, so the list is cleared here.
                if (paths.isEmpty())
                    m_systemEntries.clear();
                for (qsizetype i = 0; i < paths.size(); ++i) {
                    const QString path = paths[i].path();
                    connect(CallAsync(Call(path, kConnection, QStringLiteral("GetSettings"))),
                            &QDBusPendingCallWatcher::finished, this,
                            [this, load, found, waiting, i, path](QDBusPendingCallWatcher* w) {
                                if (load != m_settingsLoad)
                                    return;
                                const QDBusMessage reply = w->reply();
                                if (reply.type() == QDBusMessage::ReplyMessage) {
                                    const auto [id, type] = IdAndType(reply);
                                    // A connection of another type, or one whose GetSettings
                                    // failed, leaves its slot empty and is skipped below. For
                                    // example, with three paths where path 1 is not dial-up, the
                                    // list holds paths 0 and 2, in that order.
                                    if (kDialUpTypes.contains(type))
                                        (*found)[i] = TEntry{id, path};
                                }
                                if (--*waiting > 0)
                                    return;
                                m_systemEntries.clear();
                                for (const std::optional<TEntry>& entry : *found) {
                                    if (entry)
                                        m_systemEntries << *entry;
                                }
                            });
                }
            });
}

void TNetworkManagerDialer::LoadActiveConnections()
{
    // A fresh Appeared or Vanished before the answer makes the answer stale.
    const quint64 presence = m_presence;
    connect(CallAsync(Call(kManagerPath, kProperties, QStringLiteral("Get"),
                           {kManager, QStringLiteral("ActiveConnections")})),
            &QDBusPendingCallWatcher::finished, this, [this, presence](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<QDBusVariant> reply = *w;
                if (presence == m_presence && !reply.isError())
                    SetActivePaths(ObjectPaths(reply.value().variant()));
            });
}

void TNetworkManagerDialer::OnManagerPropertiesChanged(const QDBusMessage& message)
{
    // PropertiesChanged carries the interface name, the changed map and the invalidated names, so
    // argument 1 is the map. A change that does not include ActiveConnections is ignored.
    const QVariantMap changed = PropertyMap(message.arguments().value(1));
    const auto active = changed.constFind(QStringLiteral("ActiveConnections"));
    if (active != changed.cend() && m_present)
        SetActivePaths(ObjectPaths(*active));
}

void TNetworkManagerDialer::SetActivePaths(const QStringList& paths)
{
    m_activePaths = paths;
    // m_active and m_hungUp are first trimmed to the new list. Then each new path is added as
    // unknown and its properties are fetched; a path that is already tracked is not fetched again.
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (paths.contains(it.key()))
            ++it;
        else
            it = m_active.erase(it);
    }
    for (auto it = m_hungUp.begin(); it != m_hungUp.end();) {
        if (paths.contains(*it))
            ++it;
        else
            it = m_hungUp.erase(it);
    }
    for (const QString& path : paths) {
        if (!m_active.contains(path)) {
            m_active.insert(path, TActive{});
            FetchActive(path);
        }
    }
    // Our connection left the list: it ended, whoever ended it.
    if (m_holding && !m_ownPath.isEmpty()) {
        // m_ownListed records that the held connection has appeared in the list at least once.
        // Before that, its absence may only mean the list was read before the connection was
        // added, so it is not taken as an end.
        if (paths.contains(m_ownPath))
            m_ownListed = true;
        else if (m_ownListed)
            OwnEnded();
    }
}

void TNetworkManagerDialer::FetchActive(const QString& path)
{
    const quint64 presence = m_presence;
    connect(CallAsync(Call(path, kProperties, QStringLiteral("GetAll"), {kActive})),
            &QDBusPendingCallWatcher::finished, this, [this, presence, path](QDBusPendingCallWatcher* w) {
                // The answer is dropped if NetworkManager appeared or vanished after the question
                // was sent.
                if (presence != m_presence)
                    return;
                const QDBusPendingReply<QVariantMap> reply = *w;
                if (reply.isError()) {
                    // Asked after NetworkManager made it: an unknown object has already gone.
                    if (m_holding && path == m_ownPath)
                        OwnEnded();
                    return;
                }
                // The held connection may not be in m_active yet when its own answer comes first;
                // ApplyActiveProperties adds it then.
                if (m_active.contains(path) || (m_holding && path == m_ownPath))
                    ApplyActiveProperties(path, reply.value());
            });
}

void TNetworkManagerDialer::OnActivePropertiesChanged(const QDBusMessage& message)
{
    // Only paths already in m_active are followed; signals about any other connection are ignored.
    if (m_active.contains(message.path()))
        ApplyActiveProperties(message.path(), PropertyMap(message.arguments().value(1)));
}

void TNetworkManagerDialer::ApplyActiveProperties(const QString& path, const QVariantMap& properties)
{
    // Only the properties present in the map are overwritten, since a change signal carries just
    // what changed. known marks that at least one answer has arrived.
    TActive& active = m_active[path];
    active.known = true;
    if (properties.contains(QStringLiteral("Id")))
        active.id = properties.value(QStringLiteral("Id")).toString();
    if (properties.contains(QStringLiteral("Type")))
        active.type = properties.value(QStringLiteral("Type")).toString();
    if (properties.contains(QStringLiteral("Devices")))
        active.devices = ObjectPaths(properties.value(QStringLiteral("Devices")));
    if (properties.contains(QStringLiteral("State"))) {
        active.state = properties.value(QStringLiteral("State")).toUInt();
        if (m_holding && path == m_ownPath)
            OwnStateChanged(active.state);
    }
}

void TNetworkManagerDialer::OnDeviceStateChanged(const QDBusMessage& message)
{
    if (!m_holding || m_ownPath.isEmpty())
        return;
    const auto own = m_active.constFind(m_ownPath);
    // The device path is checked against the held connection's Devices, so state changes of other
    // devices do not move the dial.
    if (own != m_active.cend() && own->devices.contains(message.path()))
        OwnDeviceStateChanged(message.arguments().value(0).toUInt());
}

void TNetworkManagerDialer::OwnStateChanged(uint state)
{
    if (state == ActiveActivating)
        Advance(TStage::ConnectDevice);
    else if (state == ActiveActivated)
        Advance(TStage::Connected);
    else if (state == ActiveDeactivated)
        OwnEnded();
}

void TNetworkManagerDialer::OwnDeviceStateChanged(uint state)
{
    // Device states map to stages by range: DevicePrepare to DeviceNeedAuth is still connecting,
    // and DeviceIpConfig to DeviceActivated means authentication passed. Any other state except
    // DeviceFailed changes nothing.
    if (state == DeviceFailed)
        OwnEnded();
    else if (state >= DeviceIpConfig && state <= DeviceActivated)
        Advance(TStage::Authenticated);
    else if (state >= DevicePrepare && state <= DeviceNeedAuth)
        Advance(TStage::ConnectDevice);
}

void TNetworkManagerDialer::Advance(TStage to)
{
    // A connection that is up has been through the earlier stages, whether or not NetworkManager
    // showed each of them: they are reported in order, each once.
    const quint64 dial = m_dial;
    while (m_holding && dial == m_dial && m_stage < to) {
        m_stage = static_cast<TStage>(static_cast<int>(m_stage) + 1);
        switch (m_stage) {
        case TStage::ConnectDevice:
            emit ConnectDevice();
            break;
        case TStage::Authenticated:
            emit Authenticated();
            break;
        case TStage::Connected:
            emit Connected();
            break;
        case TStage::None:
            break;
        }
    }
}

void TNetworkManagerDialer::OwnEnded()
{
    if (!m_holding)
        return;
    // Forget runs before the signal, so a Disconnected slot already sees no held connection and
    // may dial again.
    Forget();
    emit Disconnected();
}

void TNetworkManagerDialer::Forget()
{
    m_holding = false;
    m_ownPath.clear();
    m_ownListed = false;
    m_stage = TStage::None;
    // Bumping m_dial makes pending answers and Advance loops tied to the dropped dial see that
    // they are stale.
    ++m_dial;
}

QStringList TNetworkManagerDialer::SystemEntries() const
{
    QStringList names;
    for (const TEntry& entry : m_systemEntries)
        names << entry.name;
    return names;
}

void TNetworkManagerDialer::KeepPhonebook()
{
    // Takes at most MaxEntries (50) entries from the front of the system list; any entries beyond
    // that are left out of the phonebook.
    m_phonebook = m_systemEntries.mid(0, MaxEntries);
}

QStringList TNetworkManagerDialer::PhonebookEntries()
{
    // An empty phonebook is taken again on every call, so it fills as soon as a settings load has
    // arrived.
    if (m_phonebook.isEmpty())
        KeepPhonebook();
    QStringList names;
    for (const TEntry& entry : m_phonebook)
        names << entry.name;
    return names;
}

void TNetworkManagerDialer::RefreshPhonebook()
{
    KeepPhonebook();
}

QString TNetworkManagerDialer::ActiveEntryName()
{
    // Only the first active dial-up connection counts, and only by its exact name.
    for (const QString& path : m_activePaths) {
        // value() gives a default TActive with known false for a path whose properties have not
        // arrived yet.
        const TActive active = m_active.value(path);
        // One on its way down, or hung up here and not yet signalled gone, is no longer active.
        if (!active.known || !kDialUpTypes.contains(active.type) || active.state >= ActiveDeactivating ||
            m_hungUp.contains(path))
            continue;
        // The first dial-up connection that qualifies decides. If its name is not in the
        // phonebook, the answer is empty and no later connection is looked at.
        if (!PhonebookEntries().contains(active.id, Qt::CaseSensitive))
            return QString();
        // A connection this dialer did not dial is adopted as its own. Its stage is set from the
        // current state, so Advance will not repeat stages it has already passed.
        if (!m_holding || m_ownPath != path) {
            Forget();
            m_holding = true;
            m_ownPath = path;
            m_ownListed = true;
            m_stage = active.state == ActiveActivated    ? TStage::Connected
                      : active.state == ActiveActivating ? TStage::ConnectDevice
                                                         : TStage::None;
        }
        return active.id;
    }
    return QString();
}

bool TNetworkManagerDialer::DialEntry(int index)
{
    if (m_holding)
        return false;
    // Fills m_phonebook, if it is empty, before the index is checked.
    PhonebookEntries();
    if (index < 0 || index >= m_phonebook.size())
        return false;
    const TEntry entry = m_phonebook.at(index);
    Forget();
    m_holding = true;
    const quint64 dial = m_dial;
    // ActivateConnection takes the saved connection, a device and a specific object; "/" is passed
    // for the last two.
    const QVariantList args{QVariant::fromValue(QDBusObjectPath(entry.path)),
                            QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
                            QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))};
    connect(CallAsync(Call(kManagerPath, kManager, QStringLiteral("ActivateConnection"), args)),
            &QDBusPendingCallWatcher::finished, this, [this, dial, entry](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                // current means this dial is still the one held and its connection path is not yet
                // known.
                const bool current = m_holding && dial == m_dial && m_ownPath.isEmpty();
                if (reply.isError()) {
                    // A refused dial that was also abandoned is removed from the set here as well,
                    // so it does not linger.
                    m_abandonedDials.remove(dial);
                    if (current)
                        Forget();
                    emit DialRefused(entry.name, Reason(reply.error()));
                    return;
                }
                const QString path = reply.value().path();
                if (m_abandonedDials.remove(dial)) {
                    // Hung up before the system said which connection it started: end that one now.
                    CallAsync(Call(kManagerPath, kManager, QStringLiteral("DeactivateConnection"),
                                   {QVariant::fromValue(QDBusObjectPath(path))}));
                    return;
                }
                if (!current)
                    return;
                m_ownPath = path;
                // Whether the path is already listed decides whether its later absence from the
                // list counts as the end.
                m_ownListed = m_activePaths.contains(path);
                // Its state may have been signalled before this answer came; ask, which also tells
                // whether it still exists.
                FetchActive(path);
            });
    return true;
}

void TNetworkManagerDialer::HangUp()
{
    if (!m_holding)
        return;
    const QString path = m_ownPath;
    // With no path yet, the dial is still waiting for its answer. Its number is kept so that the
    // answer ends whatever connection it started.
    if (path.isEmpty())
        m_abandonedDials.insert(m_dial);
    Forget();
    if (path.isEmpty())
        return;
    const QDeadlineTimer budget(HangUpBudgetMs);
    // A blocking call that waits at most 50 ms. Any reply other than an error marks the path hung
    // up at once, so ActiveEntryName stops reporting it.
    const QDBusMessage reply = m_bus.call(Call(kManagerPath, kManager, QStringLiteral("DeactivateConnection"),
                                               {QVariant::fromValue(QDBusObjectPath(path))}),
                                          QDBus::Block, HangUpCallTimeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage) {
        m_hungUp.insert(path);
        return;
    }
    // After an error, up to 10 checks, 10 ms apart and within the 150 ms budget, look for the path
    // to leave the active list. If it never leaves, it is not marked.
    for (int check = 0; check < HangUpChecks && !budget.hasExpired(); ++check) {
        if (ConnectionGone(path)) {
            m_hungUp.insert(path);
            return;
        }
        QThread::msleep(HangUpCheckGapMs);
    }
}

bool TNetworkManagerDialer::ConnectionGone(const QString& path)
{
    const QDBusMessage reply = m_bus.call(Call(kManagerPath, kProperties, QStringLiteral("Get"),
                                               {kManager, QStringLiteral("ActiveConnections")}),
                                          QDBus::Block, HangUpCheckGapMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Without NetworkManager there is nothing left to wait for.
        const QString error = reply.errorName();
        return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
               error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
    // Otherwise the connection counts as gone when its path is absent from the current
    // ActiveConnections list.
    return !ObjectPaths(reply.arguments().value(0).value<QDBusVariant>().variant()).contains(path);
}

std::unique_ptr<IDialer> CreateSystemDialer(QObject* parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus the program gets the dialer that has no entries and dials nothing.
    if (!bus.isConnected())
        return std::make_unique<TNoDialer>(parent);
    return std::make_unique<TNetworkManagerDialer>(bus, parent);
}
