/*
 * Formats an account's history records for the command line in three forms: readable text,
 * indented JSON, and CSV with a header row. The text shows each month's last check and the checks
 * of the current month. It uses regional number formats and the bill with tax. JSON and CSV give
 * raw figures, with times in UTC.
 */
#include "HistoryReport.h"

#include "Forecast.h"
#include "UtilProcs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace HistoryReport {

namespace {

QString CsvField(const QString& text)
{
    // A field is quoted only when it holds a comma, a quote or a newline; inner quotes are
    // doubled, so a"b becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString Number(double value)
{
    // Fifteen significant digits with 'g' keep the figure close to the double without fixed
    // decimals; 2.5 prints as 2.5.
    return QString::number(value, 'g', 15);
}

} // namespace

QString Text(const QString& userId, const QList<THistoryRecord>& records, const QDate& today,
             const TRegionalSettings& rs)
{
    QString text = QStringLiteral("Usage history of %1\n").arg(userId);
    // An empty history still prints the heading line.
    if (records.isEmpty())
        return text + QStringLiteral("No checks yet.\n");
    QMap<QString, THistoryRecord> finals;
    // Later records overwrite earlier ones in the map, so each month keeps its last check, and the
    // months print in key order.
    for (const THistoryRecord& record : records)
        finals[record.month] = record;
    for (const THistoryRecord& r : finals) {
        text += QStringLiteral("%1  total %2 GB  charged %3 GB  %4  bill Rs %5 with service tax\n")
                    .arg(r.month, FloatToStrFixed(r.totalGB, 2, rs), FloatToStrFixed(r.chargedGB, 2, rs),
                         UtilProcs::PlanNames().value(r.plan, QStringLiteral("no plan")),
                         Forecast::Money(UtilProcs::BillAmount(r.plan, r.totalGB) * Forecast::TaxFactor, rs));
    }
    const QString month = today.toString(QStringLiteral("yyyy-MM"));
    text += QStringLiteral("\nChecks of %1:\n").arg(month);
    // Only records whose month key matches today's yyyy-MM are listed, in their stored order.
    for (const THistoryRecord& r : records) {
        if (r.month != month)
            continue;
        text += QStringLiteral("%1  total %2 GB  portal updated %3\n")
                    .arg(r.checkedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                         FloatToStrFixed(r.totalGB, 2, rs), r.lastUpdate);
    }
    return text;
}

QByteArray Json(const QString& userId, const QList<THistoryRecord>& records)
{
    QJsonArray items;
    for (const THistoryRecord& r : records) {
        items.append(QJsonObject{
            {"checked_at", r.checkedAt.toUTC().toString(Qt::ISODate)},
            {"month", r.month},
            {"download_gb", r.downloadGB},
            {"upload_gb", r.uploadGB},
            {"total_gb", r.totalGB},
            {"charged_gb", r.chargedGB},
            {"free_gb", r.freeGB},
            {"last_update", r.lastUpdate},
            {"plan", r.plan},
        });
    }
    return QJsonDocument(QJsonObject{{"user", userId}, {"records", items}}).toJson(QJsonDocument::Indented);
}

QString Csv(const QList<THistoryRecord>& records)
{
    QString csv = QStringLiteral(
        "checked_at,month,download_gb,upload_gb,total_gb,charged_gb,free_gb,last_update,plan\n");
    for (const THistoryRecord& r : records) {
        csv += QStringList{r.checkedAt.toUTC().toString(Qt::ISODate),
                           r.month,
                           Number(r.downloadGB),
                           Number(r.uploadGB),
                           Number(r.totalGB),
                           Number(r.chargedGB),
                           Number(r.freeGB),
                           CsvField(r.lastUpdate),
                           QString::number(r.plan)}
                   .join(QLatin1Char(',')) +
               QLatin1Char('\n');
    }
    return csv;
}

} // namespace HistoryReport
