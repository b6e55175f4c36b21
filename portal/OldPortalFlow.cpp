#include "OldPortalFlow.h"

#include "DomPrograms.h"
#include "ServiceResults.h"

#include <QUrl>

namespace OldPortalFlow {

TSteps StepsOf(const QString& address)
{
    const auto has = [&](const char* marker) {
        return address.contains(QLatin1String(marker), Qt::CaseSensitive);
    };
    TSteps steps;
    steps.loginError = has("loginerr.jsp");
    if (steps.loginError)
        return steps;
    steps.login = has("webLogin.jsp");
    steps.index = has("myindex.jsp");
    steps.records = has("serviceRecords.jsp");
    steps.results = has("serviceResults.jsp");
    return steps;
}

QString RecordsAddress(const QDateTime& now, const TRegionalSettings& rs)
{
    return QStringLiteral("serviceRecords.jsp?") + DateTimeToStr(now, rs);
}

QString Origin(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host());
    const int defaultPort = origin.scheme() == QLatin1String("https")  ? 443
                            : origin.scheme() == QLatin1String("http") ? 80
                                                                       : -1;
    if (url.port() != defaultPort)
        origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}

TStepOutcome Outcome(const TSteps& steps, const QVariant& result)
{
    const DomPrograms::TFillResult run = DomPrograms::ReadFillResult(result);
    if (run.foreign)
        return TStepOutcome::Nothing();
    if (!run.ran) {
        // No document to work on: the login fields cannot be filled, the other steps fail.
        if (steps.login)
            return TStepOutcome::Notify(FillFailedText);
        if (steps.index || steps.records)
            return TStepOutcome::Box(NoDocumentText);
        return steps.results ? TStepOutcome::Unreadable() : TStepOutcome::Nothing();
    }
    if (!run.failedField.isEmpty())
        return TStepOutcome::Notify(FillFailedText);
    if (!run.error.isEmpty())
        return TStepOutcome::Box(run.error);
    if (steps.results)
        return TStepOutcome::Read(DomPrograms::ReadTablesResult(result).page);
    return TStepOutcome::Nothing();
}

} // namespace OldPortalFlow

void TOldPortalFlow::Step(const QString& address)
{
    using namespace OldPortalFlow;
    const TSteps steps = StepsOf(address);
    if (!steps.Any())
        return;
    // A page of another site, also one reached from the Browser page by hand, is no step of ours,
    // whatever its address holds; neither is a frame of ours inside another site's page.
    const QString origin = Origin(m_window.PortalAddress());
    if (origin.isEmpty() || Origin(address) != origin || Origin(m_browser.Address()) != origin)
        return;
    // A login error, or back at the login page within one check: the portal did not keep the login.
    if (steps.loginError || (steps.login && !m_session.TakeLogin())) {
        m_window.ShowErrorNotification(LoginErrorText);
        return;
    }

    DomPrograms::TOldPortalProgram program;
    program.expectedOrigin = origin;
    program.login = steps.login;
    if (steps.login) {
        program.userId = m_window.UserId();
        program.password = m_window.Password();
    }
    program.index = steps.index;
    if (steps.index)
        program.recordsAddress = RecordsAddress(m_window.Now(), m_window.Regional());
    program.records = steps.records;
    program.monthElement = m_window.MonthIndex() + 1;
    program.results = steps.results;
    RunStep(DomPrograms::OldPortalProgram(program),
            [steps](const QVariant& result) { return Outcome(steps, result); });
}

void TOldPortalFlow::ReadPage(const TStepOutcome& outcome)
{
    // A page whose tables could not be read at all has none to give.
    ReadServiceResults(outcome.kind == TStepOutcome::TKind::ReadPage ? outcome.page : TPageTables{},
                       m_window);
}
