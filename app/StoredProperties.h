#pragma once

#include <array>
#include <QString>

class QWidget;
class TSettingsStorage;
struct TRegionalSettings;

// The window's properties kept in the settings file, in the order they are saved and restored.
// Each is stored under "frmMain\<control>_<property>"; a list gets a section of that name.
enum class TPropertyKind
{
    Text,
    Integer,
    YesNo,
    Colour,
    TimeOfDay,
    TextList,
};

struct TStoredProperty
{
    const char* control;
    const char* property;
    TPropertyKind kind;
};

inline constexpr std::array<TStoredProperty, 38> StoredProperties{{
    {"lblAvg", "Caption", TPropertyKind::Text},
    {"lblAvgPerDay", "Caption", TPropertyKind::Text},
    {"lblBal", "Caption", TPropertyKind::Text},
    {"lblBalAvgPerDay", "Caption", TPropertyKind::Text},
    {"lblBalBW", "Caption", TPropertyKind::Text},
    {"lblDayRem", "Caption", TPropertyKind::Text},
    {"lblDaysRem", "Caption", TPropertyKind::Text},
    {"lblCharged", "Caption", TPropertyKind::Text},
    {"lblUsgSumm", "Caption", TPropertyKind::Text},
    {"gUsed", "ForeColor", TPropertyKind::Colour},
    {"gUsed", "MaxValue", TPropertyKind::Integer},
    {"gUsed", "Progress", TPropertyKind::Integer},
    {"cmboPlan", "ItemIndex", TPropertyKind::Integer},
    {"cbAutoDetectPlan", "Checked", TPropertyKind::YesNo},
    {"cbAutoRun", "Checked", TPropertyKind::YesNo},
    {"cbAutoUpdate", "Checked", TPropertyKind::YesNo},
    {"cbMinimizeToTray", "Checked", TPropertyKind::YesNo},
    {"cbEnableConnScheduler", "Checked", TPropertyKind::YesNo},
    {"cbReconnect", "Checked", TPropertyKind::YesNo},
    {"dtDisconnect1", "Time", TPropertyKind::TimeOfDay},
    {"dtDisconnect2", "Time", TPropertyKind::TimeOfDay},
    {"dtReconnect1", "Time", TPropertyKind::TimeOfDay},
    {"dtReconnect2", "Time", TPropertyKind::TimeOfDay},
    {"cmboConnection", "ItemIndex", TPropertyKind::Integer},
    {"cmboConnection", "Items", TPropertyKind::TextList},
    {"cmboConnection", "Text", TPropertyKind::Text},
    {"gbRasDial", "Visible", TPropertyKind::YesNo},
    {"lblExcessChargeVal", "Caption", TPropertyKind::Text},
    {"lblPlanChargeVal", "Caption", TPropertyKind::Text},
    {"lblTotalChargeVal", "Caption", TPropertyKind::Text},
    {"lblStaxAmt", "Caption", TPropertyKind::Text},
    {"lblTotalAmtInclTax", "Caption", TPropertyKind::Text},
    {"eUserID", "Text", TPropertyKind::Text},
    {"eUserID", "Items", TPropertyKind::TextList},
    {"cmboAdminURL", "Text", TPropertyKind::Text},
    {"lblRx", "Caption", TPropertyKind::Text},
    {"lblTx", "Caption", TPropertyKind::Text},
    {"lblTotalUsed", "Caption", TPropertyKind::Text},
}};

// The settings path of a property: "frmMain\lblAvg_Caption".
QString StoredPropertyPath(const TStoredProperty& property);

// Writes every stored property of the window, in table order.
void SaveStoredProperties(const QWidget& form, TSettingsStorage& storage);

// Reads every stored property back, in table order. A missing key or a value that does not convert
// leaves the property as it is. Setting a check box runs its click handler when its state changes.
void RestoreStoredProperties(QWidget& form, TSettingsStorage& storage, const TRegionalSettings& rs);
