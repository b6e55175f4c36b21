// The usage history on a real SQLite file: records, the merge of a check that found nothing new, two
// writers at once, and files it must not touch.
#include "HistoryStore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

THistoryRecord Record(const QString& month, double totalGB, const QString& lastUpdate, int minute = 0)
{
    THistoryRecord record;
    record.checkedAt = QDateTime(QDate(2026, 12, 16), QTime(4, minute), Qt::UTC);
    record.month = month;
    record.downloadGB = totalGB * 0.9;
    record.uploadGB = totalGB * 0.1;
    record.totalGB = totalGB;
    record.chargedGB = totalGB * 0.8;
    record.freeGB = totalGB * 0.2;
    record.lastUpdate = lastUpdate;
    record.plan = 1;
    return record;
}

QByteArray Bytes(const QString& fileName)
{
    QFile file(fileName);
    // An unreadable or missing file yields an empty array, so a comparison against expected bytes
    // then fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int UserVersion(const QString& fileName)
{
    int version = -1;
    {
        // The inner scope destroys this handle before removeDatabase runs; Qt removes a connection
        // cleanly only when no QSqlDatabase copy of it is alive, and the fixed name "probe" must
        // be free again for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query("PRAGMA user_version", db);
            if (query.next())
                version = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("probe");
    return version;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT
private slots:
    void recordsComeBackOldestFirstPerAccount()
    {
        QTemporaryDir dir;
        // The "sub" directory does not exist yet, so these Adds succeed only if the store creates
        // the missing folder for its file.
        THistoryStore store(dir.path() + "/sub/history.sqlite");
        QVERIFY(store.Add("alice", Record("2026-11", 20.5, "2026-11-30 23:50:00", 1)));
        QVERIFY(store.Add("bob", Record("2026-12", 1.0, "2026-12-15 00:10:00", 2)));
        // Another account's record sits between the first account's two, so Records must filter by
        // account and not just return rows in insertion order.
        QVERIFY(store.Add("alice", Record("2026-12", 2.5, "2026-12-16 00:10:00", 3)));
        const QList<THistoryRecord> alice = store.Records("alice");
        QCOMPARE(alice.size(), 2);
        QCOMPARE(alice[0].month, QString("2026-11"));
        QCOMPARE(alice[0].totalGB, 20.5);
        QCOMPARE(alice[0].lastUpdate, QString("2026-11-30 23:50:00"));
        // checkedAt must come back as the same UTC instant at minute 1, not shifted to local time.
        QCOMPARE(alice[0].checkedAt, QDateTime(QDate(2026, 12, 16), QTime(4, 1), Qt::UTC));
        QCOMPARE(alice[1].month, QString("2026-12"));
        QCOMPARE(store.Records("bob").size(), 1);
        // An account with no rows gives an empty list, not an error, and leaves Error empty.
        QCOMPARE(store.Records("nobody").size(), 0);
        QVERIFY(store.Error().isEmpty());
    }

    void checkThatFoundNothingNewOnlyMovesTheTime()
    {
        QTemporaryDir dir;
        THistoryStore store(dir.path() + "/history.sqlite");
        QVERIFY(store.Add("alice", Record("2026-12", 2.5, "2026-12-16 00:10:00", 1)));
        // Same month, figures and lastUpdate as the row before: the store merges instead of
        // inserting, keeping one record whose checkedAt moves from minute 1 to minute 30.
        QVERIFY(store.Add("alice", Record("2026-12", 2.5, "2026-12-16 00:10:00", 30)));
        QList<THistoryRecord> records = store.Records("alice");
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].checkedAt.time(), QTime(4, 30));
        // New figures, or the same figures of a new portal update, are a new record.
        QVERIFY(store.Add("alice", Record("2026-12", 2.5, "2026-12-17 00:10:00", 40)));
        // Same lastUpdate as the previous row but a total of 2.7 instead of 2.5, so the figures
        // differ and a third record is kept.
        QVERIFY(store.Add("alice", Record("2026-12", 2.7, "2026-12-17 00:10:00", 50)));
        QCOMPARE(store.Records("alice").size(), 3);
    }

    // Writers in threads of their own, each with its own connection, as the tray program and a check
    // from the command line: every record arrives.
    void twoWritersAtOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/history.sqlite";
        // Three writers of 40 records each give 120 inserts racing on one file.
        constexpr int PerWriter = 40;
        QList<QThread*> writers;
        // Failures are counted instead of asserted inside the threads, because a QVERIFY in the
        // lambda would only return from the lambda.
        QAtomicInt failures = 0;
        for (int w = 0; w < 3; ++w) {
            // w is captured by value because the loop variable changes before the threads run;
            // file and failures are shared by reference.
            writers << QThread::create([&, w] {
                THistoryStore store(file);
                for (int i = 0; i < PerWriter; ++i) {
                    // Each writer has its own account, and lastUpdate and total change with every
                    // record, so no Add merges with the one before it; a count short of 40
                    // therefore means a lost write.
                    if (!store.Add(QString("writer%1").arg(w),
                                   Record("2026-12", w * 100 + i, QString::number(i))))
                        failures.fetchAndAddRelaxed(1);
                }
            });
        }
        // All threads are created first and then started together to maximise overlap.
        for (QThread* writer : writers)
            writer->start();
        for (QThread* writer : writers) {
            // The 60-second wait bounds a deadlock, failing the test instead of hanging it.
            QVERIFY(writer->wait(60000));
            delete writer;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
        // A fresh store reads after every writer has finished, so the counts reflect what reached
        // the file.
        THistoryStore store(file);
        for (int w = 0; w < 3; ++w)
            QCOMPARE(store.Records(QString("writer%1").arg(w)).size(), PerWriter);
    }

    void filesItMustNotTouch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a database")
            << QByteArray("this is not a database, just some text\n").repeated(100);
    }
    void filesItMustNotTouch()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString file = dir.path() + "/history.sqlite";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        THistoryStore store(file);
        // Add must fail on a file that is not SQLite, and the error must name the file's path.
        QVERIFY(!store.Add("alice", Record("2026-12", 1, "x")));
        QVERIFY2(store.Error().contains(file), qPrintable(store.Error()));
        // Reading fails too and returns nothing, and the failed read leaves Error set instead of
        // clearing it.
        QVERIFY(store.Records("alice").isEmpty());
        QVERIFY(!store.Error().isEmpty());
        // The store must not rewrite, truncate or initialise the file: its bytes equal the
        // original exactly.
        QCOMPARE(Bytes(file), bytes);
    }

    void fileOfANewerVersionIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/history.sqlite";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            // A QSqlQuery given a statement runs it on construction; setting user_version writes
            // the header, so the file is a valid database with no tables and a version the store
            // must refuse.
            QSqlQuery(QStringLiteral("PRAGMA user_version = 7"), db);
        }
        QSqlDatabase::removeDatabase("newer");
        // The snapshot is taken after the connection is removed, so the comparison covers
        // everything that was written.
        const QByteArray before = Bytes(file);
        THistoryStore store(file);
        QVERIFY(!store.Add("alice", Record("2026-12", 1, "x")));
        // The refusal must say the file is newer, not just report an open failure.
        QVERIFY2(store.Error().contains("newer"), qPrintable(store.Error()));
        QCOMPARE(Bytes(file), before);
    }

    void emptyVersionZeroFileIsMigrated()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/history.sqlite";
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        // Opening for writing and closing leaves a zero-length file, which SQLite reads as an
        // empty database at user_version 0.
        empty.close();
        QCOMPARE(UserVersion(file), 0);
        {
            // The store lives in its own scope so its connection is closed before UserVersion
            // probes the file.
            THistoryStore store(file);
            QVERIFY2(store.Add("alice", Record("2026-12", 1, "x")), qPrintable(store.Error()));
        }
        QCOMPARE(UserVersion(file), THistoryStore::SchemaVersion);
        // A second store on the stamped file must accept it and read back the record written
        // during migration.
        THistoryStore again(file);
        QCOMPARE(again.Records("alice").size(), 1);
    }
    // A file of the first version (records only) keeps its records and gains the alert marks.
    void versionOneFileIsMigrated()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/history.sqlite";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "v1");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The first schema is built by hand: the records table only, with no storage for alert
            // marks.
            QVERIFY(
                query.exec("CREATE TABLE records (id INTEGER PRIMARY KEY, user TEXT NOT NULL, checked_at "
                           "TEXT NOT NULL, month TEXT NOT NULL, download_gb REAL NOT NULL, upload_gb REAL "
                           "NOT NULL, total_gb REAL NOT NULL, charged_gb REAL NOT NULL, free_gb REAL NOT "
                           "NULL, last_update TEXT NOT NULL, plan INTEGER NOT NULL)"));
            // checked_at is ISO text with a Z suffix, which LastCheck must read back as a UTC
            // time.
            QVERIFY(query.exec("INSERT INTO records VALUES (1, 'alice', '2026-12-01T08:00:00Z', '2026-12', "
                               "0.9, 0.1, 1, 0.8, 0.2, '2026-12-01 07:00:00', 1)"));
            QVERIFY(query.exec("PRAGMA user_version = 1"));
        }
        QSqlDatabase::removeDatabase("v1");
        THistoryStore store(file);
        QCOMPARE(store.Records("alice").size(), 1);
        QCOMPARE(store.LastCheck("alice"), QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
        // With no marks stored the callback returns 80 and the same list comes back, which works
        // only if migration added storage for marks.
        QCOMPARE(store.SettleAlerts("alice", "2026-12", QDateTime::currentDateTimeUtc(),
                                    [](const QStringList&) { return QStringList{"80"}; }),
                 QStringList{"80"});
        QCOMPARE(UserVersion(file), THistoryStore::SchemaVersion);
    }

    void lastCheckIsTheLatestOfTheAccount()
    {
        QTemporaryDir dir;
        THistoryStore store(dir.path() + "/history.sqlite");
        // With no records LastCheck gives nullopt, not an invalid time.
        QCOMPARE(store.LastCheck("alice"), std::nullopt);
        QVERIFY(store.Add("alice", Record("2026-11", 5, "a", 10)));
        QVERIFY(store.Add("alice", Record("2026-12", 1, "b", 30)));
        // Another account's later check at minute 50 must not count as the first account's last
        // check.
        QVERIFY(store.Add("bob", Record("2026-12", 1, "c", 50)));
        QCOMPARE(store.LastCheck("alice"), QDateTime(QDate(2026, 12, 16), QTime(4, 30), Qt::UTC));
        QVERIFY(store.Error().isEmpty());
    }

    // Marks are kept per account and month, and a mark kept once is handed back to every later
    // decision, in this program or another.
    void alertMarksPerAccountAndMonth()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/history.sqlite";
        const QDateTime at = QDateTime::currentDateTimeUtc();
        QStringList seen;
        // mark(m) builds a settle callback that copies the marks it is handed into seen and
        // returns m as the marks to keep.
        const auto mark = [&seen](const QStringList& marks) {
            return [&seen, marks](const QStringList& fired) {
                seen = fired;
                return marks;
            };
        };
        THistoryStore store(file);
        // First decision: nothing is stored yet, so the callback sees an empty list, and its
        // return value is both kept and returned.
        QCOMPARE(store.SettleAlerts("alice", "2026-12", at, mark({"80", "forecast"})),
                 (QStringList{"80", "forecast"}));
        QCOMPARE(seen, QStringList{});
        // A second store on the same file stands for another program and is handed the marks the
        // first one kept.
        THistoryStore other(file);
        QCOMPARE(other.SettleAlerts("alice", "2026-12", at, mark({"100", "80"})), (QStringList{"100", "80"}));
        QCOMPARE(seen, (QStringList{"80", "forecast"}));
        // QVERIFY on the optional checks only that the call succeeded; an empty list still counts
        // as a value.
        QVERIFY(store.SettleAlerts("alice", "2026-12", at, mark({})));
        // The kept marks are the union of both decisions with 80 once, expected in text order,
        // where "100" sorts before "80".
        QCOMPARE(seen, (QStringList{"100", "80", "forecast"}));
        // A new month of the same account starts with no marks, and so does another account in the
        // same month.
        QVERIFY(store.SettleAlerts("alice", "2027-01", at, mark({})));
        QCOMPARE(seen, QStringList{});
        QVERIFY(store.SettleAlerts("bob", "2026-12", at, mark({})));
        QCOMPARE(seen, QStringList{});
    }

    // Programs that decide at once see each other's marks: the alert fires in one of them.
    void concurrentSettlersFireOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + "/history.sqlite";
        QAtomicInt fired = 0;
        QAtomicInt failures = 0;
        QList<QThread*> settlers;
        // Four threads, each with its own store, race to settle the same account and month.
        for (int i = 0; i < 4; ++i) {
            settlers << QThread::create([&] {
                THistoryStore store(file);
                const auto marks = store.SettleAlerts("alice", "2026-12", QDateTime::currentDateTimeUtc(),
                                                      [](const QStringList& already) {
                                                          if (already.contains("80"))
                                                              return QStringList{};
                                                          // The sleep widens the gap between reading the kept
                                                          // marks and returning new ones, so a store that does
                                                          // not serialise the whole decision would let several
                                                          // threads see no 80 and each fire.
                                                          QThread::msleep(20);
                                                          return QStringList{"80"};
                                                      });
                // nullopt means the store failed, which is counted apart from firing.
                if (!marks)
                    failures.fetchAndAddRelaxed(1);
                else if (!marks->isEmpty())
                    fired.fetchAndAddRelaxed(1);
            });
        }
        for (QThread* settler : settlers)
            settler->start();
        for (QThread* settler : settlers) {
            QVERIFY(settler->wait(60000));
            delete settler;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
        QCOMPARE(fired.loadRelaxed(), 1);
    }
};

// No widgets are used, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_HistoryStore.moc"
