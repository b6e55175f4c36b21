/*
 * Runs one helper program under watch. Start launches it in a process group of its own, writes the
 * input once, closes standard input, and then arms a one-shot deadline and a repeating memory
 * poll. ReadLines cuts the output into lines. The helper can end by finishing, by failing to
 * start, by the deadline or by the poll; each of these routes goes through End, which reports only
 * the first. Stop tears everything down and is the shared path for ending, restarting and
 * destruction.
 */
#include "HelperProcess.h"

#include "ProcessTree.h"

#include <csignal>
#include <QProcess>
#include <sys/prctl.h>
#include <unistd.h>

THelperProcess::THelperProcess(QObject* parent) : QObject(parent)
{
    // The deadline fires once per start, while the memory poll keeps its default repeating
    // behaviour until Stop halts it.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { End(TEnd::TimedOut); });
    connect(&m_memoryPoll, &QTimer::timeout, this, &THelperProcess::CheckMemory);
}

THelperProcess::~THelperProcess()
{
    Stop();
}

qint64 THelperProcess::Pid() const
{
    return m_process ? m_process->processId() : 0;
}

void THelperProcess::Start(const QString& program, const QStringList& arguments, const QByteArray& input,
                           const TLimits& limits, const QProcessEnvironment& environment)
{
    Stop();
    m_limits = limits;
    m_pending.clear();
    m_members.clear();
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken before the fork, so that the child can compare it with its own parent afterwards.
    const pid_t parent = ::getpid();
    m_process->setChildProcessModifier([parent] {
        // Ends with this program, also when it is killed; a program already gone takes it along now.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If this program died before prctl ran, no death signal would ever arrive; a changed
        // parent id reveals that case, and the child exits before exec.
        if (::getppid() != parent)
            ::_exit(127);
        // A group of its own: what it starts can be ended together with it.
        ::setpgid(0, 0);
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &THelperProcess::ReadLines);
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // Output that came with the exit is handed out before Ended.
        ReadLines();
        End(status == QProcess::NormalExit && exitCode == 0 ? TEnd::Exited : TEnd::Failed);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            End(TEnd::NotStarted);
    });
    m_process->start(QIODevice::ReadWrite);
    if (!m_process)
        return; // failed to start, and reported
    m_process->write(input);
    m_process->closeWriteChannel();
    m_timeout.start(m_limits.timeoutMs);
    m_memoryPoll.start(m_limits.memoryPollMs);
}

void THelperProcess::ReadLines()
{
    if (!m_process)
        return;
    // A line without its newline waits in m_pending. For example, "a\nb" hands out "a" and keeps
    // "b" for the next read. A last line with no newline is never emitted.
    m_pending += m_process->readAllStandardOutput();
    qsizetype end;
    // m_process is checked again on each line because a LineReceived slot may stop the helper; in
    // that case the remaining lines are dropped.
    while (m_process && (end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        emit LineReceived(line);
    }
}

void THelperProcess::CheckMemory()
{
    const qint64 pid = Pid();
    if (pid <= 0)
        return;
    const QList<qint64> members = ProcessTree::Members(pid);
    // Ids are collected across polls, so a process that later leaves the tree is still killed by
    // Stop.
    for (const qint64 member : members) {
        if (!m_members.contains(member))
            m_members.append(member);
    }
    if (ProcessTree::ResidentKb(pid) > m_limits.memoryLimitKb)
        End(TEnd::OverMemory);
}

void THelperProcess::Stop()
{
    if (!m_process)
        return;
    m_timeout.stop();
    m_memoryPoll.stop();
    // m_process is cleared first, so that End, or a second Stop reached from inside this one,
    // returns at once.
    QProcess* process = std::exchange(m_process, nullptr);
    // Once disconnected, the finished signal caused by the kill below can no longer reach End.
    process->disconnect(this);
    const qint64 pid = process->processId();
    if (pid > 0) {
        // The whole group, what was seen of the tree, and what the tree holds now.
        ::kill(-pid_t(pid), SIGKILL);
        ProcessTree::Kill(m_members + ProcessTree::Members(pid));
        // This can block the caller for up to 5 s.
        process->waitForFinished(5000);
    }
    // Not deleted at once: this may run inside one of its own signals.
    process->deleteLater();
    m_members.clear();
}

void THelperProcess::End(TEnd end)
{
    if (!m_process)
        return;
    Stop();
    emit Ended(end);
}
