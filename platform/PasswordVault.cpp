#include "PasswordVault.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Orvane Tallivue");
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

enum class TState
{
    Unknown,
    Usable,
    Unusable
};

struct TJobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Clears the busy flag however a call ends.
class TBusyScope
{
public:
    explicit TBusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~TBusyScope() { m_busy = false; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    bool& m_busy;
};

QDBusMessage CallSecrets(const QDBusConnection& bus, const QDBusMessage& message,
                         const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Timeout"), QString());
    // Blocking on purpose: nothing else of the program runs meanwhile, and the wait is bounded.
    return bus.call(message, QDBus::Block, int(left));
}

// QtKeychain reports a locked collection as a missing entry, so ask the Secret Service itself whether
// the collection that new passwords go to exists and is open.
bool DefaultCollectionUnlocked(const QDeadlineTimer& deadline)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;

    QDBusMessage readAlias = QDBusMessage::createMethodCall(
        kSecrets, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    const QDBusMessage alias = CallSecrets(bus, readAlias, deadline);
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().size() != 1)
        return false;
    const QString collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0)).path();
    // "/" means there is no default collection; creating one needs a prompt that we cannot show.
    if (collection.isEmpty() || collection == QLatin1String("/"))
        return false;

    QDBusMessage getLocked = QDBusMessage::createMethodCall(
        kSecrets, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    getLocked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage locked = CallSecrets(bus, getLocked, deadline);
    if (locked.type() != QDBusMessage::ReplyMessage || locked.arguments().size() != 1)
        return false;
    const QVariant value = qdbus_cast<QDBusVariant>(locked.arguments().at(0)).variant();
    return value.typeId() == QMetaType::Bool && !value.toBool();
}

bool EnsureUsable(TState& state, const QDeadlineTimer& deadline)
{
    if (state == TState::Unknown)
        state = DefaultCollectionUnlocked(deadline) ? TState::Usable : TState::Unusable;
    return state == TState::Usable;
}

// Runs a configured, not yet started job and waits for it until the deadline.
TJobResult RunJob(QKeychain::Job* job, const QDeadlineTimer& deadline)
{
    TJobResult result;
    const qint64 left = deadline.remainingTime();
    if (left <= 0) {
        delete job;
        return result;
    }

    QEventLoop loop;
    // The loop is the context: a job that finishes after we gave up finds no connection left.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        result.finished = true;
        result.error = done->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            result.text = read->textData();
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(left));

    // Never delete a job that is still waiting: the keyring library keeps a raw pointer to it and
    // answers late. It deletes itself once it finishes.
    job->setAutoDelete(true);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace

struct TPasswordVault::TShared
{
    TState state = TState::Unknown;
    bool busy = false;
};

TPasswordVault::TPasswordVault(int timeoutMs) : m_timeoutMs(timeoutMs), m_shared(std::make_shared<TShared>())
{}

template <typename TResult, typename TCall> TResult TPasswordVault::Run(TResult unanswered, TCall call)
{
    // The shared state outlives a vault deleted while its own call waits in the nested loop.
    const std::shared_ptr<TShared> shared = m_shared;
    if (shared->busy)
        return unanswered;
    TBusyScope busy(shared->busy);
    const QDeadlineTimer deadline(m_timeoutMs);
    if (!EnsureUsable(shared->state, deadline))
        return unanswered;
    if (const std::optional<TResult> answer = call(deadline))
        return *answer;
    shared->state = TState::Unusable;
    return unanswered;
}

TVaultRead TPasswordVault::Read(const QString& key)
{
    return Run(TVaultRead{}, [&](const QDeadlineTimer& deadline) -> std::optional<TVaultRead> {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(key);
        const TJobResult result = RunJob(job, deadline);
        if (result.finished && result.error == QKeychain::NoError)
            return TVaultRead{true, true, result.text};
        if (result.finished && result.error == QKeychain::EntryNotFound &&
            DefaultCollectionUnlocked(deadline))
            return TVaultRead{true, false, QString()};
        return std::nullopt;
    });
}

bool TPasswordVault::Write(const QString& key, const QString& password)
{
    return Run(false, [&](const QDeadlineTimer& deadline) -> std::optional<bool> {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setKey(key);
        job->setTextData(password);
        const TJobResult result = RunJob(job, deadline);
        if (result.finished && result.error == QKeychain::NoError)
            return true;
        return std::nullopt;
    });
}

bool TPasswordVault::Remove(const QString& key)
{
    return Run(false, [&](const QDeadlineTimer& deadline) -> std::optional<bool> {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(key);
        const TJobResult result = RunJob(job, deadline);
        if (result.finished &&
            (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound))
            return true;
        return std::nullopt;
    });
}

bool TPasswordVault::Available()
{
    const std::shared_ptr<TShared> shared = m_shared;
    if (shared->busy)
        return false;
    TBusyScope busy(shared->busy);
    return EnsureUsable(shared->state, QDeadlineTimer(m_timeoutMs));
}

TVaultRead TMemoryPasswordVault::Read(const QString& key)
{
    if (!m_available)
        return {};
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return {true, false, QString()};
    return {true, true, it.value()};
}

bool TMemoryPasswordVault::Write(const QString& key, const QString& password)
{
    if (!m_available)
        return false;
    m_entries.insert(key, password);
    return true;
}

bool TMemoryPasswordVault::Remove(const QString& key)
{
    if (!m_available)
        return false;
    m_entries.remove(key);
    return true;
}
