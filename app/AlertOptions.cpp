/*
 * Reads and writes the Alerts page's options in the settings file, one path per field under
 * [Alerts], [Checks] and [Tray]. Read starts from a default-built TAlertOptions and replaces each
 * field with its stored value, so a missing value keeps the field's default. WriteChanges compares
 * against an earlier snapshot and writes only the fields that differ.
 */
#include "AlertOptions.h"

#include "SettingsStorage.h"

#include <algorithm>

namespace {

const QString Threshold1 = QStringLiteral("Alerts\\Threshold1");
const QString Threshold1On = QStringLiteral("Alerts\\Threshold1On");
const QString Threshold2 = QStringLiteral("Alerts\\Threshold2");
const QString Threshold2On = QStringLiteral("Alerts\\Threshold2On");
const QString ForecastOn = QStringLiteral("Alerts\\Forecast");
const QString Automatic = QStringLiteral("Checks\\Automatic");
const QString EveryHours = QStringLiteral("Checks\\EveryHours");
const QString QuotaIcon = QStringLiteral("Tray\\QuotaIcon");

int Within(const TSettingsStorage& storage, const QString& path, int defaultValue, int min, int max)
{
    // Out-of-range numbers are pulled to the nearest bound rather than dropped: a stored
    // EveryHours of 0 reads as 1, and a Threshold1 of 500 reads as 200.
    return std::clamp(storage.ReadInteger(path, defaultValue), min, max);
}

bool Flag(const TSettingsStorage& storage, const QString& path, bool defaultValue)
{
    // Any non-zero number counts as on, so 2 reads as true; flags are written back as 1 or 0.
    return storage.ReadInteger(path, defaultValue ? 1 : 0) != 0;
}

} // namespace

TAlertOptions TAlertOptions::Read(const TSettingsStorage& storage)
{
    TAlertOptions o;
    o.rules.first = Within(storage, Threshold1, o.rules.first, MinThreshold, MaxThreshold);
    o.rules.firstOn = Flag(storage, Threshold1On, o.rules.firstOn);
    o.rules.second = Within(storage, Threshold2, o.rules.second, MinThreshold, MaxThreshold);
    o.rules.secondOn = Flag(storage, Threshold2On, o.rules.secondOn);
    o.rules.forecastOn = Flag(storage, ForecastOn, o.rules.forecastOn);
    o.automaticChecks = Flag(storage, Automatic, o.automaticChecks);
    o.everyHours = Within(storage, EveryHours, o.everyHours, MinHours, MaxHours);
    o.quotaIcon = Flag(storage, QuotaIcon, o.quotaIcon);
    return o;
}

void TAlertOptions::WriteChanges(TSettingsStorage& storage, const TAlertOptions& before) const
{
    // Every write of one call sits inside this one batch; when nothing differs, no write is made
    // at all.
    storage.Batch([&] {
        const auto number = [&](const QString& path, int now, int was) {
            if (now != was)
                storage.WriteInteger(path, now);
        };
        const auto flag = [&](const QString& path, bool now, bool was) {
            if (now != was)
                storage.WriteInteger(path, now ? 1 : 0);
        };
        number(Threshold1, rules.first, before.rules.first);
        flag(Threshold1On, rules.firstOn, before.rules.firstOn);
        number(Threshold2, rules.second, before.rules.second);
        flag(Threshold2On, rules.secondOn, before.rules.secondOn);
        flag(ForecastOn, rules.forecastOn, before.rules.forecastOn);
        flag(Automatic, automaticChecks, before.automaticChecks);
        number(EveryHours, everyHours, before.everyHours);
        flag(QuotaIcon, quotaIcon, before.quotaIcon);
    });
}
