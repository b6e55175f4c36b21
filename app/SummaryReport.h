#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "Forecast.h"
#include "MessageBoxes.h"
#include "Notifications.h"

class QWidget;

// The Summary page as a person reads it, for the command line: every value with its caption, the
// balance colours, the gauge, the tray hint, the plan, and what the run told the user.
struct TSummaryReport
{
    struct TLine
    {
        QString control; // the value label's name
        QString caption;
        QString value;
    };
    QList<TLine> lines;     // in the page's reading order
    QString balanceColor;   // "#rrggbb" of lblBal
    QString balanceBWColor; // "#rrggbb" of lblBalBW
    int gaugeMax = 0;
    int gaugeProgress = 0;
    QString gaugeColor;
    QString hint;
    int planIndex = -1;
    QString planName;
    QList<TTrayNotification> notifications;
    QList<TRecordingMessageBoxes::TEntry> messages;
    // Where the month will end, for a check of the current month; and what the plan's family would
    // cost for that volume (empty without a plan).
    std::optional<Forecast::TForecast> forecast;
    std::optional<Forecast::TPlanComparison> plans;
};

// Reads the report off the main window.
TSummaryReport CollectSummaryReport(const QWidget& form, const QString& hint);

// "Download  : 1.2 GB" lines, the bill, the hint.
QString SummaryReportText(const TSummaryReport& report);

// One JSON object: labels, colors, gauge, hint, plan, notifications, messages.
QByteArray SummaryReportJson(const TSummaryReport& report);
