#include "NewPortalFlow.h"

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
