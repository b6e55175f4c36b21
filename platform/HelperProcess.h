#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

class QProcess;

// A short-lived helper process: started with its arguments and a secret on standard input (never on
// its command line or in its environment), its standard output handed on a line at a time. It ends with
// this program, and it is ended, with every process it started, when it outlives its time or when its
// processes together hold more memory than allowed.
class THelperProcess : public QObject
{
    Q_OBJECT
public:
    enum class TEnd
    {
        Exited,     // ended by itself with exit code 0
        Failed,     // ended by itself with another exit code, or by a signal
        TimedOut,   // outlived its time and was ended
        OverMemory, // passed the memory limit and was ended
        NotStarted, // could not be started at all
    };
    struct TLimits
    {
        int timeoutMs = 60000;
        qint64 memoryLimitKb = 1024 * 1024;
        // How often the memory of the process tree is read.
        int memoryPollMs = 200;
    };

    explicit THelperProcess(QObject* parent = nullptr);
    ~THelperProcess() override;

    // Starts the program; a helper still running is ended first, without a report.
    void Start(const QString& program, const QStringList& arguments, const QByteArray& input,
               const TLimits& limits, const QProcessEnvironment& environment);
    // Ends the helper and everything it started, without a report.
    void Stop();
    bool Running() const { return m_process != nullptr; }
    // The running helper's process id; 0 when none runs.
    qint64 Pid() const;

signals:
    void LineReceived(const QByteArray& line);
    // Once per start, unless stopped: how the helper ended. Its processes are gone by then.
    void Ended(THelperProcess::TEnd end);

private:
    void ReadLines();
    void CheckMemory();
    void End(TEnd end);

    QProcess* m_process = nullptr;
    QByteArray m_pending;
    TLimits m_limits;
    QTimer m_timeout;
    QTimer m_memoryPoll;
    // Everything the helper had started when last looked at: killed with it.
    QList<qint64> m_members;
};
