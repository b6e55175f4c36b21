#include "OldPortalFlow.h"

#include "DomPrograms.h"
#include "ServiceResults.h"

#include <QUrl>

#include <stdexcept>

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
    if (steps.loginError) {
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
    RunStepProgram(DomPrograms::OldPortalProgram(program),
                   [this, steps](const QVariant& result) { Handle(steps, result); });
}

void TOldPortalFlow::Handle(const OldPortalFlow::TSteps& steps, const QVariant& result)
{
    const DomPrograms::TFillResult run = DomPrograms::ReadFillResult(result);
    if (run.foreign)
        return;
    if (!run.ran) {
        // No document to work on: the login fields cannot be filled, the other steps fail.
        if (steps.login)
            m_window.ShowErrorNotification(OldPortalFlow::FillFailedText);
        else if (steps.index || steps.records)
            throw std::runtime_error("The page could not be read.");
        else
            ReadServiceResults(TPageTables{}, m_window);
        return;
    }
    if (!run.failedField.isEmpty()) {
        m_window.ShowErrorNotification(OldPortalFlow::FillFailedText);
        return;
    }
    if (!run.error.isEmpty())
        throw std::runtime_error(run.error.toStdString());
    if (steps.results)
        ReadServiceResults(DomPrograms::ReadTablesResult(result).page, m_window);
}
