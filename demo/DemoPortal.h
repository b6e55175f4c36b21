#pragma once

#include "DemoFault.h"
#include "DemoFigures.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QObject>

#include <functional>
#include <optional>

class QHttpServer;
class QHttpServerResponder;
class QHttpServerResponse;

// A self-care portal on loopback with a demo account and sample figures, for `--demo` and the tests.
// Faults can be switched on at run time to exercise the program's failure handling.
class TDemoPortal : public QObject
{
    Q_OBJECT
public:
    explicit TDemoPortal(QObject* parent = nullptr);
    ~TDemoPortal() override;

    // Listens on 127.0.0.1 on two free ports, one for each kind of portal; true when listening (also
    // when it already was).
    bool Start();
    quint16 Port() const { return m_port; }
    // "http://selfcare.localhost:PORT/": the browser maps *.localhost to loopback.
    QString NewPortalRoot() const;
    // "http://127.0.0.1:PORT/": an old portal is reached by IPv4 address. Its paths are matched
    // without regard to letter case, as the old portals' servers do.
    QString OldPortalAddress() const;

    static QString DemoUser();
    static QString DemoPassword();

    void SetFault(TDemoFault fault) { m_fault = fault; }
    TDemoFault Fault() const { return m_fault; }
    // Fixed figures for every month code, in place of those derived from the code.
    void SetFigures(const TDemoFigures& figures) { m_figures = figures; }
    void ClearFigures() { m_figures.reset(); }
    // How long the Slow fault holds back the usage page.
    void SetSlowDelay(int milliseconds) { m_slowDelayMs = milliseconds; }

    // The plan the old portal names on its results page.
    void SetPlanText(const QString& planText) { m_planText = planText; }

    // Requests received for a path such as "/UsageDetails.jsp" or "/loginAction.jsp", whatever the
    // answer was.
    int RequestCount(const QString& path) const { return m_requests.value(path); }
    // The query of the last request for a path, as it arrived (still encoded).
    QString LastQuery(const QString& path) const { return m_lastQueries.value(path); }
    // The months back that the last request of the old portal's results asked for; -1 before any.
    int LastMonthChosen() const { return m_lastMonthChosen; }

private:
    using TPageHandler = std::function<void(const QHttpServerRequest&, QHttpServerResponder&&)>;

    // The one place where paths meet pages; anything not added here is answered 404.
    void AddPage(const QString& path, QHttpServerRequest::Method method, TPageHandler handler);
    void AddNewPortalPages();
    void AddOldPortalPages();
    void AddOldPage(const QString& path, TPageHandler handler);
    void OldPortalRoute(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void OldPortalLogin(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void OldPortalResults(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    // Answers with the page the session's user may see, or with the session-expired page.
    void OldPortalSessionPage(const QHttpServerRequest& request, QHttpServerResponder&& responder,
                              const std::function<QByteArray(const QString& user)>& page);

    void NewPortalRootPage(QHttpServerResponder&& responder);
    void NewPortalLogin(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void NewPortalUsage(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    // Session of the request's cookie, empty without a valid one.
    QString SessionUser(const QHttpServerRequest& request) const;
    QByteArray OpenSession(const QString& user);
    // The Set-Cookie value of a new session of the user.
    QByteArray SessionCookie(const QString& user);
    // Counts the request and answers 404.
    void NotFound(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    void Answer(QHttpServerResponder&& responder, QHttpServerResponse&& response, int delayMs = 0);
    void Redirect(QHttpServerResponder&& responder, const QByteArray& location);

    QHttpServer* m_server;
    QHttpServer* m_oldServer;
    quint16 m_port = 0;
    quint16 m_oldPort = 0;
    QHash<QString, std::pair<QString, TPageHandler>> m_oldPages; // lower-case path -> path, page
    QString m_planText = QStringLiteral("Home 500, 2.5 GB a month, Rs 500, night hours free");
    int m_lastMonthChosen = -1;
    TDemoFault m_fault = TDemoFault::None;
    std::optional<TDemoFigures> m_figures;
    int m_slowDelayMs = 3000;
    QHash<QString, int> m_requests;
    QHash<QString, QString> m_lastQueries;
    QHash<QByteArray, QString> m_sessions; // token -> user
};
