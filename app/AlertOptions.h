#pragma once

#include "UsageAlerts.h"

class TSettingsStorage;

// The choices of the Alerts page: usage alerts, checks that run by themselves and the quota in the
// tray icon. They live in sections of their own after the window's ([Alerts], [Checks], [Tray]).
struct TAlertOptions
{
    UsageAlerts::TRules rules;
    bool automaticChecks = false;
    int everyHours = 6; // 1 to 24
    bool quotaIcon = true;

    static constexpr int MinThreshold = 1;
    static constexpr int MaxThreshold = 200;
    static constexpr int MinHours = 1;
    static constexpr int MaxHours = 24;

    bool operator==(const TAlertOptions&) const = default;

    // The hours between checks, or 0 when checks do not run by themselves.
    int CheckEveryHours() const { return automaticChecks ? everyHours : 0; }

    // Missing or unreadable values take their defaults; numbers are held within their ranges.
    static TAlertOptions Read(const TSettingsStorage& storage);
    // Writes the values that differ from `before`, in one change of the file, so that a program that
    // changed nothing never writes over another's choice.
    void WriteChanges(TSettingsStorage& storage, const TAlertOptions& before) const;
};
