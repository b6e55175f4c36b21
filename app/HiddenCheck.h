#pragma once

#include "HelperProcess.h"
#include "WalkOutcome.h"
#include "WalkRequest.h"

#include <QObject>
#include <QTimer>

class TSettingsStorage;

// What a check made in the helper may take: the [Checks] section of the settings file, read at each
// check. A value that is missing or out of range reads as its default.
struct TCheckLimits
{
    int timeoutSeconds = 60;
    int memoryLimitMB = 1024;

    static TCheckLimits Read(const TSettingsStorage& storage);
};

// A check whose portal walk runs in a helper: this program's executable in its walk mode, with a
// browser of its own that goes away with it. Whatever the helper does, the check comes to one outcome:
// the one it reported, or the connection error when it crashed, outlived the time-out, passed the
// memory limit or said nothing usable.
class THiddenCheck : public QObject
{
    Q_OBJECT
public:
    explicit THiddenCheck(QString executable, QObject* parent = nullptr);

    // Starts a walk; one under way is ended first, without an outcome.
    void Start(const TWalkRequest& request, const QString& password, const TCheckLimits& limits);
    // Ends the walk under way and its helper, without an outcome.
    void Stop();
    // A walk is under way: its outcome has not come yet.
    bool Running() const { return m_waiting; }
    // The helper's process id; 0 when none runs.
    qint64 HelperPid() const { return m_process.Pid(); }

signals:
    // A page's dialog, answered unseen in the helper.
    void PageDialog(const QString& text);
    void Finished(const TWalkOutcome& outcome);

private:
    void LineReceived(const QByteArray& line);
    void Ended();

    QString m_executable;
    THelperProcess m_process;
    // After its outcome the helper gets a little time to end by itself.
    QTimer m_grace;
    UtilProcs::TUsage m_usage;
    bool m_waiting = false;
};
