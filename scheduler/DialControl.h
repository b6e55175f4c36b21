#pragma once

#include "RegionalSettings.h"

#include <functional>
#include <QDateTime>
#include <QString>
#include <QStringList>

class IDialer;

// Connect, Disconnect and Refresh of the chosen dial-up connection, and the lines of the connection
// log, each stamped with the date and time. The window applies what these decide to its controls.
class TDialControl
{
public:
    using TClock = std::function<QDateTime()>;
    using TLog = std::function<void(const QString& line)>;

    TDialControl(IDialer& dialer, TClock now, const TRegionalSettings& regional, TLog log);

    // Connect is possible when the choice names a kept entry, in any letter case.
    bool CanConnect(const QString& choice);
    void Connect(const QString& choice);
    // Disconnect is possible while a connection of a kept entry is active; asking takes it over.
    bool CanDisconnect();
    void Disconnect();

    struct TRefreshed
    {
        QStringList items;
        QString text;
    };
    // The entries fetched anew, and what the choice becomes.
    TRefreshed Refresh(const QString& choice);

    // The log lines of the dialer's events.
    void LogConnectDevice();
    void LogAuthenticated();
    void LogConnected();
    void LogDisconnected();
    void LogDialRefused(const QString& entryName, const QString& reason);

private:
    void Log(const QString& text);

    IDialer& m_dialer;
    TClock m_now;
    TRegionalSettings m_regional;
    TLog m_log;
};

// The items joined by ","; an item with a blank, a control character, a comma or a double quote is
// quoted, its double quotes doubled.
QString CommaText(const QStringList& items);

// What the choice of connection becomes after a refresh: kept when it occurs anywhere in the comma
// text of the items (or there are none), else the first item.
QString ChoiceAfterRefresh(const QString& choice, const QStringList& items);
