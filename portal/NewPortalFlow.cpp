/*
 * Drives the new portal's check by comparing each completed page's address with three addresses
 * built from the root and the chosen month. The matching step runs a DOM program, and its answer
 * is turned into a step outcome. The login fills and submits the form. The login's answer page is
 * only checked for HTML before the usage page is loaded. That page's tables are then read into the
 * usage record before the summary is shown.
 */
#include "NewPortalFlow.h"

#include "DomPrograms.h"
#include "UsageDetails.h"

namespace NewPortalFlow {

namespace {

const char* const MonthAbbreviations[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

} // namespace

QString MonthCode(const QDate& month, int monthIndex)
{
    // The letters come from the date, not a localised name: 15 March 2008 at index 0 gives
    // MAR-2008-UnBilled, and a year 987 is padded to 0987.
    return QString::fromLatin1(MonthAbbreviations[month.month() - 1]) + QLatin1Char('-') +
           QString::number(month.year()).rightJustified(4, QLatin1Char('0')) +
           (monthIndex == 0 ? QStringLiteral("-UnBilled") : QStringLiteral("-Billed"));
}

TStepAddresses StepAddresses(const QString& newPortalRoot, const QString& monthCode)
{
    // Each address is the root followed directly by its suffix; nothing is inserted between them.
    return {newPortalRoot, newPortalRoot + QStringLiteral("UserAuthenticationController"),
            newPortalRoot + QStringLiteral("UsageDetails.jsp?h1=&mon=") + monthCode};
}

TStep StepOf(const QString& address, const TStepAddresses& steps)
{
    // Login is tested first, so an address equal to more than one of these counts as the login.
    if (address == steps.login)
        return TStep::Login;
    if (address == steps.loadUsage)
        return TStep::LoadUsageDetails;
    if (address == steps.readUsage)
        return TStep::ReadUsage;
    return TStep::None;
}

TStepOutcome LoginOutcome(const QVariant& result)
{
    const DomPrograms::TFillResult fill = DomPrograms::ReadFillResult(result);
    // No answer and a non-HTML page end in an error box, no form or an unfilled field in a
    // notification, a DOM error in a box with the browser's text; a clean run reports nothing.
    if (!fill.ran)
        return TStepOutcome::Box(NoDocumentText);
    if (!fill.html)
        return TStepOutcome::Box(NotHtmlText);
    if (fill.forms == 0)
        return TStepOutcome::Notify(NoFormText);
    if (!fill.failedField.isEmpty())
        return TStepOutcome::Notify(FillFailedText);
    if (!fill.error.isEmpty())
        return TStepOutcome::Box(fill.error);
    return TStepOutcome::Nothing();
}

TStepOutcome LoadUsageDetailsOutcome(const QVariant& result, const QString& readUsageAddress)
{
    // Without a document the usage page is not asked for.
    if (!result.isValid())
        return TStepOutcome::Nothing();
    // A valid answer that is not a map reads as no html and ends in the not-HTML box.
    if (!result.toMap().value(QStringLiteral("html")).toBool())
        return TStepOutcome::Box(NotHtmlText);
    return TStepOutcome::Load(readUsageAddress);
}

TStepOutcome ReadUsageOutcome(const QVariant& result)
{
    const DomPrograms::TTablesResult tables = DomPrograms::ReadTablesResult(result);
    if (!tables.ran)
        return TStepOutcome::Unreadable();
    if (!tables.html)
        return TStepOutcome::Box(NotHtmlText);
    return TStepOutcome::Read(tables.page);
}

} // namespace NewPortalFlow

TNewPortalFlow::TNewPortalFlow(IBrowser& browser, IPortalWindow& window, TCheckSession& session,
                               QString newPortalRoot)
    : TPortalWalk(browser, window, session), m_root(std::move(newPortalRoot))
{}

void TNewPortalFlow::Step(const QString& address)
{
    // The month code is taken afresh at each page: a month changed meanwhile makes the usage page
    // a page no step knows.
    const int monthIndex = m_window.MonthIndex();
    const NewPortalFlow::TStepAddresses steps = NewPortalFlow::StepAddresses(
        m_root, NewPortalFlow::MonthCode(m_window.MonthDate(monthIndex), monthIndex));
    switch (NewPortalFlow::StepOf(address, steps)) {
    case NewPortalFlow::TStep::Login:
        // Back at the login page within one check: the portal did not keep the login.
        if (!m_session.TakeLogin()) {
            m_window.ShowErrorNotification(NewPortalFlow::NoFormText);
            break;
        }
        RunStep(DomPrograms::FillFieldsProgram(
                    {{QStringLiteral("adminid"), m_window.UserId()},
                     {QStringLiteral("password"), m_window.Password()}},
                    DomPrograms::SubmitFirstFormScript(QStringLiteral("UserAuthenticationController"),
                                                       QStringLiteral("Post")),
                    true),
                &NewPortalFlow::LoginOutcome);
        break;
    case NewPortalFlow::TStep::LoadUsageDetails:
        // The lambda keeps its own copy of this month's usage address for reading the answer.
        RunStep(DomPrograms::DocumentProgram(), [readUsage = steps.readUsage](const QVariant& result) {
            return NewPortalFlow::LoadUsageDetailsOutcome(result, readUsage);
        });
        break;
    case NewPortalFlow::TStep::ReadUsage:
        // No origin is given, so the tables are read whatever the document's origin.
        RunStep(DomPrograms::TablesProgram(), &NewPortalFlow::ReadUsageOutcome);
        break;
    case NewPortalFlow::TStep::None:
        break;
    }
}

void TNewPortalFlow::ReadPage(const TStepOutcome& outcome)
{
    try {
        if (outcome.kind == TStepOutcome::TKind::ReadFailed) {
            m_window.UsageRecord().Free = QStringLiteral("0");
            throw EPageError(NoDocumentText);
        }
        ReadUsageDetails(outcome.page, m_window.UsageRecord(), m_window.Regional());
        // ShowSummary comes before ShowSummaryPage, since a window may take the page only once the
        // outcome is a summary.
        m_window.ShowSummary(true);
        m_window.ShowSummaryPage();
    } catch (const std::exception&) {
        // Any std::exception from reading the page or from the window calls ends in the extraction
        // notification.
        m_window.ShowErrorNotification(NewPortalFlow::ExtractionErrorText);
    }
}
