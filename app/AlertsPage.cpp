/*
 * Builds the Alerts page from three group boxes and keeps its controls in step with TAlertOptions.
 * Options reads the controls into a value, and SetOptions shows a value with m_setting raised so
 * that the controls' own signals do not emit Changed. Load and SaveChanges keep m_stored as the
 * last state seen in the settings file, so a save writes only the differences. Each threshold box
 * and the hours box is enabled only while its check box is ticked.
 */
#include "AlertsPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The spin box's range is the option's own bounds, so setValue with a number outside them is
// clamped by the box.
QSpinBox* SpinBox(const QString& name, int min, int max, const QString& suffix)
{
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(min, max);
    box->setSuffix(suffix);
    return box;
}

QLabel* Note(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // The note takes the palette's disabled text colour as its normal colour, so it reads as
    // dimmer help text while the label stays enabled.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
    return label;
}

// A check box, a number and the words after it, on one line.
QHBoxLayout* Row(QCheckBox* check, QSpinBox* box, const QString& after)
{
    auto* row = new QHBoxLayout;
    row->addWidget(check);
    row->addWidget(box);
    row->addWidget(new QLabel(after));
    row->addStretch();
    return row;
}

} // namespace

TAlertsPage::TAlertsPage(QWidget* parent)
    : QWidget(parent), m_firstOn(new QCheckBox(QStringLiteral("Alert when"))),
      m_first(SpinBox(QStringLiteral("seAlert1"), TAlertOptions::MinThreshold, TAlertOptions::MaxThreshold,
                      QStringLiteral(" %"))),
      m_secondOn(new QCheckBox(QStringLiteral("Alert when"))),
      m_second(SpinBox(QStringLiteral("seAlert2"), TAlertOptions::MinThreshold, TAlertOptions::MaxThreshold,
                       QStringLiteral(" %"))),
      m_forecastOn(new QCheckBox(QStringLiteral("Warn when the forecast exceeds the quota"))),
      m_automatic(new QCheckBox(QStringLiteral("Check usage every"))),
      m_everyHours(SpinBox(QStringLiteral("seCheckHours"), TAlertOptions::MinHours, TAlertOptions::MaxHours,
                           QString())),
      m_quotaIcon(new QCheckBox(QStringLiteral("Show the share of the quota used in the tray icon")))
{
    m_firstOn->setObjectName(QStringLiteral("cbAlert1"));
    m_secondOn->setObjectName(QStringLiteral("cbAlert2"));
    m_forecastOn->setObjectName(QStringLiteral("cbAlertForecast"));
    m_automatic->setObjectName(QStringLiteral("cbAutoCheck"));
    m_quotaIcon->setObjectName(QStringLiteral("cbQuotaIcon"));

    auto* alerts = new QGroupBox(QStringLiteral("Usage alerts"));
    auto* alertsLayout = new QVBoxLayout(alerts);
    alertsLayout->addLayout(Row(m_firstOn, m_first, QStringLiteral("of the quota is used")));
    alertsLayout->addLayout(Row(m_secondOn, m_second, QStringLiteral("of the quota is used")));
    alertsLayout->addWidget(m_forecastOn);
    alertsLayout->addWidget(Note(QStringLiteral(
        "An alert comes once a month for each threshold, after a check of the current month on a plan "
        "with a quota, whether the check ran here or from the command line.")));

    auto* checks = new QGroupBox(QStringLiteral("Checks by themselves"));
    auto* checksLayout = new QVBoxLayout(checks);
    checksLayout->addLayout(Row(m_automatic, m_everyHours, QStringLiteral("hours")));
    checksLayout->addWidget(Note(QStringLiteral(
        "Counted from the account's last successful check. A check that fell due while the computer slept "
        "or was offline runs once it wakes or is back online; none starts while the Browser page is in "
        "use.")));

    auto* tray = new QGroupBox(QStringLiteral("Tray icon"));
    auto* trayLayout = new QVBoxLayout(tray);
    trayLayout->addWidget(m_quotaIcon);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(alerts);
    layout->addWidget(checks);
    layout->addWidget(tray);
    layout->addStretch();

    for (QCheckBox* box : {m_firstOn, m_secondOn, m_forecastOn, m_automatic, m_quotaIcon}) {
        // Enable runs on every toggle, including during SetOptions, so a spin box follows its
        // check box whoever ticked it; only user changes emit Changed.
        connect(box, &QCheckBox::toggled, this, [this] {
            Enable();
            if (!m_setting)
                emit Changed();
        });
    }
    for (QSpinBox* box : {m_first, m_second, m_everyHours}) {
        // valueChanged fires only when the value really changes, so setting the same number again
        // emits nothing.
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!m_setting)
                emit Changed();
        });
    }
    // The page shows the default options until Load is called, and m_stored is default-built to
    // match.
    SetOptions(TAlertOptions{});
}

TAlertOptions TAlertsPage::Options() const
{
    TAlertOptions o;
    o.rules.first = m_first->value();
    o.rules.firstOn = m_firstOn->isChecked();
    o.rules.second = m_second->value();
    o.rules.secondOn = m_secondOn->isChecked();
    o.rules.forecastOn = m_forecastOn->isChecked();
    o.automaticChecks = m_automatic->isChecked();
    o.everyHours = m_everyHours->value();
    o.quotaIcon = m_quotaIcon->isChecked();
    return o;
}

void TAlertsPage::SetOptions(const TAlertOptions& o)
{
    // The flag stays raised for all the sets below, so any toggle or value change they cause sees
    // it and stays silent.
    m_setting = true;
    m_first->setValue(o.rules.first);
    m_firstOn->setChecked(o.rules.firstOn);
    m_second->setValue(o.rules.second);
    m_secondOn->setChecked(o.rules.secondOn);
    m_forecastOn->setChecked(o.rules.forecastOn);
    m_automatic->setChecked(o.automaticChecks);
    m_everyHours->setValue(o.everyHours);
    m_quotaIcon->setChecked(o.quotaIcon);
    m_setting = false;
    // Enable is called once more after the flag drops, because a check box already in the wanted
    // state emits no toggle.
    Enable();
}

void TAlertsPage::Load(const TSettingsStorage& storage)
{
    m_stored = TAlertOptions::Read(storage);
    SetOptions(m_stored);
}

void TAlertsPage::SaveChanges(TSettingsStorage& storage)
{
    const TAlertOptions options = Options();
    // This compares against m_stored, not against what the file holds now, so a value another
    // program wrote since Load is overwritten only where the user changed that same field.
    options.WriteChanges(storage, m_stored);
    // The just-written options become the new baseline, so a second save without edits writes
    // nothing.
    m_stored = options;
}

void TAlertsPage::Enable()
{
    // The forecast and tray check boxes have no partner control and are left alone.
    m_first->setEnabled(m_firstOn->isChecked());
    m_second->setEnabled(m_secondOn->isChecked());
    m_everyHours->setEnabled(m_automatic->isChecked());
}
