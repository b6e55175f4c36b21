#pragma once

#include "AlertOptions.h"

#include <QWidget>

class QCheckBox;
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
};
