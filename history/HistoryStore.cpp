/*
 * Keeps check results and fired alert marks in an SQLite file through Qt SQL, with one named
 * connection per store whose name is a fresh UUID, so two stores in one process do not share a
 * connection. Each public call clears the last error, then Open registers and opens the connection
 * on first use with a busy timeout and runs Migrate, which applies SchemaSteps from the file's
 * user_version up to SchemaVersion. Writes run inside BEGIN IMMEDIATE transactions, so concurrent
 * writers wait for the lock; a failed step rolls back. Failures go through Fail, which sets the
 * text Error returns.
 */
#include "HistoryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// What each version adds to the one before: index 0 makes version 1 from an empty file.
const QList<QList<const char*>> SchemaSteps = {
    {
        "CREATE TABLE records (id INTEGER PRIMARY KEY, user TEXT NOT NULL, checked_at TEXT NOT NULL, "
        "month TEXT NOT NULL, download_gb REAL NOT NULL, upload_gb REAL NOT NULL, total_gb REAL NOT NULL, "
        "charged_gb REAL NOT NULL, free_gb REAL NOT NULL, last_update TEXT NOT NULL, plan INTEGER NOT NULL)",
        "CREATE INDEX records_by_account ON records (user, month, id)",
    },
    {
        // The usage alerts that have fired, so that each fires once a month whichever program checks.
        "CREATE TABLE alerts (user TEXT NOT NULL, month TEXT NOT NULL, mark TEXT NOT NULL, "
        "fired_at TEXT NOT NULL, PRIMARY KEY (user, month, mark))",
    },
};

// The columns every read takes, in this order.
const char* const RecordColumns =
    "checked_at, month, download_gb, upload_gb, total_gb, charged_gb, free_gb, last_update, plan";

// Reads nine columns in RecordColumns order starting at index first: Add passes 1 because its
// query puts id first, Records passes 0.
THistoryRecord RecordAt(const QSqlQuery& query, int first)
{
    THistoryRecord record;
    record.checkedAt = QDateTime::fromString(query.value(first).toString(), Qt::ISODate).toUTC();
    record.month = query.value(first + 1).toString();
    record.downloadGB = query.value(first + 2).toDouble();
    record.uploadGB = query.value(first + 3).toDouble();
    record.totalGB = query.value(first + 4).toDouble();
    record.chargedGB = query.value(first + 5).toDouble();
    record.freeGB = query.value(first + 6).toDouble();
    record.lastUpdate = query.value(first + 7).toString();
    record.plan = query.value(first + 8).toInt();
    return record;
}

} // namespace

// checkedAt is left out, so a later check that found the same numbers counts as a repeat. The
// doubles are compared exactly against values read back from the REAL columns.
bool THistoryRecord::SameFigures(const THistoryRecord& other) const
{
    return month == other.month && downloadGB == other.downloadGB && uploadGB == other.uploadGB &&
           totalGB == other.totalGB && chargedGB == other.chargedGB && freeGB == other.freeGB &&
           lastUpdate == other.lastUpdate && plan == other.plan;
}

// A UUID without braces as the connection name keeps each store's connection apart from every
// other one in the process.
THistoryStore::THistoryStore(QString fileName)
    : m_fileName(std::move(fileName)), m_connection(QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

// The handle from database() is a temporary that is gone before removeDatabase runs, which Qt
// otherwise warns about as a connection still in use.
THistoryStore::~THistoryStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// On file F, Fail("cannot be read", "disk I/O error") gives "The usage history F cannot be read:
// disk I/O error"; an empty detail drops the colon part. Returning false lets callers write return
// Fail(...).
bool THistoryStore::Fail(const QString& what, const QString& detail)
{
    m_error = QStringLiteral("The usage history %1 %2").arg(m_fileName, what);
    if (!detail.isEmpty())
        m_error += QStringLiteral(": ") + detail;
    return false;
}

bool THistoryStore::Open()
{
    // Only a successful migration sets m_open, so after a failure the next call tries the whole
    // open again.
    if (m_open)
        return true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return Fail(QStringLiteral("cannot be used"),
                    QStringLiteral("this system has no SQLite driver for Qt"));
    // The result of mkpath is not checked; a missing folder shows up as the open error below.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // After a failed Open the named connection already exists and is reused; adding it again would
    // replace it.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_fileName);
    // Another program of ours may be writing: wait for it rather than fail at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        return Fail(QStringLiteral("cannot be opened"), db.lastError().text());
    // Closing on a failed migration leaves the store unopened, ready for a retry.
    if (!Migrate()) {
        db.close();
        return false;
    }
    m_open = true;
    return true;
}

bool THistoryStore::Migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // Reading the version is the first touch of the file: one that is no database fails here, before
    // anything is written.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return Fail(QStringLiteral("cannot be read"), query.lastError().text());
    const int version = query.value(0).toInt();
    // A newer schema is refused before anything is written.
    if (version > SchemaVersion)
        return Fail(QStringLiteral("was written by a newer version of the program"), QString());
    // An up-to-date file only needs the WAL journal mode set; a failure there is still reported.
    if (version == SchemaVersion)
        return query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
               Fail(QStringLiteral("cannot be used"), query.lastError().text());
    // BEGIN IMMEDIATE takes the write lock up front, waiting up to BusyTimeoutMs if another
    // program holds it.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Fail(QStringLiteral("cannot be written"), query.lastError().text());
    // The version may have moved while we waited for the lock; 0 is a new or empty file.
    const int from =
        query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toInt() : version;
    if (from > SchemaVersion) {
        query.exec(QStringLiteral("ROLLBACK"));
        return Fail(QStringLiteral("was written by a newer version of the program"), QString());
    }
    // Steps run from the file's version: a version-1 file gets only SchemaSteps[1], the alerts
    // table, while an empty file gets both. SchemaSteps needs one entry per version.
    for (int step = from; step < SchemaVersion; ++step) {
        for (const char* statement : SchemaSteps[step]) {
            if (!query.exec(QString::fromLatin1(statement))) {
                const QString error = query.lastError().text();
                query.exec(QStringLiteral("ROLLBACK"));
                return Fail(QStringLiteral("cannot be written"), error);
            }
        }
    }
    // The new version is written inside the same transaction as the tables, so a failure leaves
    // neither behind.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) ||
        !query.exec(QStringLiteral("COMMIT"))) {
        const QString error = query.lastError().text();
        query.exec(QStringLiteral("ROLLBACK"));
        return Fail(QStringLiteral("cannot be written"), error);
    }
    return true;
}

bool THistoryStore::Add(const QString& userId, const THistoryRecord& record)
{
    m_error.clear();
    if (!Open())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // One transaction a record, taking the write lock at once so that two writers queue instead of
    // failing half-way.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Fail(QStringLiteral("is busy"), query.lastError().text());
    // The error text is taken before ROLLBACK, whose own exec would replace lastError.
    const auto rollback = [&](const QString& what) {
        const QString error = query.lastError().text();
        query.exec(QStringLiteral("ROLLBACK"));
        return Fail(what, error);
    };
    // The highest id is the newest row for this account and month.
    query.prepare(
        QStringLiteral("SELECT id, %1 FROM records WHERE user = ? AND month = ? ORDER BY id DESC LIMIT 1")
            .arg(QLatin1String(RecordColumns)));
    query.addBindValue(userId);
    query.addBindValue(record.month);
    if (!query.exec())
        return rollback(QStringLiteral("cannot be read"));
    if (query.next()) {
        // A repeat only moves that row's time: two evening checks with equal figures leave one row
        // carrying the second check's time.
        if (RecordAt(query, 1).SameFigures(record)) {
            const qint64 id = query.value(0).toLongLong();
            query.prepare(QStringLiteral("UPDATE records SET checked_at = ? WHERE id = ?"));
            query.addBindValue(record.checkedAt.toUTC().toString(Qt::ISODate));
            query.addBindValue(id);
            if (!query.exec())
                return rollback(QStringLiteral("cannot be written"));
            return query.exec(QStringLiteral("COMMIT")) || rollback(QStringLiteral("cannot be written"));
        }
    }
    // Reached when the month has no row yet or the figures changed.
    query.prepare(
        QStringLiteral("INSERT INTO records (user, checked_at, month, download_gb, upload_gb, total_gb, "
                       "charged_gb, free_gb, last_update, plan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Values are bound in the order of the column list above.
    for (const QVariant& value :
         {QVariant(userId), QVariant(record.checkedAt.toUTC().toString(Qt::ISODate)), QVariant(record.month),
          QVariant(record.downloadGB), QVariant(record.uploadGB), QVariant(record.totalGB),
          QVariant(record.chargedGB), QVariant(record.freeGB), QVariant(record.lastUpdate),
          QVariant(record.plan)})
        query.addBindValue(value);
    if (!query.exec())
        return rollback(QStringLiteral("cannot be written"));
    return query.exec(QStringLiteral("COMMIT")) || rollback(QStringLiteral("cannot be written"));
}

QList<THistoryRecord> THistoryStore::Records(const QString& userId)
{
    m_error.clear();
    QList<THistoryRecord> records;
    if (!Open())
        return records;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT checked_at, month, download_gb, upload_gb, total_gb, charged_gb, free_gb, "
                       "last_update, plan FROM records WHERE user = ? ORDER BY checked_at, id"));
    query.addBindValue(userId);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot be read"), query.lastError().text());
        return records;
    }
    while (query.next())
        records.append(RecordAt(query, 0));
    return records;
}

std::optional<QDateTime> THistoryStore::LastCheck(const QString& userId)
{
    m_error.clear();
    if (!Open())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // max over no rows is NULL, which yields nullopt with Error() left empty, unlike a failed
    // read.
    query.prepare(QStringLiteral("SELECT max(checked_at) FROM records WHERE user = ?"));
    query.addBindValue(userId);
    if (!query.exec() || !query.next()) {
        Fail(QStringLiteral("cannot be read"), query.lastError().text());
        return std::nullopt;
    }
    if (query.value(0).isNull())
        return std::nullopt;
    return QDateTime::fromString(query.value(0).toString(), Qt::ISODate).toUTC();
}

std::optional<QStringList>
THistoryStore::SettleAlerts(const QString& userId, const QString& month, const QDateTime& at,
                            const std::function<QStringList(const QStringList& fired)>& decide)
{
    m_error.clear();
    if (!Open())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Read, decide and mark under the write lock: of two programs that check at once, one fires.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        Fail(QStringLiteral("is busy"), query.lastError().text());
        return std::nullopt;
    }
    const auto rollback = [&](const QString& what) {
        const QString error = query.lastError().text();
        query.exec(QStringLiteral("ROLLBACK"));
        Fail(what, error);
        return std::nullopt;
    };
    query.prepare(QStringLiteral("SELECT mark FROM alerts WHERE user = ? AND month = ? ORDER BY mark"));
    query.addBindValue(userId);
    query.addBindValue(month);
    if (!query.exec())
        return rollback(QStringLiteral("cannot be read"));
    QStringList fired;
    while (query.next())
        fired.append(query.value(0).toString());
    // decide runs while the lock is held. INSERT OR IGNORE with the (user, month, mark) key turns
    // a mark that is already kept into a no-op, and marks comes back exactly as decide returned
    // it.
    const QStringList marks = decide(fired);
    for (const QString& mark : marks) {
        query.prepare(
            QStringLiteral("INSERT OR IGNORE INTO alerts (user, month, mark, fired_at) VALUES (?, ?, ?, ?)"));
        query.addBindValue(userId);
        query.addBindValue(month);
        query.addBindValue(mark);
        query.addBindValue(at.toUTC().toString(Qt::ISODate));
        if (!query.exec())
            return rollback(QStringLiteral("cannot be written"));
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        return rollback(QStringLiteral("cannot be written"));
    return marks;
}
