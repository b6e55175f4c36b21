/*
 * Turns the main window's Summary page into a report for the command line, and then into plain
 * text or indented JSON. CollectSummaryReport reads the page's labels, the two balance colours,
 * the gauge "gUsed" and the plan box "cmboPlan" by object name, so it depends only on those names
 * and not on the window's class. The caller fills in the notifications, messages, forecast and
 * plan comparison afterwards. SummaryReportText and SummaryReportJson only read the finished
 * report. The text prints the labels in the order of Pairs, while JSON keys every label by its
 * control name.
 */
#include "SummaryReport.h"

#include "Gauge.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace {

// Maps the icon to the string written into JSON. Information and any value not listed both fall
// through to "information".
const char* NotifyIconName(TNotifyIcon icon)
{
    switch (icon) {
    case TNotifyIcon::Error:
        return "error";
    case TNotifyIcon::Warning:
        return "warning";
    case TNotifyIcon::Information:
        break;
    }
    return "information";
}

// Value label and the label that captions it, in reading order. The plan line and the heading stand
// alone; lblBal is the balance line's caption and changes with it.
struct TPair
{
    // Object name of the value label; it also becomes TLine::control and the JSON key.
    const char* value;
    // Object name of the caption label, or nullptr for a line printed without a caption.
    const char* caption;
};
// The order here is the order of the text report. SummaryReportText inserts its "Bill" heading
// before lblPlanChargeVal and a blank line after lblUsgSumm, so moving those entries moves the
// breaks with them.
const TPair Pairs[] = {
    {"lblBWPlanInfo", nullptr},
    {"lblUsgSumm", nullptr},
    {"lblRx", "lblRxCap"},
    {"lblTx", "lblTxCap"},
    {"lblTotalUsed", "lblTotalUsedCap"},
    {"lblCharged", "lblChargedCap"},
    {"lblAvg", "lblAvgPerDay"},
    {"lblBalBW", "lblBal"},
    {"lblBalAvgPerDay", "lblBalAvgPerDayCap"},
    {"lblDaysRem", "lblDayRem"},
    {"lblPlanChargeVal", "lblPlanCharge"},
    {"lblExcessChargeVal", "lblExcessCharge"},
    {"lblTotalChargeVal", "lblTotalCharge"},
    {"lblStaxAmt", "lblStax"},
    {"lblTotalAmtInclTax", "lblTotalInclTax"},
};

// A label that is missing or is not a QLabel yields an empty string rather than failing, so the
// report still has every line.
QString LabelText(const QWidget& form, const char* name)
{
    const auto* label = form.findChild<const QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// QColor::name() gives the "#rrggbb" form of the label's text colour, which is the colour
// ShowSummary sets. A missing label gives an empty string.
QString ColorOf(const QWidget& form, const char* name)
{
    const auto* label = form.findChild<const QLabel*>(QString::fromLatin1(name));
    return label ? label->palette().color(QPalette::WindowText).name() : QString();
}

// Windows line ends of the page's texts become plain ones on a terminal.
QString Lines(QString text)
{
    // Replaces every CRLF pair. A lone CR is left as it is.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Builds one TLine for every entry of Pairs, even when its labels are missing, so the text and
// JSON always list the same controls. When the gauge or plan box is absent, their fields keep the
// struct defaults: 0, 0 and empty for the gauge, and -1 and empty for the plan.
TSummaryReport CollectSummaryReport(const QWidget& form, const QString& hint)
{
    TSummaryReport report;
    for (const TPair& pair : Pairs) {
        report.lines.append({QString::fromLatin1(pair.value),
                             pair.caption ? LabelText(form, pair.caption) : QString(),
                             LabelText(form, pair.value)});
    }
    report.balanceColor = ColorOf(form, "lblBal");
    report.balanceBWColor = ColorOf(form, "lblBalBW");
    if (const auto* gauge = form.findChild<const TGauge*>(QStringLiteral("gUsed"))) {
        report.gaugeMax = gauge->MaxValue();
        report.gaugeProgress = gauge->Progress();
        report.gaugeColor = gauge->ForeColor().name();
    }
    report.hint = hint;
    if (const auto* plans = form.findChild<const QComboBox*>(QStringLiteral("cmboPlan"))) {
        report.planIndex = plans->currentIndex();
        report.planName = plans->currentText();
    }
    return report;
}

// Lines without a caption go through Lines, because texts such as the plan info can span several
// lines. Captioned values are written as they are.
QString SummaryReportText(const TSummaryReport& report)
{
    QString text;
    for (const TSummaryReport::TLine& line : report.lines) {
        // Puts the bill heading above the first charge line, for example "\nBill\nPlan Charge :
        // 499.00".
        if (line.control == QLatin1String("lblPlanChargeVal"))
            text += QStringLiteral("\nBill\n");
        // An empty caption comes both from entries without a caption label and from caption labels
        // that are missing.
        if (line.caption.isEmpty())
            text += Lines(line.value) + QLatin1Char('\n');
        else
            text += line.caption.trimmed() + QLatin1Char(' ') + line.value + QLatin1Char('\n');
        if (line.control == QLatin1String("lblUsgSumm"))
            text += QLatin1Char('\n');
    }
    // The gauge line has the form "Quota used: 700 of 1000 MB (#ff0000)". With no gauge it reads
    // "0 of 0 MB ()".
    text += QStringLiteral("Quota used: %1 of %2 MB (%3)\n")
                .arg(report.gaugeProgress)
                .arg(report.gaugeMax)
                .arg(report.gaugeColor);
    if (!report.hint.isEmpty())
        text += QStringLiteral("\nTray hint:\n") + Lines(report.hint) + QLatin1Char('\n');
    // The check's usage alert, which the tray would have shown.
    for (const TTrayNotification& shown : report.notifications) {
        // Only warnings get into the text; RaiseUsageAlert shows its usage alerts with this icon.
        // The JSON output keeps every notification.
        if (shown.icon == TNotifyIcon::Warning)
            text += QLatin1Char('\n') + shown.title + QStringLiteral(":\n") + Lines(shown.text) +
                    QLatin1Char('\n');
    }
    return text;
}

// Gathers the same data as the text report plus the messages, forecast and plan comparison.
// Optional parts stay present as keys: forecast becomes null and plans becomes an empty object, so
// readers can rely on every key existing.
QByteArray SummaryReportJson(const TSummaryReport& report)
{
    QJsonObject labels;
    for (const TSummaryReport::TLine& line : report.lines)
        labels.insert(line.control, QJsonObject{{"caption", line.caption}, {"value", line.value}});
    QJsonArray notifications;
    for (const TTrayNotification& shown : report.notifications) {
        notifications.append(QJsonObject{
            {"title", shown.title},
            {"text", shown.text},
            {"icon", NotifyIconName(shown.icon)},
            {"timeout", shown.timeoutMs / 1000},
        });
    }
    QJsonArray messages;
    for (const TRecordingMessageBoxes::TEntry& entry : report.messages)
        messages.append(entry.text);
    QJsonValue forecast = QJsonValue::Null;
    if (report.forecast) {
        forecast = QJsonObject{{"total_gb", report.forecast->totalGB},
                               {"bill", report.forecast->bill},
                               {"bill_incl_tax", report.forecast->billInclTax}};
    }
    QJsonObject plans;
    // A comparison with no items is treated like no comparison at all: "plans" stays {}.
    if (report.plans && !report.plans->items.isEmpty()) {
        QJsonArray items;
        for (const Forecast::TPlanCost& item : report.plans->items) {
            items.append(QJsonObject{{"index", item.index},
                                     {"name", item.name},
                                     {"bill", item.bill},
                                     {"bill_incl_tax", item.billInclTax}});
        }
        plans = QJsonObject{{"volume_gb", report.plans->volumeGB},
                            {"cheapest", report.plans->cheapest},
                            {"saving", report.plans->saving},
                            {"items", items}};
    }
    const QJsonObject root{
        {"labels", labels},
        {"colors", QJsonObject{{"lblBal", report.balanceColor}, {"lblBalBW", report.balanceBWColor}}},
        {"gauge", QJsonObject{{"max", report.gaugeMax},
                              {"progress", report.gaugeProgress},
                              {"color", report.gaugeColor}}},
        {"hint", report.hint},
        {"plan", QJsonObject{{"index", report.planIndex}, {"name", report.planName}}},
        {"notifications", notifications},
        {"messages", messages},
        {"forecast", forecast},
        {"plans", plans},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
