#pragma once

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>
#include <QList>
#include <QString>

// One successful check as the history keeps it.
struct THistoryRecord
{
    QDateTime checkedAt; // UTC
    QString month;       // "yyyy-MM" of the month checked
    double downloadGB = 0;
    double uploadGB = 0;
    double totalGB = 0;
    double chargedGB = 0;
    double freeGB = 0;
    QString lastUpdate; // as the portal gave it
    int plan = -1;

    // Same figures for the same month: a check that found nothing new.
    bool SameFigures(const THistoryRecord& other) const;
};

// The usage history of every account, in an SQLite file that the tray program and command-line checks
// share. Opened at first use. A file that cannot be opened, stays locked past the time-out, is not
// a database or comes from a newer program is left untouched: calls then fail and Error() says why.
class THistoryStore
{
public:
    static constexpr int SchemaVersion = 2;
    static constexpr int BusyTimeoutMs = 5000;

    explicit THistoryStore(QString fileName);
    ~THistoryStore();
    THistoryStore(const THistoryStore&) = delete;
    THistoryStore& operator=(const THistoryStore&) = delete;

    QString FileName() const { return m_fileName; }
    // What went wrong last; empty after a call that worked.
    QString Error() const { return m_error; }

    // Keeps a check. One that repeats the account's latest record of that month only moves that
    // record's time.
    bool Add(const QString& userId, const THistoryRecord& record);
    // The account's records, oldest first; empty (with Error()) when the store cannot be read.
    QList<THistoryRecord> Records(const QString& userId);
    // When the account's last successful check was; nullopt when it has none (or on failure).
    std::optional<QDateTime> LastCheck(const QString& userId);

    // Hands `decide` the alert marks already kept for the account's month and keeps the ones it
    // returns, all in one transaction, so that programs checking at once never fire the same alert
    // twice. Returns what `decide` returned, or nullopt (with Error()) when the store cannot be used.
    std::optional<QStringList>
    SettleAlerts(const QString& userId, const QString& month, const QDateTime& at,
                 const std::function<QStringList(const QStringList& fired)>& decide);

private:
    bool Open();
    bool Migrate();
    bool Fail(const QString& what, const QString& detail);

    QString m_fileName;
    QString m_connection;
    QString m_error;
    bool m_open = false;
};
