/*
 * Produces each page of the new portal as UTF-8 HTML, all wrapped by the local Page helper in one
 * stylesheet. Most pages are fixed text around escaped user input. Root and Usage read the fault
 * and change their markup, so a reader of these pages can be driven into each failure it must
 * handle. Usage also invents sessions, duration and free volumes from the figures, so the same
 * figures always give the same table. Links to usage pages carry the code that MonthCode gives for
 * the month.
 */
#include "NewPortalPages.h"

#include "HtmlParts.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

const QString kStyle = QStringLiteral(
    "body{margin:0;font:13px Verdana,Arial,sans-serif;color:#222;background:#eef2f6}"
    ".banner{background:#0b4f8a;color:#fff;padding:10px 16px;font-size:15px}"
    ".logo{font-weight:bold;font-size:20px;color:#ffd24a;margin-right:8px}"
    ".box{background:#fff;border:1px solid #b9c7d6;margin:24px auto;padding:12px 20px;width:360px}"
    ".note{color:#666;font-size:11px}.error{color:#b00000;font-weight:bold}"
    "table.usage,table.status{border-collapse:collapse;margin:10px 0;background:#fff}"
    "table.usage th,table.usage td,table.status th,table.status td{border:1px solid #b9c7d6;padding:3px 6px}"
    "th{background:#dbe6f1;font-weight:bold}td.num{text-align:right}"
    "table.menu td{padding:4px 8px}td.side{width:150px;vertical-align:top;background:#dbe6f1}"
    "td.main{vertical-align:top;padding:8px 16px}td.footer{color:#666;font-size:11px;padding:8px 16px}");

const QString kBanner =
    QStringLiteral("<div class=\"banner\"><span class=\"logo\">KVTL Orvane</span> Broadband Self Care</div>");

const QString kFooter = QStringLiteral("&copy; KVTL Orvane Broadband. Figures are updated once a day.");

// Every page here becomes an HTML5 document with a UTF-8 meta tag and the shared stylesheet.
QByteArray Page(const QString& title, const QString& body)
{
    return HtmlParts::Page(QStringLiteral("<!DOCTYPE html>\n"), QStringLiteral("<meta charset=\"utf-8\">"),
                           title, kStyle, body);
}

QString MonthTitle(const TDemoMonth& month)
{
    // The C locale keeps month names English whatever the system locale is. For example, a billed
    // month whose First falls in May gives 'May YYYY (billed)'.
    return QStringLiteral("%1 %2 (%3)")
        .arg(QLocale::c().monthName(month.First.month()))
        .arg(month.First.year())
        .arg(month.Billed ? QStringLiteral("billed") : QStringLiteral("unbilled"));
}

QString UsageLink(const TDemoMonth& month)
{
    // The '&' between the empty h1 item and mon is written as '&amp;' because it sits inside an
    // attribute.
    return QStringLiteral("<a href=\"UsageDetails.jsp?h1=&amp;mon=%1\">%2</a>")
        .arg(MonthCode(month), MonthTitle(month));
}

using HtmlParts::Row;

} // namespace

namespace NewPortalPages {

QByteArray Root(TDemoFault fault)
{
    QString box;
    // RootWithoutForm drops the form. RootWithoutAdminId names the user field 'userid'.
    // AdminIdIsDiv keeps the name adminid but puts it on a div, which is no form field. Every
    // other fault, None included, gets the normal form.
    switch (fault) {
    case TDemoFault::RootWithoutForm:
        box = QStringLiteral(
            "<h2>Sign in</h2>\n<p>Self care is closed for maintenance. Please try again later.</p>");
        break;
    case TDemoFault::RootWithoutAdminId:
    case TDemoFault::AdminIdIsDiv: {
        const QString user =
            fault == TDemoFault::AdminIdIsDiv
                ? QStringLiteral("<div name=\"adminid\" class=\"field\">User ID</div>")
                : QStringLiteral("<label>User ID<br><input type=\"text\" name=\"userid\"></label>");
        box = QStringLiteral(
                  "<h2>Sign in</h2>\n<form name=\"loginForm\" action=\"UserAuthenticationController\" "
                  "method=\"post\">\n<p>%1</p>\n<p><label>Password<br><input type=\"password\" "
                  "name=\"password\"></label></p>\n<p><input type=\"submit\" value=\"Sign in\"></p>\n</form>")
                  .arg(user);
        break;
    }
    default:
        box = QStringLiteral(
            "<h2>Sign in</h2>\n<form name=\"loginForm\" action=\"UserAuthenticationController\" "
            "method=\"post\">\n"
            "<p><label>User ID / Portal ID<br><input type=\"text\" name=\"adminid\" "
            "size=\"24\"></label></p>\n"
            "<p><label>Password<br><input type=\"password\" name=\"password\" size=\"24\"></label></p>\n"
            "<p><input type=\"submit\" value=\"Sign in\"></p>\n</form>\n"
            "<p class=\"note\">Use the user ID or portal ID printed on your bill.</p>");
        break;
    }
    return Page(QStringLiteral("KVTL Orvane Self Care"),
                kBanner + QStringLiteral("\n<div class=\"box\">") + box + QStringLiteral("</div>"));
}

QByteArray Welcome(const QString& user, const QDate& today)
{
    // Links the current month as unbilled, then the two before it as billed, newest first.
    // addMonths from day 1 stays on day 1 across a year, so January lists December and November of
    // the year before.
    const QDate current(today.year(), today.month(), 1);
    QString links =
        QStringLiteral("<li>") + UsageLink(TDemoMonth{current, false}) + QStringLiteral("</li>\n");
    for (int back = 1; back <= 2; ++back)
        links += QStringLiteral("<li>") + UsageLink(TDemoMonth{current.addMonths(-back), true}) +
                 QStringLiteral("</li>\n");
    return Page(
        QStringLiteral("KVTL Orvane Self Care - Welcome"),
        kBanner +
            QStringLiteral("\n<div class=\"box\"><h2>Welcome, %1</h2>\n<p>Usage details:</p>\n<ul>\n%2</ul>"
                           "\n<p><a href=\"/\">Sign out</a></p></div>")
                .arg(user.toHtmlEscaped(), links));
}

QByteArray WrongLogin(bool alert)
{
    return Page(QStringLiteral("KVTL Orvane Self Care - Sign in failed"),
                kBanner +
                    QStringLiteral("\n<div class=\"box\"><h2>Sign in failed</h2>\n<p class=\"error\">Wrong "
                                   "credentials: the user ID or the password is not correct.</p>\n"
                                   "<p><a href=\"/\">Try again</a></p></div>") +
                    (alert ? QStringLiteral("\n<script>alert(\"Invalid User ID or Password\");</script>")
                           : QString()));
}

QByteArray SessionExpired()
{
    return Page(QStringLiteral("KVTL Orvane Self Care - Session expired"),
                kBanner +
                    QStringLiteral("\n<div class=\"box\"><h2>Session expired</h2>\n<p class=\"error\">Your "
                                   "session has expired. Please sign in again.</p>\n"
                                   "<p><a href=\"/\">Sign in</a></p></div>"));
}

QByteArray NoRecords(const QString& monthCode)
{
    // The code is escaped because it comes straight from the request's query.
    return Page(QStringLiteral("KVTL Orvane Self Care - Usage details"),
                kBanner +
                    QStringLiteral("\n<div class=\"box\"><h2>Usage details</h2>\n<p class=\"error\">No usage "
                                   "records found for %1.</p></div>")
                        .arg(monthCode.toHtmlEscaped()));
}

QByteArray Usage(const QString& user, const TDemoMonth& month, const TDemoFigures& figures, TDemoFault fault)
{
    const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    // Under UsageThousandsSeparators, US English grouping turns 1234567 into '1,234,567'.
    // Otherwise the digits are plain.
    const auto volume = [&](qint64 kb) {
        return fault == TDemoFault::UsageThousandsSeparators ? grouped.toString(kb) : QString::number(kb);
    };
    const qint64 total = figures.DownloadKB + figures.UploadKB;
    // The free volume is whatever was not charged, never below zero, split between download and
    // upload in proportion, with integer division. For example, download 900, upload 100 and
    // charged 600 give total 1000 and free 400. Free download is then 400*900/1000 = 360, leaving
    // 40 free upload.
    const qint64 free = std::max<qint64>(0, total - figures.ChargedKB);
    const qint64 freeDownload = total > 0 ? free * figures.DownloadKB / total : 0;
    // Sessions and duration vary with the figures but repeat for the same figures. For example,
    // download 900 gives 12 + 900 % 47 = 19 sessions. Upload 100 then gives 19*3600 + 100 = 68500
    // seconds, shown as '19:01:40'.
    const qint64 sessions = 12 + figures.DownloadKB % 47;
    const qint64 seconds = sessions * 3600 + figures.UploadKB % 3600;
    const QString duration = QStringLiteral("%1:%2:%3")
                                 .arg(seconds / 3600)
                                 .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const QDate last = month.First.addDays(month.First.daysInMonth() - 1);
    // For an unbilled month, the To date is the date at the start of LastUpdate, read as
    // yyyy-MM-dd. A billed month, or a LastUpdate that does not start with such a date, runs to
    // the month's last day.
    QDate to = QDate::fromString(figures.LastUpdate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (month.Billed || !to.isValid())
        to = last;

    QStringList head{"Sl.",         "Account",          "From",          "To",
                     "Sessions",    "Duration",         "Download (KB)", "Free download (KB)",
                     "Upload (KB)", "Free upload (KB)", "Total (KB)",    "Charged (KB)",
                     "Status"};
    QStringList cells{QStringLiteral("1"),
                      user.toHtmlEscaped(),
                      month.First.toString(QStringLiteral("dd-MM-yyyy")),
                      to.toString(QStringLiteral("dd-MM-yyyy")),
                      QString::number(sessions),
                      duration,
                      volume(figures.DownloadKB),
                      volume(freeDownload),
                      volume(figures.UploadKB),
                      volume(free - freeDownload),
                      volume(total),
                      volume(figures.ChargedKB),
                      month.Billed ? QStringLiteral("Billed") : QStringLiteral("Unbilled")};
    // Entries 6 to 11 are the six volume columns, right-aligned by the 'num' class; the other
    // entries stay empty.
    QStringList classes(cells.size());
    for (int i = 6; i <= 11; ++i)
        classes[i] = QStringLiteral("num");
    if (fault == TDemoFault::UsageShortRow) {
        // The first nine columns of both rows are kept, ending at Upload (KB).
        head = head.mid(0, 9);
        cells = cells.mid(0, 9);
    }
    const QString usageTable = QStringLiteral("<table class=\"usage\">\n") + Row(QStringLiteral("th"), head) +
                               Row(QStringLiteral("td"), cells, classes) + QStringLiteral("</table>\n");

    QString statusTable;
    // UsageEmptyFifthTable keeps the fifth table but without rows. UsageFewTables omits it, so the
    // document has only four tables.
    if (fault == TDemoFault::UsageEmptyFifthTable) {
        statusTable = QStringLiteral("<table class=\"status\"></table>\n");
    } else if (fault != TDemoFault::UsageFewTables) {
        statusTable = QStringLiteral("<table class=\"status\">\n") +
                      Row(QStringLiteral("th"), {"Account", "Bill cycle", "Last updated on"}) +
                      Row(QStringLiteral("td"), {user.toHtmlEscaped(),
                                                 QStringLiteral("%1 to %2")
                                                     .arg(month.First.toString(QStringLiteral("dd-MM-yyyy")),
                                                          last.toString(QStringLiteral("dd-MM-yyyy"))),
                                                 figures.LastUpdate.toHtmlEscaped()}) +
                      QStringLiteral("</table>\n");
    }

    // Old-style layout: the frame, banner and menu are tables of their own, so the figures sit in the
    // fourth and fifth TABLE of the document.
    const QString menu =
        QStringLiteral("<table class=\"menu\">\n<tr><td>") + UsageLink(month) +
        QStringLiteral("</td></tr>\n<tr><td>Bill summary</td></tr>\n<tr><td>Plan details</td></tr>\n"
                       "<tr><td><a href=\"/\">Sign out</a></td></tr>\n</table>\n");
    const QString body =
        QStringLiteral(
            "<table class=\"layout\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td colspan=\"2\"><table class=\"banner\" width=\"100%\"><tr><td><span class=\"logo\">"
            "KVTL Orvane</span> Broadband Self Care</td><td align=\"right\">Welcome ") +
        user.toHtmlEscaped() + QStringLiteral("</td></tr></table></td></tr>\n<tr><td class=\"side\">\n") +
        menu + QStringLiteral("</td><td class=\"main\">\n<h2>Usage details for ") + MonthTitle(month) +
        QStringLiteral("</h2>\n") + usageTable + statusTable +
        QStringLiteral("</td></tr>\n<tr><td colspan=\"2\" class=\"footer\">") + kFooter +
        QStringLiteral("</td></tr>\n</table>");
    return Page(QStringLiteral("KVTL Orvane Self Care - Usage details"), body);
}

QByteArray UsageText(const TDemoMonth& month, const TDemoFigures& figures)
{
    // The text names the month, the three given volumes and the last-update text, with none of the
    // derived columns.
    return QStringLiteral(
               "Usage details for %1\nDownload: %2 KB\nUpload: %3 KB\nCharged: %4 KB\nLast updated on: %5\n")
        .arg(MonthTitle(month))
        .arg(figures.DownloadKB)
        .arg(figures.UploadKB)
        .arg(figures.ChargedKB)
        .arg(figures.LastUpdate)
        .toUtf8();
}

} // namespace NewPortalPages
