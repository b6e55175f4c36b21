/*
 * Runs a check's portal walk in a helper process and turns its output lines into at most one
 * Finished signal for each Start. m_waiting marks that the outcome is still owed: the first parsed
 * outcome or the helper's end clears it. After an outcome, the grace timer stops a helper that
 * lingers.
 */
#include "HiddenCheck.h"

#include "SettingsStorage.h"

namespace {

constexpr int GraceMs = 5000;

} // namespace

TCheckLimits TCheckLimits::Read(const TSettingsStorage& storage)
{
    TCheckLimits limits;
    const int timeout = storage.ReadInteger(QStringLiteral("Checks\\TimeoutSeconds"), limits.timeoutSeconds);
    // A timeout or memory limit outside its range (1 second to a day, 1 MB to 1024*1024 MB) keeps
    // its default.
    if (timeout >= 1 && timeout <= 86400)
        limits.timeoutSeconds = timeout;
    const int memory = storage.ReadInteger(QStringLiteral("Checks\\MemoryLimitMB"), limits.memoryLimitMB);
    if (memory >= 1 && memory <= 1024 * 1024)
        limits.memoryLimitMB = memory;
    return limits;
}

THiddenCheck::THiddenCheck(QString executable, QObject* parent)
    : QObject(parent), m_executable(std::move(executable))
{
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, &m_process, &THelperProcess::Stop);
    connect(&m_process, &THelperProcess::LineReceived, this, &THiddenCheck::LineReceived);
    connect(&m_process, &THelperProcess::Ended, this, &THiddenCheck::Ended);
}

void THiddenCheck::Start(const TWalkRequest& request, const QString& password, const TCheckLimits& limits)
{
    Stop();
    // The request's usage is kept so that a helper that ends without an outcome still gives a
    // connection error for it.
    m_usage = request.usage;
    m_waiting = true;
    // The helper never shows a window: it needs no display, whatever this program runs on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    THelperProcess::TLimits processLimits;
    processLimits.timeoutMs = limits.timeoutSeconds * 1000;
    processLimits.memoryLimitKb = qint64(limits.memoryLimitMB) * 1024;
    m_process.Start(m_executable, WalkArguments(request), password.toUtf8(), processLimits, environment);
}

void THiddenCheck::Stop()
{
    m_waiting = false;
    m_grace.stop();
    m_process.Stop();
}

void THiddenCheck::LineReceived(const QByteArray& line)
{
    const WalkMessages::TMessage message = WalkMessages::Parse(line);
    if (const auto* dialog = std::get_if<WalkMessages::TDialog>(&message)) {
        emit PageDialog(dialog->text);
    } else if (const auto* outcome = std::get_if<TWalkOutcome>(&message); outcome && m_waiting) {
        m_waiting = false;
        // Only the first outcome counts; later ones are ignored. The helper then gets GraceMs to
        // exit before it is stopped.
        m_grace.start(GraceMs);
        emit Finished(*outcome);
    }
}

void THiddenCheck::Ended()
{
    m_grace.stop();
    if (!m_waiting)
        return;
    m_waiting = false;
    emit Finished(TWalkOutcome::ConnectionError(m_usage));
}
