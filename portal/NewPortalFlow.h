#pragma once

#include "PortalWalk.h"

#include <QDate>
#include <QString>

// The new portal's walk: login, usage-details page of the chosen month, reading. The step follows
// from the completed page's exact address alone.
namespace NewPortalFlow {

// The month code of a month item: "MAR-2008-UnBilled" for the item at index 0 (the current month when
// the list was filled), "FEB-2008-Billed" for any other. `month` is a day of the month the item
// stands for; the three letters are the English abbreviation the portal expects, whatever the
// desktop's language, so they come from the month itself and not from the item's localised text.
QString MonthCode(const QDate& month, int monthIndex);

struct TStepAddresses
{
    QString login;     // the root
    QString loadUsage; // the answer of the login
    QString readUsage; // the usage-details page of the month
};
TStepAddresses StepAddresses(const QString& newPortalRoot, const QString& monthCode);

enum class TStep
{
    None,
    Login,
    LoadUsageDetails,
    ReadUsage,
};
// Exact, case-sensitive comparison over the whole address.
TStep StepOf(const QString& address, const TStepAddresses& steps);

// The texts of the flow's notifications.
inline const QString NoFormText = QStringLiteral("Incorrect login or error in opening orvane portal.");
inline const QString FillFailedText = QStringLiteral("Could not fill username and password fields.");
inline const QString ExtractionErrorText =
    QStringLiteral("An error occured while extracting data.\r\nPlease ensure that there is atleast one "
                   "successful connect and disconnect this month and try later.");

// What each step's DOM program answer comes to.
TStepOutcome LoginOutcome(const QVariant& result);
TStepOutcome LoadUsageDetailsOutcome(const QVariant& result, const QString& readUsageAddress);
TStepOutcome ReadUsageOutcome(const QVariant& result);

} // namespace NewPortalFlow

// The new portal's walk over a browser, reporting to the window. Compares with `newPortalRoot`, not
// with the typed portal address.
class TNewPortalFlow : public TPortalWalk
{
public:
    TNewPortalFlow(IBrowser& browser, IPortalWindow& window, TCheckSession& session, QString newPortalRoot);

    void Step(const QString& address) override;

private:
    // Reads the usage page into the record and shows the summary on its page; a page that cannot be
    // read still resets Free, as the reading does first.
    void ReadPage(const TStepOutcome& outcome) override;

    QString m_root;
};
