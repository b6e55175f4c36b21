#pragma once

#include "PortalWalk.h"
#include "RegionalSettings.h"

#include <QDateTime>
#include <QString>

// The regional old portals' walk: login form, index page, service-records page with the month, and
// the service-results page. The step follows from markers in the completed page's address alone.
namespace OldPortalFlow {

// The steps an address asks for. Markers are case-sensitive substrings; each is tested whether or not
// an earlier one matched, but a login error ends the handling.
struct TSteps
{
    bool loginError = false; // "loginerr.jsp"
    bool login = false;      // "webLogin.jsp"
    bool index = false;      // "myindex.jsp"
    bool records = false;    // "serviceRecords.jsp"
    bool results = false;    // "serviceResults.jsp"

    bool Any() const { return loginError || login || index || records || results; }
};
TSteps StepsOf(const QString& address);

// "serviceRecords.jsp?" and the date and time of the request, as the regional settings write them;
// not encoded.
QString RecordsAddress(const QDateTime& now, const TRegionalSettings& rs);

// "scheme://host[:port]" of an address read the way the browser reads a typed one (the port only when
// it is not the scheme's own); empty for an address without a host.
QString Origin(const QString& address);

// What the answer of the program that ran `steps` comes to.
TStepOutcome Outcome(const TSteps& steps, const QVariant& result);

inline const QString LoginErrorText =
    QStringLiteral("Incorrect login\r\nPlease check your username and password.");
inline const QString FillFailedText = QStringLiteral("Could not fill username and password fields.");
inline const QString ExtractionErrorText =
    QStringLiteral("An error occured while extracting data.\r\nPlease ensure that there is atleast one "
                   "successful connect and disconnect the month and try later.");

} // namespace OldPortalFlow

// The old portals' walk over a browser, reporting to the window. It acts only on pages of the typed
// portal address's origin: the user ID and password go nowhere else.
class TOldPortalFlow : public TPortalWalk
{
public:
    using TPortalWalk::TPortalWalk;

    void Step(const QString& address) override;

private:
    void ReadPage(const TStepOutcome& outcome) override;
};
