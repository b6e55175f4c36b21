/*
 * Runs python3-dbusmock with the dial-up template as a child process and drives it over D-Bus:
 * Start waits for the service name, the private Mock calls set up connections, devices and states
 * through the template's own methods, Manager calls act as another program using NetworkManager
 * would, and ActiveConnections and Calls read back what happened. Every call goes through Bus(),
 * so UseSessionBusAsSystemBus must run first for calls to reach the mock.
 */
#pragma once

// NetworkManager as python3-dbusmock plays it (tests/data/nm_dialup.py), on the test's private bus,
// which the program takes for the system bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

class TNetworkManagerMock
{
public:
    static constexpr const char* Service = "org.freedesktop.NetworkManager";
    // Active-connection states, as NetworkManager's D-Bus API numbers them; the two below are
    // device states.
    static constexpr uint Activating = 1;
    static constexpr uint Activated = 2;
    static constexpr uint Deactivated = 4;
    static constexpr uint DeviceConfig = 50;
    static constexpr uint DeviceIpConfig = 70;

    // The private session bus of dbus-run-session stands in for the system bus; call it before
    // anything touches the system bus.
    static bool UseSessionBusAsSystemBus()
    {
        // False when no session bus exists, as outside dbus-run-session, leaving the system bus as
        // it was.
        const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (session.isEmpty())
            return false;
        // Qt's system-bus connection takes its address from this variable when it first connects.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", session);
        return true;
    }

    ~TNetworkManagerMock() { Stop(); }

    void Start()
    {
        // Its log of every call would fill an unread pipe and stall it.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // Its error output goes to the test's own, where dbusmock errors can be seen.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ORVANE_SYSTEM_PYTHON),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                         QStringLiteral(ORVANE_TEST_DATA "/nm_dialup.py")});
        // These macros mark the test failed and return from Start only; the service name shows up
        // later than the process start, hence the wait of up to 15 seconds.
        QVERIFY(m_process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(Bus().interface()->isServiceRegistered(Service), 15000);
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // A mock that ignores the terminate request is killed after 5 seconds.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        // Waits for the name to leave the bus, so the next Start's wait cannot be met by the old
        // mock.
        QTRY_VERIFY(!Bus().interface()->isServiceRegistered(Service));
    }

    // Saves a connection; returns its path.
    QString AddConnection(const QString& name, const QString& type)
    {
        // Template methods live on /org/freedesktop and answer with the new object's path; a
        // failed call gives an empty string.
        return Mock(QStringLiteral("AddDialupConnection"), {name, type}).value(0).toString();
    }
    QString AddEthernetDevice(const QString& name)
    {
        return Mock(QStringLiteral("AddEthernetDevice"), {name, name, 30}).value(0).toString();
    }
    void SetActiveState(const QString& active, uint state)
    {
        Mock(QStringLiteral("SetActiveState"), {active, state});
    }
    void AttachDevice(const QString& active, const QString& device)
    {
        // The template takes the device as a D-Bus object path, so the string is wrapped.
        Mock(QStringLiteral("AttachDevice"), {active, QVariant::fromValue(QDBusObjectPath(device))});
    }
    void SetDeviceState(const QString& device, uint state)
    {
        Mock(QStringLiteral("SetDeviceState"), {device, state});
    }
    // NM_CONNECTIVITY_NONE 1 ... FULL 4, with the property's change signalled.
    void SetConnectivity(uint value) { Mock(QStringLiteral("SetConnectivity"), {value}); }
    void RefuseActivation(const QString& reason) { Mock(QStringLiteral("RefuseActivation"), {reason}); }
    void RefuseDeactivation(const QString& reason, int goAfterMs)
    {
        Mock(QStringLiteral("RefuseDeactivation"), {reason, goAfterMs});
    }

    // What another program does: activates or deactivates a connection.
    QString Activate(const QString& connection)
    {
        // "/" for device and specific object leaves the choice to NetworkManager; the reply's
        // first argument is the new active connection, empty if the call failed.
        const QDBusMessage reply = Manager(QStringLiteral("ActivateConnection"),
                                           {QVariant::fromValue(QDBusObjectPath(connection)),
                                            QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
                                            QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }
    void Deactivate(const QString& active)
    {
        Manager(QStringLiteral("DeactivateConnection"), {QVariant::fromValue(QDBusObjectPath(active))});
    }

    QStringList ActiveConnections() const
    {
        // Read through org.freedesktop.DBus.Properties, the property comes as a variant holding an
        // array of object paths, taken apart by hand.
        const QDBusMessage reply = Bus().call(
            QDBusMessage::createMethodCall(Service, QStringLiteral("/org/freedesktop/NetworkManager"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
            << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("ActiveConnections"));
        const QDBusArgument paths =
            reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
        QStringList out;
        paths.beginArray();
        while (!paths.atEnd()) {
            QDBusObjectPath path;
            paths >> path;
            out << path.path();
        }
        paths.endArray();
        return out;
    }

    // How many times the manager's method was called, by anyone.
    int Calls(const QString& method) const
    {
        const QDBusMessage reply =
            Bus().call(QDBusMessage::createMethodCall(
                           Service, QStringLiteral("/org/freedesktop/NetworkManager"),
                           QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetMethodCalls"))
                       << method);
        // Each element is a structure of a call time and the call's arguments; both must be read
        // to move past it, though only the count is kept.
        const QDBusArgument calls = reply.arguments().value(0).value<QDBusArgument>();
        int count = 0;
        calls.beginArray();
        while (!calls.atEnd()) {
            calls.beginStructure();
            quint64 time = 0;
            calls >> time;
            QVariantList args;
            calls >> args;
            calls.endStructure();
            ++count;
        }
        calls.endArray();
        return count;
    }

    static QDBusConnection Bus() { return QDBusConnection::systemBus(); }

private:
    QList<QVariant> Mock(const QString& method, const QVariantList& args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Service, QStringLiteral("/org/freedesktop"), QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(args);
        const QDBusMessage reply = Bus().call(call);
        // A failing mock call only warns, so a test goes on and sees the empty result.
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("mock %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return reply.arguments();
    }
    QDBusMessage Manager(const QString& method, const QVariantList& args)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, QStringLiteral("/org/freedesktop/NetworkManager"),
                                           QStringLiteral("org.freedesktop.NetworkManager"), method);
        call.setArguments(args);
        // No check here; Activate sees a failure as an empty path, Deactivate not at all.
        return Bus().call(call);
    }

    QProcess m_process;
};
