#include "DemoFigures.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The portal's month abbreviations are English whatever the locale.
const QStringList kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

constexpr qint64 kKBPerGB = 1048576;

// A stable seed: qHash is salted per process, and the figures must not change between runs.
quint32 Seed(const QString& text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    return hash;
}

QString Stamp(const QDate& date, const QTime& time)
{
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

std::optional<TDemoMonth> ParseMonthCode(const QString& code)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{3})-(\\d{4})-(UnBilled|Billed)$"));
    const QRegularExpressionMatch match = pattern.match(code);
    if (!match.hasMatch())
        return std::nullopt;
    const int month = kMonths.indexOf(match.captured(1)) + 1;
    const QDate first(match.captured(2).toInt(), month, 1);
    if (month == 0 || !first.isValid())
        return std::nullopt;
    return TDemoMonth{first, match.captured(3) == QLatin1String("Billed")};
}

QString MonthCode(const TDemoMonth& month)
{
    return QStringLiteral("%1-%2-%3")
        .arg(kMonths.value(month.First.month() - 1))
        .arg(month.First.year(), 4, 10, QLatin1Char('0'))
        .arg(month.Billed ? QStringLiteral("Billed") : QStringLiteral("UnBilled"));
}

TDemoFigures DemoFiguresFor(const TDemoMonth& month, const QDateTime& now)
{
    // Billed and unbilled figures of one month share their seed, so the unbilled ones are a part of
    // the billed ones. Every number is drawn whatever the branch, so that none shifts another.
    QRandomGenerator random(Seed(MonthCode(TDemoMonth{month.First, true})));
    const qint64 download = random.bounded(3 * kKBPerGB / 2, 6 * kKBPerGB);
    const qint64 upload = download * (6 + random.bounded(9)) / 100;
    const qint64 nightFree = (download + upload) * (5 + random.bounded(21)) / 100;
    const QTime billedAt(23, 30 + random.bounded(30), random.bounded(60));
    const int partDay = 8 + random.bounded(15);
    const QTime partAt(random.bounded(24), random.bounded(60), random.bounded(60));
    const QTime nightlyAt(0, 5 + random.bounded(50), random.bounded(60));

    const int days = month.First.daysInMonth();
    if (month.Billed) {
        return TDemoFigures{download, upload, download + upload - nightFree,
                            Stamp(month.First.addDays(days - 1), billedAt)};
    }

    // The current month's figures run up to the portal's nightly update of today, never later
    // than now; an unbilled code of another month shows a fixed part of it.
    QDate day = month.First.addDays(partDay - 1);
    QTime at = partAt;
    const QDate today = now.date();
    if (today.year() == month.First.year() && today.month() == month.First.month()) {
        day = today;
        at = std::min(nightlyAt, QTime(now.time().hour(), now.time().minute(), now.time().second()));
    }
    const double part = double(day.day()) / days;
    return TDemoFigures{qRound64(download * part), qRound64(upload * part),
                        qRound64((download + upload - nightFree) * part), Stamp(day, at)};
}
