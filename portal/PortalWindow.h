#pragma once

#include "RegionalSettings.h"
#include "UtilProcs.h"

#include <functional>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What a portal walk needs from the window: the inputs as the controls hold them at the moment of
// use, and the few things a step does to the window. The walks hold no state of their own between
// pages, so everything they read comes from here, fresh at each page.
class IPortalWindow
{
public:
    virtual ~IPortalWindow() = default;

    virtual QString UserId() const = 0;
    virtual QString Password() const = 0;
    // The portal address as typed.
    virtual QString PortalAddress() const = 0;
    // The selected month: 0 for the current month, 1 for the one before, and so on.
    virtual int MonthIndex() const = 0;
    // A day of the month the item at `index` stands for.
    virtual QDate MonthDate(int index) const = 0;
    virtual bool AutoDetectPlan() const = 0;
    virtual QStringList PlanItems() const = 0;
    // Selects a plan the way the program does: the plan list's change handler does not run.
    virtual void SelectPlan(int planIndex) = 0;
    virtual QDateTime Now() const = 0;
    virtual const TRegionalSettings& Regional() const = 0;

    virtual UtilProcs::TUsage& UsageRecord() = 0;
    virtual void ShowSummary(bool notify) = 0;
    virtual void ShowSummaryPage() = 0;
    virtual void ShowErrorNotification(const QString& text) = 0;
    // The standard error box, as for an error raised in a handler.
    virtual void ShowErrorBox(const QString& text) = 0;
    // Runs a step's handler the way the window runs its own: an error that escapes it reaches the
    // standard error box with its text.
    virtual void RunGuarded(const std::function<void()>& handler) = 0;
};
