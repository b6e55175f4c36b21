/*
 * Builds the HTML pages, and one plain-text reply, that a demo server sends to imitate an old
 * frame-based self-care portal: login, login error, session expiry, a frameset index with menu and
 * welcome frames, a month chooser and a usage results page. Every HTML page except the frameset
 * goes through Page, which hands a title, the shared style sheet and a body to HtmlParts::Page.
 * Some builders take a TDemoFault and, for particular values, rename a field or form, drop a
 * column or drop a table, so that a client can be tried against a page that strays from the usual
 * layout. Volumes arrive in kilobytes and GB turns them into gigabytes. MonthTitle names months in
 * the C locale, so page text does not change with the system language.
 */
#include "OldPortalPages.h"

#include "HtmlParts.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// The style sheet every Page carries; head, box, error, grid and num are the classes the page
// bodies below use.
const QString kStyle =
    QStringLiteral("body{margin:0;font:12px Tahoma,Arial,sans-serif;color:#000;background:#fff}"
                   ".head{background:#8c1f1f;color:#fff;padding:6px 10px;font-weight:bold}"
                   ".box{border:1px solid #999;margin:20px;padding:10px;width:320px}"
                   ".error{color:#c00;font-weight:bold}"
                   "table.grid{border-collapse:collapse;margin:8px 0}"
                   "table.grid td,table.grid th{border:1px solid #999;padding:2px 6px}"
                   "th{background:#eee}td.num{text-align:right}");

QByteArray Page(const QString& title, const QString& body)
{
    // Only the title, style and body differ between the pages of this file; the two leading
    // arguments are left empty for all of them.
    return HtmlParts::Page(QString(), QString(), title, kStyle, body);
}

// The banner at the top of most pages; Results does not use it and writes the same text itself
// inside a nested table.
const QString kHead = QStringLiteral("<div class=\"head\">KVTL Orvane Broadband - Regional Self Care</div>");

using HtmlParts::Row;

// The classes of a row whose cells after the first are numbers.
QStringList NumbersAfterTheFirst(qsizetype cells)
{
    // One "num" per cell, then the first one cleared: 6 cells give "", num, num, num, num, num, so
    // the period label keeps the default alignment and the volumes align right.
    QStringList classes(cells, QStringLiteral("num"));
    // With zero cells the list is empty and classes[0] would be out of range.
    if (!classes.isEmpty())
        classes[0].clear();
    return classes;
}

// Kilobytes as the old portal shows volumes: GB with up to three decimals.
QString GB(qint64 kb)
{
    // 1048576 is 1024 × 1024 kilobytes per gigabyte. 1572864 KB gives "1.500", then "1.5" once
    // trailing zeros are trimmed.
    QString text = QString::number(double(kb) / 1048576.0, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // The zero loop stops at the dot, so zeros of the whole part survive: "10.000" becomes "10."
    // and then "10".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString MonthTitle(const QDate& month)
{
    // Month 3 of a year gives "March" followed by the year; the C locale keeps the English name.
    return QStringLiteral("%1 %2").arg(QLocale::c().monthName(month.month())).arg(month.year());
}

} // namespace

namespace OldPortalPages {

QByteArray Login(TDemoFault fault)
{
    // The OldLoginWithoutUsername fault names the text field "userid", so a client that looks for
    // "username" will not find it.
    const QString userField =
        fault == TDemoFault::OldLoginWithoutUsername ? QStringLiteral("userid") : QStringLiteral("username");
    return Page(QStringLiteral("Regional Self Care - Login"),
                kHead +
                    QStringLiteral("\n<div class=\"box\"><form name=\"login\" action=\"loginAction.jsp\" "
                                   "method=\"post\">\n<p>User name<br><input type=\"text\" name=\"%1\"></p>\n"
                                   "<p>Password<br><input type=\"password\" name=\"password\"></p>\n"
                                   "<p><input type=\"submit\" value=\"Login\"></p>\n</form></div>")
                        .arg(userField));
}

// Offers the same way back to webLogin.jsp as SessionExpired and the Menu's Logout.
QByteArray LoginError()
{
    return Page(QStringLiteral("Regional Self Care - Login failed"),
                kHead +
                    QStringLiteral("\n<div class=\"box\"><p class=\"error\">Invalid user name or password."
                                   "</p>\n<p><a href=\"webLogin.jsp\">Login again</a></p></div>"));
}

QByteArray SessionExpired()
{
    return Page(QStringLiteral("Regional Self Care - Session expired"),
                kHead +
                    QStringLiteral("\n<div class=\"box\"><p class=\"error\">Your session has expired.</p>\n"
                                   "<p><a href=\"webLogin.jsp\">Login again</a></p></div>"));
}

QByteArray Index()
{
    // A bare frameset that does not go through Page: a 180-pixel menu frame loading menu.jsp and a
    // frame named "main" loading welcome.jsp, the frame that the menu link and the Records form
    // post into.
    return QByteArrayLiteral("<html><head><title>Regional Self Care</title></head>\n"
                             "<frameset cols=\"180,*\">\n"
                             "<frame name=\"menu\" src=\"menu.jsp\">\n"
                             "<frame name=\"main\" src=\"welcome.jsp\">\n"
                             "</frameset></html>\n");
}

QByteArray Menu()
{
    // Service records opens in the main frame; Logout uses target _top so that the login page
    // replaces the whole frameset.
    return Page(QStringLiteral("Menu"),
                QStringLiteral("<p><a href=\"serviceRecords.jsp\" target=\"main\">Service "
                               "records</a></p>\n<p><a href=\"webLogin.jsp\" "
                               "target=\"_top\">Logout</a></p>"));
}

QByteArray Welcome(const QString& user)
{
    // The name is escaped so that markup characters in it show as text.
    return Page(QStringLiteral("Welcome"),
                kHead + QStringLiteral("\n<p>Welcome, %1. Choose Service records to see your usage.</p>")
                            .arg(user.toHtmlEscaped()));
}

QByteArray Records(const QString& user, const QDate& today, TDemoFault fault)
{
    // The OldRecordsWithoutMainform fault renames the form, so a client that looks up "mainform"
    // will not find it.
    const QString formName = fault == TDemoFault::OldRecordsWithoutMainform ? QStringLiteral("recordsform")
                                                                            : QStringLiteral("mainform");
    // Counting from the first of the month keeps each addMonths step on a month start. back 0 is
    // the current month and back 9 the oldest; each radio's value is its distance back.
    const QDate current(today.year(), today.month(), 1);
    QString radios;
    for (int back = 0; back < 10; ++back) {
        radios +=
            QStringLiteral("<p><label><input type=\"radio\" name=\"month\" value=\"%1\">%2</label></p>\n")
                .arg(back)
                .arg(MonthTitle(current.addMonths(-back)));
    }
    // The multi-argument arg fills %1 to %3 in one pass, so a % sign inside the user name or the
    // radios is not read as a later placeholder.
    return Page(
        QStringLiteral("Service records"),
        kHead + QStringLiteral("\n<form name=\"%1\" action=\"serviceResults.jsp\" method=\"post\" "
                               "target=\"main\">\n<input type=\"hidden\" name=\"account\" value=\"%2\">\n%3"
                               "<p><input type=\"submit\" value=\"Show\"></p>\n</form>")
                    .arg(formName, user.toHtmlEscaped(), radios));
}

QByteArray Results(const QString& user, const TDemoMonth& month, const TDemoFigures& figures,
                   const QString& planText, TDemoFault fault)
{
    // Free is whatever of the total was not charged, held at zero. Download 3 GB, upload 1 GB and
    // 5 GB charged give a total of 4 and free of 0, not -1.
    const qint64 total = figures.DownloadKB + figures.UploadKB;
    const qint64 free = std::max<qint64>(0, total - figures.ChargedKB);
    QStringList cells{
        MonthTitle(month.First), GB(figures.UploadKB), GB(figures.DownloadKB), GB(total), GB(free),
        GB(figures.ChargedKB)};
    QStringList head{"Period", "Upload (GB)", "Download (GB)", "Total (GB)", "Free (GB)", "Charged (GB)"};
    // OldResultsShortRow keeps the first five cells of both rows, dropping the Charged column.
    if (fault == TDemoFault::OldResultsShortRow) {
        cells = cells.mid(0, 5);
        head = head.mid(0, 5);
    }
    // The alignment classes are sized from cells after any cut, so they match the row's length.
    const QString usage = QStringLiteral("<table class=\"grid\">\n") + Row(QStringLiteral("th"), head) +
                          Row(QStringLiteral("td"), cells, NumbersAfterTheFirst(cells.size())) +
                          QStringLiteral("</table>\n");
    QString account;
    // OldResultsFourTables leaves out the account table, so the document ends with the usage table
    // as its fourth and last table.
    if (fault != TDemoFault::OldResultsFourTables) {
        account =
            QStringLiteral("<table class=\"grid\">\n<tr><th colspan=\"4\">Account</th></tr>\n") +
            Row(QStringLiteral("th"), {"User", "Plan", "Status", "Last updated"}) +
            Row(QStringLiteral("td"), {user.toHtmlEscaped(), planText.toHtmlEscaped(),
                                       month.Billed ? QStringLiteral("Billed") : QStringLiteral("Unbilled"),
                                       figures.LastUpdate.toHtmlEscaped()}) +
            QStringLiteral("</table>\n");
    }
    // The frame of the page is a table with the heading and a links bar nested in it, so the figures
    // sit in the fourth and the account in the fifth TABLE of the document.
    const QString body =
        QStringLiteral(
            "<table width=\"100%\" cellspacing=\"0\">\n<tr><td><table width=\"100%\"><tr><td "
            "class=\"head\">KVTL Orvane Broadband - Regional Self Care</td></tr></table></td></tr>\n"
            "<tr><td><table><tr><td><a href=\"serviceRecords.jsp\">Service records</a></td>"
            "<td><a href=\"webLogin.jsp\">Logout</a></td></tr></table></td></tr>\n"
            "<tr><td><h3>Usage for ") +
        MonthTitle(month.First) + QStringLiteral("</h3>\n") + usage + account +
        QStringLiteral("</td></tr>\n</table>");
    // Unlike the other pages, the banner and links sit inside a nested outer table rather than
    // kHead.
    return Page(QStringLiteral("Service results"), body);
}

QByteArray ResultsText(const TDemoMonth& month, const TDemoFigures& figures)
{
    // A plain-text reply carrying only the month, download and upload, encoded as UTF-8.
    return QStringLiteral("Usage for %1\nDownload: %2 GB\nUpload: %3 GB\n")
        .arg(MonthTitle(month.First), GB(figures.DownloadKB), GB(figures.UploadKB))
        .toUtf8();
}

} // namespace OldPortalPages
