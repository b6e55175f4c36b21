#pragma once

#include "AlertOptions.h"

#include <QWidget>

class QCheckBox;
class TSettingsStorage;
class QSpinBox;

// The Alerts page: thresholds of the quota that raise a usage alert, the forecast warning, checks
// that run by themselves and the quota in the tray icon.
class TAlertsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TAlertsPage(QWidget* parent = nullptr);

    TAlertOptions Options() const;
    // Shows the options without raising Changed.
    void SetOptions(const TAlertOptions& options);

    // Shows the options the settings file holds.
    void Load(const TSettingsStorage& storage);
    // Writes what the user changed since the last Load or SaveChanges, and only that, so that another
    // program's choices stay.
    void SaveChanges(TSettingsStorage& storage);

signals:
    // The user changed something.
    void Changed();

private:
    void Enable();

    QCheckBox* m_firstOn;
    QSpinBox* m_first;
    QCheckBox* m_secondOn;
    QSpinBox* m_second;
    QCheckBox* m_forecastOn;
    QCheckBox* m_automatic;
    QSpinBox* m_everyHours;
    QCheckBox* m_quotaIcon;
    bool m_setting = false;
    // The options as last read from or written to the file.
    TAlertOptions m_stored;
};
