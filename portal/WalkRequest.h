#pragma once

#include "RegionalSettings.h"
#include "UtilProcs.h"

#include <optional>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class IPortalWindow;

// What a portal walk run apart from the window starts from: the window's inputs as they stand when the
// Update runs. The password is not part of it: it travels on its own, never on a command line.
struct TWalkRequest
{
    QString userId;
    QString portalAddress;
    int monthIndex = 0;
    QDate monthDate; // a day of the month chosen
    bool autoDetectPlan = false;
    QString newPortalRoot;
    // The window's clock and regional settings at the Update, so that the walk reads and writes its
    // texts exactly as the window would.
    QDateTime now;
    TRegionalSettings regional;
    // The usage record as the window holds it: a walk that fails half-way leaves what it already read.
    UtilProcs::TUsage usage;

    bool operator==(const TWalkRequest&) const = default;
};

// The request for the walk the window would run now, from what the walk asks of the window.
TWalkRequest WalkRequestOf(IPortalWindow& window, const QString& newPortalRoot);

// The option that starts the program as the helper that walks a portal; it comes first.
inline const QString WalkHelperOption = QStringLiteral("--walk-helper");

// The helper's command line after the program name, WalkHelperOption first.
QStringList WalkArguments(const TWalkRequest& request);
// Reads what WalkArguments wrote (without the program name); nullopt with the reason in `error`.
std::optional<TWalkRequest> ParseWalkArguments(const QStringList& arguments, QString* error);

// A usage record's texts as a JSON object, and back (a missing text reads as empty).
QJsonObject UsageToJson(const UtilProcs::TUsage& usage);
UtilProcs::TUsage UsageFromJson(const QJsonObject& object);
