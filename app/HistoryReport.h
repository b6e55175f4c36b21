#pragma once

#include "HistoryStore.h"
#include "RegionalSettings.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The usage history for the command line.
namespace HistoryReport {

// A line for each month (its last check), oldest first, then each check of `today`'s month.
QString Text(const QString& userId, const QList<THistoryRecord>& records, const QDate& today,
             const TRegionalSettings& rs);
// {"user", "records": [...]}, oldest first.
QByteArray Json(const QString& userId, const QList<THistoryRecord>& records);
// A header row, then a row a check.
QString Csv(const QList<THistoryRecord>& records);

} // namespace HistoryReport
