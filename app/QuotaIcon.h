#pragma once

#include <QIcon>
#include <QImage>

// The tray icon that shows the share of the quota used: a disc filled clockwise from the top in the
// gauge's colour for that share, on white, in a ring of the program's blue.
class TQuotaIcon
{
public:
    // `progress` of `max` as the gauge holds them; more than `max` fills the disc.
    static QImage Draw(int progress, int max, int size);
    static QIcon Icon(int progress, int max);
};
