/*
 * Applies a finished walk's outcome to the window, and turns outcomes and answered dialogs into
 * one JSON line each and back. DialogLine and OutcomeLine write the lines, and Parse reads a line
 * back as a dialog text, an outcome or nothing, so the outcome can then go to ApplyWalkOutcome.
 */
#include "WalkOutcome.h"

#include "NewPortalFlow.h"
#include "OldPortalFlow.h"
#include "WalkRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

void ApplyWalkOutcome(const TWalkOutcome& outcome, IPortalWindow& window)
{
    // The record is stored first and for every kind, so a summary that then fails still leaves the
    // record the walk read.
    window.UsageRecord() = outcome.usage;
    switch (outcome.kind) {
    case TWalkOutcome::TKind::Summary:
        try {
            if (outcome.detectedPlan)
                window.SelectPlan(*outcome.detectedPlan);
            window.ShowSummary(true);
            if (outcome.summaryPage)
                window.ShowSummaryPage();
        } catch (const std::exception&) {
            window.ShowErrorNotification(outcome.portal == TWalkOutcome::TPortal::Old
                                             ? OldPortalFlow::ExtractionErrorText
                                             : NewPortalFlow::ExtractionErrorText);
        }
        break;
    case TWalkOutcome::TKind::ErrorNotification:
        window.ShowErrorNotification(outcome.text);
        break;
    case TWalkOutcome::TKind::ErrorBox:
        window.ShowErrorBox(outcome.text);
        break;
    }
}

namespace WalkMessages {

namespace {

// Indexed by TWalkOutcome::TKind, so its order has to match the enum's: Summary,
// ErrorNotification, ErrorBox.
const QString KindNames[] = {QStringLiteral("summary"), QStringLiteral("notification"),
                             QStringLiteral("box")};

QByteArray Line(const QJsonObject& object)
{
    // Compact JSON holds no line breaks, since newlines inside strings are escaped, so the
    // appended newline is the only one and each message is exactly one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QByteArray DialogLine(const QString& text)
{
    return Line({{"dialog", text}});
}

QByteArray OutcomeLine(const TWalkOutcome& outcome)
{
    QJsonObject object{
        {"kind", KindNames[int(outcome.kind)]},
        {"text", outcome.text},
        {"usage", UsageToJson(outcome.usage)},
        {"summaryPage", outcome.summaryPage},
        {"portal", outcome.portal == TWalkOutcome::TPortal::Old ? "old" : "new"},
    };
    if (outcome.detectedPlan)
        object.insert("detectedPlan", *outcome.detectedPlan);
    return Line({{"outcome", object}});
}

TMessage Parse(const QByteArray& line)
{
    const QJsonObject message = QJsonDocument::fromJson(line).object();
    // A dialog is looked for before an outcome; text that is not JSON yields an empty object and
    // falls through to monostate.
    if (const QJsonValue dialog = message.value("dialog"); dialog.isString())
        return TDialog{dialog.toString()};
    const QJsonValue value = message.value("outcome");
    if (!value.isObject())
        return std::monostate();
    const QJsonObject object = value.toObject();
    TWalkOutcome outcome;
    // This is the kind's position in KindNames; an unknown or missing name leaves std::find at the
    // end, which gives 3 and is rejected below.
    const qsizetype kind =
        std::find(std::begin(KindNames), std::end(KindNames), object.value("kind").toString()) -
        std::begin(KindNames);
    if (kind >= qsizetype(std::size(KindNames)))
        return std::monostate();
    outcome.kind = TWalkOutcome::TKind(kind);
    outcome.text = object.value("text").toString();
    outcome.usage = UsageFromJson(object.value("usage").toObject());
    outcome.summaryPage = object.value("summaryPage").toBool();
    outcome.portal = object.value("portal").toString() == QLatin1String("old") ? TWalkOutcome::TPortal::Old
                                                                               : TWalkOutcome::TPortal::New;
    if (const QJsonValue plan = object.value("detectedPlan"); plan.isDouble())
        outcome.detectedPlan = plan.toInt();
    return outcome;
}

} // namespace WalkMessages
