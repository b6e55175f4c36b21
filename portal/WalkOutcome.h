#pragma once

#include "PortalWindow.h"
#include "UtilProcs.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <variant>

// The notification of a page that could not be reached: the browser's error page, a failed load, or a
// walk that could not finish at all.
inline const QString ConnectionErrorText =
    QStringLiteral("Could not access orvane site. \r\nPlease ensure that you are connected.");

// How a portal walk run apart from the window came to its end, as the one value the window applies.
struct TWalkOutcome
{
    enum class TKind
    {
        Summary,           // the usage record was read: the window shows the summary
        ErrorNotification, // text
        ErrorBox,          // text: the standard report of an error in a handler
    };
    enum class TPortal
    {
        New,
        Old,
    };
    TKind kind = TKind::ErrorNotification;
    QString text;
    // The usage record as the walk left it, whatever the outcome.
    UtilProcs::TUsage usage;
    // Summary: the plan the portal named, when detection ran.
    std::optional<int> detectedPlan;
    // Summary: the walk turns to the Summary page (the new portal's does).
    bool summaryPage = false;
    // Summary: whose extraction error stands for a summary that cannot be shown.
    TPortal portal = TPortal::New;

    bool operator==(const TWalkOutcome&) const = default;

    // The walk could not finish: the helper crashed, ran out of time or memory, or said nothing usable.
    static TWalkOutcome ConnectionError(const UtilProcs::TUsage& usage)
    {
        return {TKind::ErrorNotification, ConnectionErrorText, usage, std::nullopt, false, TPortal::New};
    }
};

// Applies an outcome to the window exactly as the walk's own steps would have: the usage record first,
// then the plan, the summary with its notification and page; a summary that cannot be shown gives the
// portal's extraction error.
void ApplyWalkOutcome(const TWalkOutcome& outcome, IPortalWindow& window);

// What the helper tells on its standard output, a JSON object a line: a page's dialog that was answered
// unseen, as it happens, and the outcome, last.
namespace WalkMessages {

QByteArray DialogLine(const QString& text);
QByteArray OutcomeLine(const TWalkOutcome& outcome);

struct TDialog
{
    QString text;
};
// A line that is neither (or not JSON at all) reads as std::monostate.
using TMessage = std::variant<std::monostate, TDialog, TWalkOutcome>;
TMessage Parse(const QByteArray& line);

} // namespace WalkMessages
