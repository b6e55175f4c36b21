#pragma once

#include "Actions.h"
#include "NightScheduler.h"

class QDateTimeEdit;

namespace Ui {
class TfrmMain;
}

// The night scheduler's view of the window: the four time pickers, the second reconnect's check box
// and the two actions, run like a click.
class TSchedulerSeat : public INightSchedulerWindow
{
public:
    TSchedulerSeat(const Ui::TfrmMain& ui, TAction& connect, TAction& disconnect)
        : m_ui(ui), m_connect(connect), m_disconnect(disconnect)
    {}

    QDateTime Time(TScheduleTime which) const override;
    bool SecondReconnectWanted() const override;
    void RunDisconnect() override { m_disconnect.Execute(); }
    void RunConnect() override { m_connect.Execute(); }

    static QDateTimeEdit* Picker(const Ui::TfrmMain& ui, TScheduleTime which);

private:
    const Ui::TfrmMain& m_ui;
    TAction& m_connect;
    TAction& m_disconnect;
};
