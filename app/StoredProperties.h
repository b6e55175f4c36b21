#pragma once

#include <array>
#include <QHash>
#include <QString>
#include <QStringList>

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

// The window's side of a settings file that other programs (checks from the command line) write too.
// It remembers, for each property, what this program last read from or wrote to the file, and writes
// only what changed since: a program with an old copy of a value never writes it over a newer one.
// A key missing from the file is written whatever it holds. A list is merged into the file's list:
// the items this program added since are added, those it removed are removed, and the items others
// added stay.
class TStoredPropertySync
{
public:
    // Reads every stored property back, in table order. A missing key or a value that does not convert
    // leaves the property as it is. Setting a check box runs its click handler when its state changes.
    void Restore(QWidget& form, TSettingsStorage& storage, const TRegionalSettings& rs);

    // Writes the stored properties of the window that changed, in table order, as one change of the
    // file. With `onlyPath` (StoredPropertyPath), that property alone.
    void Save(const QWidget& form, TSettingsStorage& storage, const QString& onlyPath = QString());

private:
    QHash<QString, QString> m_texts;
    QHash<QString, QStringList> m_lists;
};
