/*
 * Answers the night scheduler's questions from the main window's controls and maps each schedule
 * time to its picker.
 */
#include "SchedulerSeat.h"

#include "ui_uOrvane.h"

QDateTime TSchedulerSeat::Time(TScheduleTime which) const
{
    return Picker(m_ui, which)->dateTime();
}

bool TSchedulerSeat::SecondReconnectWanted() const
{
    return m_ui.cbReconnect->isChecked();
}

QDateTimeEdit* TSchedulerSeat::Picker(const Ui::TfrmMain& ui, TScheduleTime which)
{
    switch (which) {
    case TScheduleTime::Disconnect1:
        return ui.dtDisconnect1;
    case TScheduleTime::Reconnect1:
        return ui.dtReconnect1;
    case TScheduleTime::Disconnect2:
        return ui.dtDisconnect2;
    case TScheduleTime::Reconnect2:
        break;
    }
    // Reconnect2, and any value outside the enum, ends here, so a picker is always returned.
    return ui.dtReconnect2;
}
