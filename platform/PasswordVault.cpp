#include "PasswordVault.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>

#include <optional>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Orvane Tallivue");
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

struct TJobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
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

// The keyring's jobs run on a thread of their own, so that a call can wait for its answer without an
// event loop: nothing else of the program (timers, sockets, other handlers) runs while it waits.
QObject* KeyringContext()
{
    static QObject* context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keyring"));
        thread->start();
        auto* object = new QObject;
        object->moveToThread(thread);
        qAddPostRoutine([] {
            QThread* running = KeyringContext()->thread();
            running->quit();
            running->wait(1000);
        });
        return object;
    }();
    return context;
}

// What one job reports, handed from the keyring's thread to the waiting call.
struct TJobHandOver
{
    QSemaphore finished;
    TJobResult result;
};

// Makes a job on the keyring's thread, starts it there and waits for it until the deadline. A job
// that answers after that finds nobody waiting; the hand-over lives on until it is done.
TJobResult RunJob(std::function<QKeychain::Job*()> makeJob, const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return {};
    auto handOver = std::make_shared<TJobHandOver>();
    QMetaObject::invokeMethod(
        KeyringContext(),
        [makeJob = std::move(makeJob), handOver] {
            QKeychain::Job* job = makeJob();
            // The keyring library keeps a raw pointer to a waiting job and answers late: the job
            // deletes itself once it finishes, never before.
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job, [handOver](QKeychain::Job* done) {
                handOver->result.finished = true;
                handOver->result.error = done->error();
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                    handOver->result.text = read->textData();
                handOver->finished.release();
            });
            job->start();
        },
        Qt::QueuedConnection);
    if (!handOver->finished.tryAcquire(1, int(left)))
        return {};
    return handOver->result;
}

} // namespace

TPasswordVault::TPasswordVault(int timeoutMs) : m_timeoutMs(timeoutMs) {}

bool TPasswordVault::EnsureUsable(const QDeadlineTimer& deadline)
{
    if (m_state == TState::Unknown)
        m_state = DefaultCollectionUnlocked(deadline) ? TState::Usable : TState::Unusable;
    return m_state == TState::Usable;
}

template <typename TResult, typename TCall> TResult TPasswordVault::Run(TResult unanswered, TCall call)
{
    const QDeadlineTimer deadline(m_timeoutMs);
    if (!EnsureUsable(deadline))
        return unanswered;
    if (const std::optional<TResult> answer = call(deadline))
        return *answer;
    m_state = TState::Unusable;
    return unanswered;
}

TVaultRead TPasswordVault::Read(const QString& key)
{
    return Run(TVaultRead{}, [&](const QDeadlineTimer& deadline) -> std::optional<TVaultRead> {
        const TJobResult result = RunJob(
            [key] {
                auto* job = new QKeychain::ReadPasswordJob(kService);
                job->setKey(key);
                return job;
            },
            deadline);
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
        const TJobResult result = RunJob(
            [key, password] {
                auto* job = new QKeychain::WritePasswordJob(kService);
                job->setKey(key);
                job->setTextData(password);
                return job;
            },
            deadline);
        if (result.finished && result.error == QKeychain::NoError)
            return true;
        return std::nullopt;
    });
}

bool TPasswordVault::Remove(const QString& key)
{
    return Run(false, [&](const QDeadlineTimer& deadline) -> std::optional<bool> {
        const TJobResult result = RunJob(
            [key] {
                auto* job = new QKeychain::DeletePasswordJob(kService);
                job->setKey(key);
                return job;
            },
            deadline);
        if (result.finished &&
            (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound))
            return true;
        return std::nullopt;
    });
}

bool TPasswordVault::Available()
{
    return EnsureUsable(QDeadlineTimer(m_timeoutMs));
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
