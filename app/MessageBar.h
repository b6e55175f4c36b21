#pragma once

#include "Notifications.h"

#include <QLabel>
#include <QTimer>

// A notification that nothing on the desktop could show, in a bar over the bottom of the window, for
// as long as the notification would have stayed.
class TMessageBar : public QLabel
{
public:
    explicit TMessageBar(QWidget* window);

    void Show(const TTrayNotification& notification);

private:
    QTimer m_timer;
};
