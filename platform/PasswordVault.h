#pragma once

#include <QHash>
#include <QString>

#include <QDeadlineTimer>

// What a keyring read gives. `answered` is false when the keyring could not be asked (none, locked or
// silent); `found` only means something when it answered.
struct TVaultRead
{
    bool answered = false;
    bool found = false;
    QString password;
};

// Where the program keeps passwords outside the settings file. The window talks to this so that its
// tests can use the in-memory one.
class IPasswordVault
{
public:
    virtual ~IPasswordVault() = default;
    virtual TVaultRead Read(const QString& key) = 0;
    // True when the keyring now holds the password.
    virtual bool Write(const QString& key, const QString& password) = 0;
    // True when the keyring answered and holds no entry for the key any more.
    virtual bool Remove(const QString& key) = 0;
    // Whether the keyring can be used: asks it when nothing is known yet, and stays false once it
    // has failed in this run.
    virtual bool Available() = 0;
};

// The desktop's keyring (Secret Service) through QtKeychain. Each call returns within the time-out;
// while it waits nothing else of the program runs, so a slow keyring delays the program but never
// lets a timer or another handler in between. After the keyring fails
// once it is left alone for the rest of the run, so that a missing or hung keyring costs one time-out,
// not one per call.
class TPasswordVault : public IPasswordVault
{
public:
    static constexpr int kDefaultTimeoutMs = 1500;

    explicit TPasswordVault(int timeoutMs = kDefaultTimeoutMs);
    TPasswordVault(const TPasswordVault&) = delete;
    TPasswordVault& operator=(const TPasswordVault&) = delete;

    TVaultRead Read(const QString& key) override;
    bool Write(const QString& key, const QString& password) override;
    bool Remove(const QString& key) override;
    bool Available() override;

private:
    enum class TState
    {
        Unknown,
        Usable,
        Unusable
    };
    // One keyring call: never on a keyring found unusable, never past the time-out. A call that gets
    // no proper answer marks the keyring unusable for the run.
    template <typename TResult, typename TCall> TResult Run(TResult unanswered, TCall call);
    bool EnsureUsable(const QDeadlineTimer& deadline);

    int m_timeoutMs;
    TState m_state = TState::Unknown;
};

// Passwords in a hash, for tests of the units that use a vault and for runs whose settings are thrown
// away. SetAvailable(false) makes it behave like a desktop without a keyring.
class TMemoryPasswordVault : public IPasswordVault
{
public:
    TVaultRead Read(const QString& key) override;
    bool Write(const QString& key, const QString& password) override;
    bool Remove(const QString& key) override;
    bool Available() override { return m_available; }

    void SetAvailable(bool available) { m_available = available; }
    const QHash<QString, QString>& Entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
    bool m_available = true;
};
