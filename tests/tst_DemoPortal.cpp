#include "DemoPortal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Everything a test checks about one answer, copied out of the QNetworkReply before it is deleted;
// Status stays 0 when no answer came within Wait's time limit.
struct TReply
{
    int Status = 0;
    QByteArray ContentType;
    QString Body;
    QUrl Url;
    QList<QNetworkCookie> SetCookies;
    // Milliseconds from the start of Wait to the end of the reply, used to tell a delayed page
    // from a quick one.
    qint64 ElapsedMs = 0;
};

// Rows and cells of every TABLE of a page, tables numbered in document order (nested ones included)
// and each row kept with the table that owns it, the way a DOM counts them.
using TTables = QList<QList<QStringList>>;

// Finds cells with a regular expression rather than an HTML parser: only table, tr, td and th
// tags, opening or closing and in any case, are looked at, and everything else is text. A cell
// runs from the end of its td or th tag to the start of the next such tag; for example
// "<table><tr><td><b>7</b> </td></tr></table>" gives one table with one row holding "7". Rows
// outside any table are dropped.
TTables ParseTables(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(table|tr|td|th)\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(QStringLiteral("<[^>]*>"));
    TTables tables;
    QList<int> open; // indexes of the tables we are inside, innermost last
    // Position in html where the text of the open cell starts, or -1 when no cell is open.
    qsizetype cellStart = -1;
    // Writes the open cell's text, with inner tags removed and blanks trimmed, into the last cell
    // of the last row of the innermost table, then marks no cell open.
    auto closeCell = [&](qsizetype end) {
        if (cellStart < 0 || open.isEmpty() || tables[open.last()].isEmpty())
            return;
        QString text = html.mid(cellStart, end - cellStart);
        text.remove(anyTag);
        tables[open.last()].last().last() = text.trimmed();
        cellStart = -1;
    };
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        // Every matched tag ends the cell before it, so closing td tags need no handling of their
        // own.
        closeCell(m.capturedStart());
        if (name == QLatin1String("table")) {
            if (closing) {
                if (!open.isEmpty())
                    open.removeLast();
            } else {
                // The new table's index is the count so far, so tables are numbered in the order
                // they open, a nested one right after the one holding it.
                open.append(tables.size());
                tables.append(QList<QStringList>());
            }
        } else if (!closing && !open.isEmpty()) {
            if (name == QLatin1String("tr")) {
                tables[open.last()].append(QStringList());
            } else if (!tables[open.last()].isEmpty()) {
                tables[open.last()].last().append(QString());
                cellStart = m.capturedEnd();
            }
        }
    }
    return tables;
}

// Uses value() at every level, so an index past the end gives an empty string instead of failing,
// which lets tests on broken pages compare cells directly.
QString Cell(const TTables& tables, int table, int row, int cell)
{
    return tables.value(table).value(row).value(cell);
}

// Builds the month code for today, e.g. "MAR-2007-UnBilled" for a day in March 2007; the C locale
// keeps the month abbreviation English under any system language, and toUpper runs before the
// suffix is added so its mixed case stays.
QString CurrentMonthCode()
{
    return QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMM-yyyy")).toUpper() +
           QStringLiteral("-UnBilled");
}

} // namespace

// The demo portal over real loopback HTTP, as a browser with a cookie jar sees it.
class TestDemoPortal : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rootPageHasTheLoginForm();
    void loginSetsCookieOnlyForDemoCredentials_data();
    void loginSetsCookieOnlyForDemoCredentials();
    void usagePageHasTheTableLayout_data();
    void usagePageHasTheTableLayout();
    void figuresFollowTheMonthCode();
    void fixedFiguresLandInTheirCells();
    void usageNeedsAValidSession();
    void unknownMonthCodeHasNoFigures_data();
    void unknownMonthCodeHasNoFigures();
    void rootFaults_data();
    void rootFaults();
    void usageFaults();
    void slowFaultDelaysOnlyTheUsagePage();
    void otherPathsAreNotFoundButCounted_data();
    void otherPathsAreNotFoundButCounted();

private:
    QUrl Url(const QString& pathAndQuery) const;
    TReply Wait(QNetworkReply* reply);
    TReply Get(const QString& pathAndQuery);
    TReply Post(const QString& path, const QByteArray& form);
    TReply Login(const QString& user = TDemoPortal::DemoUser(),
                 const QString& password = TDemoPortal::DemoPassword());
    TReply Usage(const QString& monthCode);

    // Recreated for each test by init; the network manager is reset before the portal in cleanup.
    std::unique_ptr<TDemoPortal> m_portal;
    std::unique_ptr<QNetworkAccessManager> m_net;
};

void TestDemoPortal::init()
{
    m_portal = std::make_unique<TDemoPortal>();
    // Start must succeed and give a port, since every URL is built from Port().
    QVERIFY(m_portal->Start());
    QVERIFY(m_portal->Port() != 0);
    m_net = std::make_unique<QNetworkAccessManager>();
    // The jar is parented to the manager, which deletes it; a new jar means no cookies from
    // earlier tests.
    m_net->setCookieJar(new QNetworkCookieJar(m_net.get()));
}

void TestDemoPortal::cleanup()
{
    // The manager and its replies go before the portal that serves them.
    m_net.reset();
    m_portal.reset();
}

QUrl TestDemoPortal::Url(const QString& pathAndQuery) const
{
    // pathAndQuery is appended unchanged, so it must begin with a slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_portal->Port()).arg(pathAndQuery));
}

// Spins a local event loop until the reply finishes or 10 seconds pass, so each request reads as a
// blocking call in the tests.
TReply TestDemoPortal::Wait(QNetworkReply* reply)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context, so the quit is not called once the loop is gone.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A reply already finished emitted finished before the connect, and exec would then sit out
    // the whole 10 seconds.
    if (!reply->isFinished())
        loop.exec();
    TReply result;
    result.ElapsedMs = clock.elapsed();
    // Timed out: the reply is aborted and a TReply with Status 0 and no body is returned, so the
    // test's comparisons fail instead of hanging.
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        return result;
    }
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.Body = QString::fromUtf8(reply->readAll());
    result.Url = reply->url();
    // Cookies set by this very answer, as Qt parsed them from Set-Cookie, which a test can inspect
    // apart from the jar.
    result.SetCookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    reply->deleteLater();
    return result;
}

TReply TestDemoPortal::Get(const QString& pathAndQuery)
{
    return Wait(m_net->get(QNetworkRequest(Url(pathAndQuery))));
}

TReply TestDemoPortal::Post(const QString& path, const QByteArray& form)
{
    QNetworkRequest request(Url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return Wait(m_net->post(request, form));
}

TReply TestDemoPortal::Login(const QString& user, const QString& password)
{
    QUrlQuery form;
    // Each value is percent-encoded before it goes into the query, so a "&", "=" or "+" in a user
    // or password cannot split or change the form.
    form.addQueryItem(QStringLiteral("adminid"), QString::fromLatin1(QUrl::toPercentEncoding(user)));
    form.addQueryItem(QStringLiteral("password"), QString::fromLatin1(QUrl::toPercentEncoding(password)));
    // Sends adminid and password as a URL-encoded form body, the fields the root page's form is
    // checked to carry.
    return Post(QStringLiteral("/UserAuthenticationController"), form.query(QUrl::FullyEncoded).toLatin1());
}

TReply TestDemoPortal::Usage(const QString& monthCode)
{
    // The month code goes into the query unencoded, which holds for codes of letters, digits and
    // hyphens.
    return Get(QStringLiteral("/UsageDetails.jsp?h1=&mon=") + monthCode);
}

void TestDemoPortal::rootPageHasTheLoginForm()
{
    // The portal root given out is on host selfcare.localhost with the same port and path "/",
    // while the test reaches the server at 127.0.0.1.
    QVERIFY(m_portal->NewPortalRoot().startsWith(QStringLiteral("http://selfcare.localhost:")));
    QCOMPARE(QUrl(m_portal->NewPortalRoot()).port(), int(m_portal->Port()));
    QCOMPARE(QUrl(m_portal->NewPortalRoot()).path(), QStringLiteral("/"));

    const TReply root = Get(QStringLiteral("/"));
    QCOMPARE(root.Status, 200);
    QVERIFY(root.ContentType.startsWith("text/html"));
    // Greedy with dot-matches-all, the capture runs from the first form tag to the last closing
    // one; the count of "<form" below rules out a second form.
    const QRegularExpression form(QStringLiteral("<form\\b[^>]*>(.*)</form>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QString fields = form.match(root.Body).captured(1);
    QVERIFY2(fields.contains(QRegularExpression(QStringLiteral("<input\\b[^>]*name=\"adminid\""))),
             qPrintable(root.Body));
    QVERIFY(fields.contains(QRegularExpression(QStringLiteral("<input\\b[^>]*name=\"password\""))));
    QCOMPARE(root.Body.count(QStringLiteral("<form")), 1);
}

void TestDemoPortal::loginSetsCookieOnlyForDemoCredentials_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("demo account") << TDemoPortal::DemoUser() << TDemoPortal::DemoPassword() << true;
    // The wrong rows differ from the demo account only by a trailing blank or by case, so the
    // match must be exact.
    QTest::newRow("wrong password") << TDemoPortal::DemoUser() << QStringLiteral("demo ") << false;
    QTest::newRow("wrong user") << QStringLiteral("Demo") << TDemoPortal::DemoPassword() << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestDemoPortal::loginSetsCookieOnlyForDemoCredentials()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    const TReply reply = Login(user, password);
    // The program knows the step by this very address, so the answer must not move elsewhere.
    QCOMPARE(reply.Status, 200);
    QCOMPARE(reply.Url, Url(QStringLiteral("/UserAuthenticationController")));
    QCOMPARE(reply.SetCookies.size(), accepted ? 1 : 0);
    QCOMPARE(reply.Body.contains(QStringLiteral("Wrong credentials")), !accepted);
    if (!accepted)
        return;
    const QNetworkCookie cookie = reply.SetCookies.first();
    // The session cookie must be HttpOnly, valid for the whole site and at least 16 characters
    // long.
    QVERIFY(cookie.isHttpOnly());
    QCOMPARE(cookie.path(), QStringLiteral("/"));
    QVERIFY(cookie.value().size() >= 16);

    // Each login opens its own session.
    m_net->setCookieJar(new QNetworkCookieJar(m_net.get()));
    // With a fresh jar no old cookie is sent, and the new session must get a different value.
    const TReply again = Login(user, password);
    QCOMPARE(again.SetCookies.size(), 1);
    QVERIFY(again.SetCookies.first().value() != cookie.value());
}

void TestDemoPortal::usagePageHasTheTableLayout_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("current month") << CurrentMonthCode();
    QTest::newRow("earlier unbilled") << QStringLiteral("MAR-2007-UnBilled");
    QTest::newRow("billed") << QStringLiteral("FEB-2007-Billed");
    QTest::newRow("billed leap February") << QStringLiteral("FEB-2008-Billed");
    QTest::newRow("billed December") << QStringLiteral("DEC-2006-Billed");
}

void TestDemoPortal::usagePageHasTheTableLayout()
{
    QFETCH(QString, code);
    // Usage pages need a session, so each row logs in first and checks that a cookie came back.
    QCOMPARE(Login().SetCookies.size(), 1);

    const TReply reply = Usage(code);
    QCOMPARE(reply.Status, 200);
    QVERIFY(reply.ContentType.startsWith("text/html"));
    const TTables tables = ParseTables(reply.Body);
    // The figures sit in the fourth table (index 3), second row (index 1), with at least 12 cells,
    // and the update time in the fifth table.
    QVERIFY2(tables.size() >= 5, qPrintable(reply.Body));
    QVERIFY(tables[3].size() >= 2);
    QVERIFY(tables[3][1].size() >= 12);
    QVERIFY(tables[4].size() >= 2);

    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Cells 6, 8 and 11 of that row hold the download, upload and charged amounts, each a plain
    // string of digits.
    const QString download = Cell(tables, 3, 1, 6);
    const QString upload = Cell(tables, 3, 1, 8);
    const QString charged = Cell(tables, 3, 1, 11);
    for (const QString& kb : {download, upload, charged})
        QVERIFY2(digits.match(kb).hasMatch(), qPrintable(kb));
    QVERIFY(download.toLongLong() > 0);
    QVERIFY(upload.toLongLong() > 0);
    QVERIFY(upload.toLongLong() < download.toLongLong());
    // Charged may be below download plus upload but never above it.
    QVERIFY(charged.toLongLong() <= download.toLongLong() + upload.toLongLong());

    const QString lastUpdate = Cell(tables, 4, 1, 2);
    const QDateTime stamp = QDateTime::fromString(lastUpdate, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(stamp.isValid(), qPrintable(lastUpdate));
    // The first 8 characters of the code, e.g. "FEB-2008", give the month the stamp must fall in.
    const QDate month = QDate::fromString(code.left(8), QStringLiteral("MMM-yyyy"));
    QCOMPARE(stamp.date().year(), month.year());
    QCOMPARE(stamp.date().month(), month.month());
    // A billed month is stamped on its last day, e.g. the 29th for FEB-2008-Billed and the 31st
    // for DEC-2006-Billed; an unbilled one must not lie in the future.
    if (code.endsWith(QStringLiteral("-Billed")))
        QCOMPARE(stamp.date().day(), stamp.date().daysInMonth());
    else
        QVERIFY(stamp <= QDateTime::currentDateTime());
}

void TestDemoPortal::figuresFollowTheMonthCode()
{
    Login();
    // Returns download, upload, charged and the update time for one month code.
    const auto figures = [this](const QString& code) {
        const TTables tables = ParseTables(Usage(code).Body);
        return QStringList{Cell(tables, 3, 1, 6), Cell(tables, 3, 1, 8), Cell(tables, 3, 1, 11),
                           Cell(tables, 4, 1, 2)};
    };
    const QStringList billed = figures(QStringLiteral("MAR-2007-Billed"));
    // Asking twice for one month gives the same figures, while another month or year gives others.
    QCOMPARE(figures(QStringLiteral("MAR-2007-Billed")), billed);
    QVERIFY(figures(QStringLiteral("APR-2007-Billed")) != billed);
    QVERIFY(figures(QStringLiteral("MAR-2008-Billed")) != billed);

    // Unbilled is the month so far: a part of what the bill holds.
    const QStringList unbilled = figures(QStringLiteral("MAR-2007-UnBilled"));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(unbilled[i].toLongLong() < billed[i].toLongLong(),
                 qPrintable(unbilled[i] + " " + billed[i]));
    // The stamps compare as strings: in "yyyy-MM-dd hh:mm:ss" form, text order is time order.
    QVERIFY(unbilled[3] < billed[3]);
}

void TestDemoPortal::fixedFiguresLandInTheirCells()
{
    // Fixed figures replace the generated ones; ClearFigures below brings the generated ones back,
    // checked by the download cell differing.
    m_portal->SetFigures(TDemoFigures{1048576, 524288, 1500000, QStringLiteral("2007-03-05 14:03:09")});
    Login();
    TTables tables = ParseTables(Usage(QStringLiteral("MAR-2007-UnBilled")).Body);
    QCOMPARE(Cell(tables, 3, 1, 6), QStringLiteral("1048576"));
    QCOMPARE(Cell(tables, 3, 1, 8), QStringLiteral("524288"));
    QCOMPARE(Cell(tables, 3, 1, 11), QStringLiteral("1500000"));
    QCOMPARE(Cell(tables, 4, 1, 2), QStringLiteral("2007-03-05 14:03:09"));

    m_portal->ClearFigures();
    tables = ParseTables(Usage(QStringLiteral("MAR-2007-UnBilled")).Body);
    QVERIFY(Cell(tables, 3, 1, 6) != QStringLiteral("1048576"));
}

void TestDemoPortal::usageNeedsAValidSession()
{
    const QString code = QStringLiteral("FEB-2007-Billed");
    // An expired answer still has status 200, carries the session text and has fewer than five
    // tables, so no figures.
    const auto expired = [](const TReply& reply) {
        return reply.Status == 200 && reply.Body.contains(QStringLiteral("session has expired")) &&
               ParseTables(reply.Body).size() < 5;
    };
    QVERIFY(expired(Usage(code)));

    // A failed login sets no cookie, so the next request still has no session.
    QCOMPARE(Login(TDemoPortal::DemoUser(), QStringLiteral("nope")).SetCookies.size(), 0);
    QVERIFY(expired(Usage(code)));

    // A cookie of the right name but not issued by the portal.
    QNetworkCookie forged(QByteArrayLiteral("JSESSIONID"),
                          QByteArrayLiteral("00112233445566778899AABBCCDDEEFF"));
    forged.setDomain(QStringLiteral("127.0.0.1"));
    forged.setPath(QStringLiteral("/"));
    QVERIFY(m_net->cookieJar()->insertCookie(forged));
    QVERIFY(expired(Usage(code)));

    Login();
    QVERIFY(!expired(Usage(code)));
    // Counts go by path without the query: four usage requests, the failed and the good login, and
    // no request for the root.
    QCOMPARE(m_portal->RequestCount(QStringLiteral("/UsageDetails.jsp")), 4);
    QCOMPARE(m_portal->RequestCount(QStringLiteral("/UserAuthenticationController")), 2);
    QCOMPARE(m_portal->RequestCount(QStringLiteral("/")), 0);
}

void TestDemoPortal::unknownMonthCodeHasNoFigures_data()
{
    QTest::addColumn<QString>("query");
    // Month codes are matched exactly: a lower-case month, "Unbilled" in other case, a two-digit
    // year, an unknown month and a missing mon all give the no-records page.
    QTest::newRow("lower-case month") << QStringLiteral("h1=&mon=mar-2007-UnBilled");
    QTest::newRow("other case of Billed") << QStringLiteral("h1=&mon=MAR-2007-Unbilled");
    QTest::newRow("two-digit year") << QStringLiteral("h1=&mon=MAR-07-Billed");
    QTest::newRow("no such month") << QStringLiteral("h1=&mon=MAI-2007-Billed");
    QTest::newRow("no month") << QStringLiteral("h1=");
}

void TestDemoPortal::unknownMonthCodeHasNoFigures()
{
    QFETCH(QString, query);
    Login();
    const TReply reply = Get(QStringLiteral("/UsageDetails.jsp?") + query);
    QCOMPARE(reply.Status, 200);
    QVERIFY(reply.Body.contains(QStringLiteral("No usage records")));
    QVERIFY(ParseTables(reply.Body).size() < 5);
}

void TestDemoPortal::rootFaults_data()
{
    QTest::addColumn<TDemoFault>("fault");
    QTest::addColumn<int>("forms");
    QTest::addColumn<bool>("adminIdInput");
    QTest::addColumn<bool>("adminIdDiv");
    // Columns: how many forms the root page has, and whether adminid appears as an input or as a
    // div.
    QTest::newRow("none") << TDemoFault::None << 1 << true << false;
    QTest::newRow("without form") << TDemoFault::RootWithoutForm << 0 << false << false;
    QTest::newRow("without adminid") << TDemoFault::RootWithoutAdminId << 1 << false << false;
    QTest::newRow("adminid is a DIV") << TDemoFault::AdminIdIsDiv << 1 << false << true;
    // Faults of the usage page leave the login alone.
    QTest::newRow("usage fault") << TDemoFault::UsageFewTables << 1 << true << false;
}

void TestDemoPortal::rootFaults()
{
    QFETCH(TDemoFault, fault);
    QFETCH(int, forms);
    QFETCH(bool, adminIdInput);
    QFETCH(bool, adminIdDiv);
    m_portal->SetFault(fault);
    const QString body = Get(QStringLiteral("/")).Body;
    QCOMPARE(body.count(QRegularExpression(QStringLiteral("<form\\b"))), forms);
    QCOMPARE(body.contains(QRegularExpression(QStringLiteral("<input\\b[^>]*name=\"adminid\""))),
             adminIdInput);
    QCOMPARE(body.contains(QRegularExpression(QStringLiteral("<div\\b[^>]*name=\"adminid\""))), adminIdDiv);
    // The password input is only required when there is a form to hold it.
    if (forms > 0)
        QVERIFY(body.contains(QRegularExpression(QStringLiteral("<input\\b[^>]*name=\"password\""))));
}

void TestDemoPortal::usageFaults()
{
    // Fixed figures, set before the faults switch, let each faulty page be checked against known
    // values.
    m_portal->SetFigures(TDemoFigures{2345678, 123456, 2000000, QStringLiteral("2007-03-05 14:03:09")});
    Login();
    const QString code = QStringLiteral("MAR-2007-UnBilled");

    m_portal->SetFault(TDemoFault::UsageFewTables);
    // With too few tables the page parses to 4.
    QCOMPARE(ParseTables(Usage(code).Body).size(), 4);

    m_portal->SetFault(TDemoFault::UsageShortRow);
    TTables tables = ParseTables(Usage(code).Body);
    // A short row has 9 cells, so cell 11 is missing, while the fifth table keeps the update time.
    QCOMPARE(tables.value(3).value(1).size(), 9);
    QCOMPARE(Cell(tables, 4, 1, 2), QStringLiteral("2007-03-05 14:03:09"));

    m_portal->SetFault(TDemoFault::UsageEmptyFifthTable);
    tables = ParseTables(Usage(code).Body);
    QCOMPARE(tables.size(), 5);
    // The fifth table exists but has no rows, and table 3 keeps the figures.
    QCOMPARE(tables[4].size(), 0);
    QCOMPARE(Cell(tables, 3, 1, 6), QStringLiteral("2345678"));

    m_portal->SetFault(TDemoFault::UsageThousandsSeparators);
    tables = ParseTables(Usage(code).Body);
    // 2345678 appears with a comma every three digits.
    QCOMPARE(Cell(tables, 3, 1, 6), QStringLiteral("2,345,678"));
    QCOMPARE(Cell(tables, 3, 1, 8), QStringLiteral("123,456"));
    QCOMPARE(Cell(tables, 3, 1, 11), QStringLiteral("2,000,000"));

    m_portal->SetFault(TDemoFault::UsageNotHtml);
    const TReply text = Usage(code);
    QCOMPARE(text.Status, 200);
    // The page comes as plain text, yet still holds the figure.
    QVERIFY2(text.ContentType.startsWith("text/plain"), text.ContentType.constData());
    QVERIFY(text.Body.contains(QStringLiteral("2345678")));

    m_portal->SetFault(TDemoFault::None);
    // Switching back to None restores the plain figures within the same session.
    QCOMPARE(Cell(ParseTables(Usage(code).Body), 3, 1, 6), QStringLiteral("2345678"));
}

void TestDemoPortal::slowFaultDelaysOnlyTheUsagePage()
{
    // With an 800 ms delay, the root must answer in under 400 ms and the usage page take at least
    // 750 ms.
    constexpr int delayMs = 800;
    m_portal->SetSlowDelay(delayMs);
    m_portal->SetFault(TDemoFault::Slow);
    Login();
    const TReply root = Get(QStringLiteral("/"));
    QCOMPARE(root.Status, 200);
    QVERIFY2(root.ElapsedMs < delayMs / 2, qPrintable(QString::number(root.ElapsedMs)));

    const TReply usage = Usage(QStringLiteral("FEB-2007-Billed"));
    QCOMPARE(usage.Status, 200);
    QVERIFY2(usage.ElapsedMs >= delayMs - 50, qPrintable(QString::number(usage.ElapsedMs)));
    QVERIFY(ParseTables(usage.Body).size() >= 5);

    // A client that gives up early must not bring the server down.
    QNetworkReply* abandoned =
        m_net->get(QNetworkRequest(Url(QStringLiteral("/UsageDetails.jsp?h1=&mon=FEB-2007-Billed"))));
    // The request is dropped 100 ms into the 800 ms delay, then the test waits out the delay so
    // the server is done with the dropped connection before the next request.
    QTest::qWait(100);
    abandoned->abort();
    abandoned->deleteLater();
    QTest::qWait(delayMs);
    m_portal->SetFault(TDemoFault::None);
    QCOMPARE(Usage(QStringLiteral("FEB-2007-Billed")).Status, 200);
}

void TestDemoPortal::otherPathsAreNotFoundButCounted_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("countedAs");
    QTest::addColumn<int>("count");
    const QString login = QStringLiteral("/UserAuthenticationController");
    // Each row must answer 404 and be counted under countedAs; the count takes in requests of any
    // method to the same path.
    QTest::newRow("favicon") << "GET"
                             << "/favicon.ico"
                             << "/favicon.ico" << 1;
    // UsageDetailsXjsp and UsageDetails.jsp/x get 404, so the page path is matched literally and
    // whole.
    QTest::newRow("dot is no wildcard") << "GET"
                                        << "/UsageDetailsXjsp"
                                        << "/UsageDetailsXjsp" << 1;
    QTest::newRow("below a page") << "GET"
                                  << "/UsageDetails.jsp/x"
                                  << "/UsageDetails.jsp/x" << 1;
    QTest::newRow("other case") << "GET"
                                << "/usagedetails.jsp"
                                << "/usagedetails.jsp" << 1;
    // Counted beside the login that this test makes first.
    QTest::newRow("login by GET") << "GET" << login << login << 2;
    QTest::newRow("root by POST") << "POST"
                                  << "/"
                                  << "/" << 1;
    // The ".." segment is gone from the path by the time it is counted, so the count is under
    // "/etc/passwd".
    QTest::newRow("outside the root") << "GET"
                                      << "/../etc/passwd"
                                      << "/etc/passwd" << 1;
}

void TestDemoPortal::otherPathsAreNotFoundButCounted()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, countedAs);
    QFETCH(int, count);
    Login();
    // The POST sends an empty body.
    const TReply reply = method == QLatin1String("POST") ? Post(path, QByteArray()) : Get(path);
    QCOMPARE(reply.Status, 404);
    QCOMPARE(m_portal->RequestCount(countedAs), count);
}

QTEST_GUILESS_MAIN(TestDemoPortal)
#include "tst_DemoPortal.moc"
