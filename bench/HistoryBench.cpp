// The usage history on this disk: adding one check, and reading back a year of checks (four a day).
#include "HistoryStore.h"

#include <algorithm>
#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Sorts its own copy: an odd count gives the middle value, an even one the mean of the two middle
// values, so {4, 1, 3, 2} gives 2.5.
double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Every part of the record follows from the total: 1 GB gives 0.9 down, 0.1 up, 0.8 charged and
// 0.2 free, filed under the month of its time.
THistoryRecord Check(const QDateTime& at, double totalGB)
{
    THistoryRecord record;
    record.checkedAt = at;
    record.month = at.date().toString(QStringLiteral("yyyy-MM"));
    record.downloadGB = totalGB * 0.9;
    record.uploadGB = totalGB * 0.1;
    record.totalGB = totalGB;
    record.chargedGB = totalGB * 0.8;
    record.freeGB = totalGB * 0.2;
    record.lastUpdate = at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    record.plan = 1;
    return record;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    THistoryStore store(dir.path() + QStringLiteral("/history.sqlite"));
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

    QList<double> adds;
    // Four checks a day, six hours apart, fill the 1460 checks of 2026, with totals rising by 0.01
    // GB each; a failed add prints the store's error and ends with 1.
    for (int i = 0; i < 365 * 4; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!store.Add(QStringLiteral("someone"), Check(start.addSecs(qint64(i) * 6 * 3600), i * 0.01))) {
            std::fprintf(stderr, "%s\n", qPrintable(store.Error()));
            return 1;
        }
        adds.append(clock.nsecsElapsed() / 1e6);
    }
    QList<double> reads;
    // Each read brings back the whole year again; a count other than 1460 ends the program with 1
    // before anything is printed.
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        const qsizetype count = store.Records(QStringLiteral("someone")).size();
        reads.append(clock.nsecsElapsed() / 1e6);
        if (count != 365 * 4)
            return 1;
    }
    // The slowest add shows any single add far above the median.
    std::printf("add one check:            median %6.2f ms, slowest %6.2f ms (%lld adds)\n", Median(adds),
                *std::max_element(adds.begin(), adds.end()), static_cast<long long>(adds.size()));
    std::printf("read a year (1460 checks): median %6.2f ms\n", Median(reads));
    return 0;
}
