/*
 * Runs two loopback HTTP servers that imitate a self-care portal in a new and an old form, with a
 * demo account, cookie sessions and faults that can be switched at run time. The new portal's
 * paths are exact routes bound to one method each. The old server has no routes, so every request
 * reaches its missing handler, which looks the path up without regard to case in m_oldPages. Both
 * portals share the session table, the request counters, the fault and the fixed figures, and
 * every answer leaves through Answer, which can hold it back on a timer. Both addresses carry port
 * 0 until Start has succeeded.
 */
#include "DemoPortal.h"

#include "NewPortalPages.h"
#include "OldPortalPages.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <utility>

namespace {

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
// SessionCookie writes a cookie of this name, and SessionUser looks only for a cookie of this
// exact, case-sensitive name.
const QByteArray kSessionCookie = QByteArrayLiteral("JSESSIONID");

// Every HTML page goes through here, with status 200 unless the caller passes another one, such as
// 404 from NotFound.
QHttpServerResponse HtmlResponse(const QByteArray& page,
                                 QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok)
{
    QHttpServerResponse response(kHtml, page, status);
    // A portal's pages are never to be taken from a cache: each check must reach the server.
    response.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return response;
}

// Returns the fully decoded value of the first item of that name. A missing item gives an empty
// string, which never equals the demo credentials.
QString FormValue(const QUrlQuery& form, const QString& name)
{
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

// A posted form: application/x-www-form-urlencoded, where "+" stands for a blank.
QUrlQuery FormOf(const QHttpServerRequest& request)
{
    // QUrlQuery leaves '+' as it is, so pluses become blanks first. A literal plus arrives as %2B,
    // survives this step and decodes back to '+' in FormValue.
    QByteArray body = request.body();
    body.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(body));
}

} // namespace

// Both servers are children of this object and go away with it. Only the new server gets the plain
// 404 handler here; AddOldPortalPages gives the old server a missing handler that does its own
// routing.
TDemoPortal::TDemoPortal(QObject* parent)
    : QObject(parent), m_server(new QHttpServer(this)), m_oldServer(new QHttpServer(this))
{
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        NotFound(request, std::move(responder));
    });
    AddNewPortalPages();
    AddOldPortalPages();
}

TDemoPortal::~TDemoPortal() = default;

// A port already obtained is kept, so a second call only retries a server that failed to listen.
// listen with port 0 lets the system choose a free port and returns 0 on failure. For example, if
// only the old server failed the first time, the next call leaves m_port alone and retries
// m_oldPort.
bool TDemoPortal::Start()
{
    if (m_port == 0)
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_oldPort == 0)
        m_oldPort = m_oldServer->listen(QHostAddress::LocalHost, 0);
    return m_port != 0 && m_oldPort != 0;
}

QString TDemoPortal::OldPortalAddress() const
{
    // Before Start, or after a failed listen, the port in this address is 0.
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_oldPort);
}

QString TDemoPortal::NewPortalRoot() const
{
    return QStringLiteral("http://selfcare.localhost:%1/").arg(m_port);
}

QString TDemoPortal::DemoUser()
{
    return QStringLiteral("demo");
}

QString TDemoPortal::DemoPassword()
{
    return QStringLiteral("demo");
}

void TDemoPortal::AddPage(const QString& path, QHttpServerRequest::Method method, TPageHandler handler)
{
    // The router takes its pattern as a regular expression anchored at both ends; escaping makes the
    // match exact, so "/UsageDetails.jsp" does not also answer "/UsageDetailsXjsp".
    m_server->route(QRegularExpression::escape(path), method,
                    [this, path, handler = std::move(handler)](const QHttpServerRequest& request,
                                                               QHttpServerResponder&& responder) {
                        // The count is kept under the path as registered and taken before the
                        // handler runs, so RequestCount includes requests answered with an error
                        // or expired page.
                        ++m_requests[path];
                        handler(request, std::move(responder));
                    });
}

void TDemoPortal::AddNewPortalPages()
{
    using Method = QHttpServerRequest::Method;
    // The root answers only GET and the login only POST. A request with another method falls
    // through to the missing handler and is counted there, under the path it arrived with, as a
    // 404.
    AddPage(QStringLiteral("/"), Method::Get,
            [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
                NewPortalRootPage(std::move(responder));
            });
    AddPage(QStringLiteral("/UserAuthenticationController"), Method::Post,
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                NewPortalLogin(request, std::move(responder));
            });
    AddPage(QStringLiteral("/UsageDetails.jsp"), Method::Get,
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                NewPortalUsage(request, std::move(responder));
            });
}

void TDemoPortal::NewPortalRootPage(QHttpServerResponder&& responder)
{
    // The fault decides which form variant the root page carries.
    Answer(std::move(responder), HtmlResponse(NewPortalPages::Root(m_fault)));
}

void TDemoPortal::NewPortalLogin(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const QUrlQuery form = FormOf(request);
    const QString user = FormValue(form, QStringLiteral("adminid"));
    // Both fields must match exactly, with no trimming or case folding. A failed login sets no
    // cookie, and the dialog variant is used only for the WrongLoginAlert fault.
    if (user != DemoUser() || FormValue(form, QStringLiteral("password")) != DemoPassword()) {
        // Answered at the same address and with 200, as the real portal does.
        Answer(std::move(responder),
               HtmlResponse(NewPortalPages::WrongLogin(m_fault == TDemoFault::WrongLoginAlert)));
        return;
    }
    QHttpServerResponse response = HtmlResponse(NewPortalPages::Welcome(user, QDate::currentDate()));
    // Each successful login opens a fresh token, so two logins leave two valid tokens. Nothing
    // here removes a session from m_sessions.
    response.addHeader(QByteArrayLiteral("Set-Cookie"), SessionCookie(user));
    Answer(std::move(responder), std::move(response));
}

void TDemoPortal::NewPortalUsage(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    // This check comes before the cookie check, so even a valid session is sent back to the root
    // under this fault.
    if (m_fault == TDemoFault::ExpiredToLogin) {
        Redirect(std::move(responder), QByteArrayLiteral("/"));
        return;
    }
    const QString user = SessionUser(request);
    if (user.isEmpty()) {
        Answer(std::move(responder), HtmlResponse(NewPortalPages::SessionExpired()));
        return;
    }
    // ParseMonthCode decides whether the 'mon' item names a month. A code it rejects is echoed,
    // escaped, on the no-records page.
    const QString code = request.query().queryItemValue(QStringLiteral("mon"), QUrl::FullyDecoded);
    const std::optional<TDemoMonth> month = ParseMonthCode(code);
    if (!month) {
        Answer(std::move(responder), HtmlResponse(NewPortalPages::NoRecords(code)));
        return;
    }
    // Figures set with SetFigures take precedence over those DemoFiguresFor derives from the month
    // and the current time. The derived ones are still computed on each call, because value_or
    // takes its argument as a value.
    const TDemoFigures figures = m_figures.value_or(DemoFiguresFor(*month, QDateTime::currentDateTime()));
    if (m_fault == TDemoFault::UsageNotHtml) {
        // This plain-text answer carries no no-store header and is never delayed.
        Answer(std::move(responder), QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                                                         NewPortalPages::UsageText(*month, figures)));
        return;
    }
    // Only the Slow fault delays the page, by m_slowDelayMs, which is 3000 ms unless changed.
    Answer(std::move(responder), HtmlResponse(NewPortalPages::Usage(user, *month, figures, m_fault)),
           m_fault == TDemoFault::Slow ? m_slowDelayMs : 0);
}

void TDemoPortal::AddOldPage(const QString& path, TPageHandler handler)
{
    // The key is the lower-case path, so lookups ignore case. The stored original spelling is what
    // requests and queries are recorded under. Adding a path that differs only in case replaces
    // the earlier page.
    m_oldPages.insert(path.toLower(), {path, std::move(handler)});
}

void TDemoPortal::AddOldPortalPages()
{
    // No route is ever added to the old server, so each request, whatever its method, lands here.
    // Case-insensitive matching depends on this.
    m_oldServer->setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            OldPortalRoute(request, std::move(responder));
        });
    AddOldPage(QStringLiteral("/"), [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        // The Location is relative, so the client resolves 'webLogin.jsp' against the URL it asked
        // for.
        Redirect(std::move(responder), QByteArrayLiteral("webLogin.jsp"));
    });
    AddOldPage(QStringLiteral("/webLogin.jsp"),
               [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
                   Answer(std::move(responder), HtmlResponse(OldPortalPages::Login(m_fault)));
               });
    AddOldPage(QStringLiteral("/loginAction.jsp"),
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   OldPortalLogin(request, std::move(responder));
               });
    AddOldPage(QStringLiteral("/loginerr.jsp"),
               [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
                   Answer(std::move(responder), HtmlResponse(OldPortalPages::LoginError()));
               });
    AddOldPage(QStringLiteral("/myindex.jsp"),
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   // Only the index page honours ExpiredToLogin. The menu, welcome and records
                   // pages still answer according to the session.
                   if (m_fault == TDemoFault::ExpiredToLogin) {
                       Redirect(std::move(responder), QByteArrayLiteral("webLogin.jsp"));
                       return;
                   }
                   OldPortalSessionPage(request, std::move(responder),
                                        [](const QString&) { return OldPortalPages::Index(); });
               });
    AddOldPage(QStringLiteral("/menu.jsp"),
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   OldPortalSessionPage(request, std::move(responder),
                                        [](const QString&) { return OldPortalPages::Menu(); });
               });
    AddOldPage(QStringLiteral("/welcome.jsp"),
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   OldPortalSessionPage(request, std::move(responder), &OldPortalPages::Welcome);
               });
    AddOldPage(QStringLiteral("/serviceRecords.jsp"),
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   OldPortalSessionPage(request, std::move(responder), [this](const QString& user) {
                       return OldPortalPages::Records(user, QDate::currentDate(), m_fault);
                   });
               });
    AddOldPage(QStringLiteral("/serviceResults.jsp"),
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   OldPortalResults(request, std::move(responder));
               });
}

void TDemoPortal::OldPortalRoute(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    // Only the lower-cased path is compared, and the query plays no part in the lookup. For
    // example, '/WebLogin.JSP?x=1' finds the '/webLogin.jsp' page and is counted under that
    // spelling.
    const auto page = m_oldPages.constFind(request.url().path().toLower());
    if (page == m_oldPages.constEnd()) {
        // Unknown paths are counted by NotFound under the path as sent, not lower-cased.
        NotFound(request, std::move(responder));
        return;
    }
    ++m_requests[page->first];
    // The query is stored still encoded, and a request without a query overwrites an earlier one
    // with an empty string.
    m_lastQueries[page->first] = request.url().query(QUrl::FullyEncoded);
    page->second(request, std::move(responder));
}

void TDemoPortal::OldPortalLogin(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const QUrlQuery form = FormOf(request);
    const QString user = FormValue(form, QStringLiteral("username"));
    const bool accepted = user == DemoUser() && FormValue(form, QStringLiteral("password")) == DemoPassword();
    // Unlike the new portal, the old one answers every login with 302. An accepted login goes to
    // myindex.jsp with a session cookie; a rejected one goes to loginerr.jsp with none.
    QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
    response.addHeader(QByteArrayLiteral("Location"),
                       accepted ? QByteArrayLiteral("myindex.jsp") : QByteArrayLiteral("loginerr.jsp"));
    if (accepted)
        response.addHeader(QByteArrayLiteral("Set-Cookie"), SessionCookie(user));
    Answer(std::move(responder), std::move(response));
}

void TDemoPortal::OldPortalSessionPage(const QHttpServerRequest& request, QHttpServerResponder&& responder,
                                       const std::function<QByteArray(const QString& user)>& page)
{
    const QString user = SessionUser(request);
    Answer(std::move(responder),
           HtmlResponse(user.isEmpty() ? OldPortalPages::SessionExpired() : page(user)));
}

void TDemoPortal::OldPortalResults(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const QString user = SessionUser(request);
    if (user.isEmpty()) {
        Answer(std::move(responder), HtmlResponse(OldPortalPages::SessionExpired()));
        return;
    }
    bool chosen = false;
    // The month is read from the posted body. toInt sets chosen only for a whole number, so a
    // missing or non-numeric value records -1 and counts as 0 months back. A parsed value is
    // recorded as it is, negative or not.
    const int back = FormOf(request).queryItemValue(QStringLiteral("month")).toInt(&chosen);
    m_lastMonthChosen = chosen ? back : -1;
    const QDate today = QDate::currentDate();
    // The date uses at least 0 months back, but Billed is true only when back is above 0. For
    // example, if today falls in March, month=2 gives First on 1 January, billed, while month=0 or
    // month=-3 gives 1 March, unbilled.
    const TDemoMonth month{QDate(today.year(), today.month(), 1).addMonths(-std::max(0, back)), back > 0};
    const TDemoFigures figures = m_figures.value_or(DemoFiguresFor(month, QDateTime::currentDateTime()));
    // The plain-text variant skips the plan text and the no-store header.
    if (m_fault == TDemoFault::OldResultsNotHtml) {
        Answer(std::move(responder), QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                                                         OldPortalPages::ResultsText(month, figures)));
        return;
    }
    Answer(std::move(responder),
           HtmlResponse(OldPortalPages::Results(user, month, figures, m_planText, m_fault)));
}

QString TDemoPortal::SessionUser(const QHttpServerRequest& request) const
{
    // Every Cookie header is searched, and each one is split at ';' into pairs whose name and
    // value are trimmed. The first session cookie whose token is in m_sessions wins, so an unknown
    // token before a valid one does not hide it. A pair with nothing before '=' is skipped.
    for (const auto& [name, value] : request.headers()) {
        if (name.compare(QByteArrayLiteral("Cookie"), Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& cookie : value.split(';')) {
            const qsizetype equals = cookie.indexOf('=');
            if (equals > 0 && cookie.left(equals).trimmed() == kSessionCookie) {
                const QString user = m_sessions.value(cookie.mid(equals + 1).trimmed());
                if (!user.isEmpty())
                    return user;
            }
        }
    }
    return QString();
}

QByteArray TDemoPortal::OpenSession(const QString& user)
{
    quint32 words[4];
    // The token is 128 random bits from the system generator, written as 32 upper-case hex
    // characters. It is the key in m_sessions and maps to the user.
    QRandomGenerator::system()->fillRange(words);
    const QByteArray token =
        QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex().toUpper();
    m_sessions.insert(token, user);
    return token;
}

void TDemoPortal::NotFound(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    // Paths are counted as received, so '/Foo' and '/foo' are counted separately.
    ++m_requests[request.url().path()];
    const QByteArray page =
        QByteArrayLiteral("<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
                          "<body><h1>Not Found</h1></body></html>\n");
    Answer(std::move(responder), HtmlResponse(page, QHttpServerResponse::StatusCode::NotFound));
}

QByteArray TDemoPortal::SessionCookie(const QString& user)
{
    // The result has the form 'JSESSIONID=<token>; Path=/; HttpOnly'. Each call opens a new
    // session as a side effect.
    return kSessionCookie + '=' + OpenSession(user) + QByteArrayLiteral("; Path=/; HttpOnly");
}

void TDemoPortal::Redirect(QHttpServerResponder&& responder, const QByteArray& location)
{
    // The redirect has an empty body and no no-store header.
    QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
    response.addHeader(QByteArrayLiteral("Location"), location);
    Answer(std::move(responder), std::move(response));
}

void TDemoPortal::Answer(QHttpServerResponder&& responder, QHttpServerResponse&& response, int delayMs)
{
    // A delay of 0 or less writes the answer at once.
    if (delayMs <= 0) {
        response.write(std::move(responder));
        return;
    }
    // The client may hang up while we wait; its socket is then gone and nothing is written.
    QPointer<QTcpSocket> socket = responder.socket();
    // The responder and the response move into a shared pair held by the timer callback, so both
    // outlive this call. Because the timer is tied to this object, destroying the portal before it
    // fires drops the answer.
    auto pending = std::make_shared<std::pair<QHttpServerResponder, QHttpServerResponse>>(
        std::move(responder), std::move(response));
    QTimer::singleShot(delayMs, this, [socket, pending] {
        if (socket)
            pending->second.write(std::move(pending->first));
    });
}
