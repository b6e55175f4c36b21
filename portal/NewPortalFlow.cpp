#include "NewPortalFlow.h"

#include "DomPrograms.h"
#include "UsageDetails.h"

#include <stdexcept>

namespace NewPortalFlow {

namespace {

const char* const MonthAbbreviations[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

} // namespace

QString MonthCode(const QDate& month, int monthIndex)
{
    return QString::fromLatin1(MonthAbbreviations[month.month() - 1]) + QLatin1Char('-') +
           QString::number(month.year()).rightJustified(4, QLatin1Char('0')) +
           (monthIndex == 0 ? QStringLiteral("-UnBilled") : QStringLiteral("-Billed"));
}

TStepAddresses StepAddresses(const QString& newPortalRoot, const QString& monthCode)
{
    return {newPortalRoot, newPortalRoot + QStringLiteral("UserAuthenticationController"),
            newPortalRoot + QStringLiteral("UsageDetails.jsp?h1=&mon=") + monthCode};
}

TStep StepOf(const QString& address, const TStepAddresses& steps)
{
    if (address == steps.login)
        return TStep::Login;
    if (address == steps.loadUsage)
        return TStep::LoadUsageDetails;
    if (address == steps.readUsage)
        return TStep::ReadUsage;
    return TStep::None;
}

} // namespace NewPortalFlow

TNewPortalFlow::TNewPortalFlow(IBrowser& browser, IPortalWindow& window, QString newPortalRoot)
    : TPortalWalk(browser, window), m_root(std::move(newPortalRoot))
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
        Login();
        break;
    case NewPortalFlow::TStep::LoadUsageDetails:
        LoadUsageDetails(steps.readUsage);
        break;
    case NewPortalFlow::TStep::ReadUsage:
        ReadUsage();
        break;
    case NewPortalFlow::TStep::None:
        break;
    }
}

void TNewPortalFlow::Login()
{
    const QString program = DomPrograms::FillFieldsProgram(
        {{QStringLiteral("adminid"), m_window.UserId()}, {QStringLiteral("password"), m_window.Password()}},
        DomPrograms::SubmitFirstFormScript(QStringLiteral("UserAuthenticationController"),
                                           QStringLiteral("Post")),
        true);
    RunStepProgram(program, [this](const QVariant& result) {
        const DomPrograms::TFillResult fill = DomPrograms::ReadFillResult(result);
        RequireHtml(fill.ran, fill.html);
        if (fill.forms == 0)
            m_window.ShowErrorNotification(NewPortalFlow::NoFormText);
        else if (!fill.failedField.isEmpty())
            m_window.ShowErrorNotification(NewPortalFlow::FillFailedText);
        else if (!fill.error.isEmpty())
            throw std::runtime_error(fill.error.toStdString());
    });
}

void TNewPortalFlow::LoadUsageDetails(const QString& readUsageAddress)
{
    RunStepProgram(DomPrograms::DocumentProgram(), [this, readUsageAddress](const QVariant& result) {
        // Without a document the usage page is not asked for.
        if (!result.isValid())
            return;
        RequireHtml(true, result.toMap().value(QStringLiteral("html")).toBool());
        m_browser.Navigate(readUsageAddress);
    });
}

void TNewPortalFlow::ReadUsage()
{
    RunStepProgram(DomPrograms::TablesProgram(), [this](const QVariant& result) {
        const DomPrograms::TTablesResult tables = DomPrograms::ReadTablesResult(result);
        RequireHtml(tables.ran, tables.html);
        try {
            ReadUsageDetails(tables.page, m_window.UsageRecord(), m_window.Regional());
            m_window.ShowSummary(true);
            m_window.ShowSummaryPage();
        } catch (const std::exception&) {
            m_window.ShowErrorNotification(NewPortalFlow::ExtractionErrorText);
        }
    });
}
