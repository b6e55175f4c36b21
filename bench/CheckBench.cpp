// A usage check on each of the demo's portals, timed against plain HTTP requests of the pages of its
// walk and against the same browser loading the same pages with no DOM programs: the first check of a
// run (the browser starts cold), a second one in the same run, and checks made with the window hidden,
// whose walk runs in the helper process.
#include "BrowserLoader.h"
#include "DemoPortal.h"
#include "MessageBoxes.h"
#include "Notifications.h"
#include "PasswordVault.h"
#include "ShellOpen.h"
#include "uOrvane.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The pages the plain requests brought, when asked for.
QList<QByteArray>* g_pages = nullptr;

void Wait(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    if (g_pages)
        g_pages->append(body);
    reply->deleteLater();
}

// The floor of a browser-based check: the browser loads copies of the walk's pages, one after the
// other as the walk does, with nothing run on them. The browser is warm (it has loaded a page before).
double BareLoadingMs(IBrowser& browser, const QList<QByteArray>& pages)
{
    QHttpServer server;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QByteArray page = pages[i];
        server.route(QStringLiteral("/p%1").arg(i),
                     [page] { return QHttpServerResponse("text/html", page); });
    }
    const quint16 port = server.listen(QHostAddress::LocalHost);
    const auto address = [port](qsizetype i) {
        return QStringLiteral("http://127.0.0.1:%1/p%2").arg(port).arg(i);
    };
    const auto load = [&](qsizetype i) {
        QSignalSpy completed(&browser, &IBrowser::DocumentComplete);
        browser.Navigate(address(i));
        while (completed.isEmpty() || completed.last().at(0).toString() != address(i))
            completed.wait(5000);
    };
    load(0); // the first page of a fresh server
    QElapsedTimer clock;
    clock.start();
    for (qsizetype i = 0; i < pages.size(); ++i)
        load(i);
    return clock.nsecsElapsed() / 1e6;
}

// The three pages of a check as plain requests: root, login, usage page.
double PlainRequestsMs(const QString& root, const QString& monthCode)
{
    QNetworkAccessManager network;
    network.setCookieJar(new QNetworkCookieJar(&network));
    QElapsedTimer clock;
    clock.start();
    Wait(network.get(QNetworkRequest(QUrl(root))));
    QUrlQuery form;
    form.addQueryItem("adminid", TDemoPortal::DemoUser());
    form.addQueryItem("password", TDemoPortal::DemoPassword());
    QNetworkRequest login(QUrl(root + "UserAuthenticationController"));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    Wait(network.post(login, form.toString(QUrl::FullyEncoded).toUtf8()));
    Wait(network.get(QNetworkRequest(QUrl(root + "UsageDetails.jsp?h1=&mon=" + monthCode))));
    return clock.nsecsElapsed() / 1e6;
}

QNetworkRequest FormPost(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return request;
}

// The pages of an old-portal check as plain requests: login page (by the root's redirect), login with
// its redirect to the index, records page, results page.
double OldPortalPlainRequestsMs(const QString& address, const QString&)
{
    QNetworkAccessManager network;
    network.setCookieJar(new QNetworkCookieJar(&network));
    const QUrl base(address);
    QElapsedTimer clock;
    clock.start();
    Wait(network.get(QNetworkRequest(base)));
    QUrlQuery form;
    form.addQueryItem("username", TDemoPortal::DemoUser());
    form.addQueryItem("password", TDemoPortal::DemoPassword());
    Wait(network.post(FormPost(base.resolved(QUrl("loginAction.jsp"))),
                      form.toString(QUrl::FullyEncoded).toUtf8()));
    Wait(network.get(QNetworkRequest(base.resolved(QUrl("serviceRecords.jsp?1/1/2026")))));
    Wait(network.post(FormPost(base.resolved(QUrl("serviceResults.jsp"))),
                      QByteArray("account=demo&month=0")));
    return clock.nsecsElapsed() / 1e6;
}

// One check through the Update action, until the summary notification.
double CheckMs(TfrmMain& frm, const TRecordingNotifications& notifications)
{
    const qsizetype before = notifications.Notifications().size();
    QElapsedTimer clock;
    clock.start();
    frm.acnUpdate()->Execute();
    for (;;) {
        const QList<TTrayNotification>& shown = notifications.Notifications();
        for (qsizetype i = before; i < shown.size(); ++i) {
            if (shown[i].title.startsWith("Usage Summary for"))
                return clock.nsecsElapsed() / 1e6;
            if (shown[i].title == "Error") {
                std::fprintf(stderr, "check failed: %s (%s)\n", qPrintable(shown[i].text),
                             frm.isVisible() ? "window shown" : "window hidden");
                std::exit(1);
            }
        }
        if (clock.elapsed() > 60000) {
            std::fprintf(stderr, "check did not finish\n");
            std::exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// The plain requests of a portal, then checks through fresh windows against it.
void BenchPortal(const char* name, const TDemoPortal& demo, const QString& address, const QString& monthCode,
                 double (*plainRequestsMs)(const QString&, const QString&), int runs)
{
    QList<double> plain;
    for (int i = 0; i < runs; ++i)
        plain.append(plainRequestsMs(address, monthCode));
    // Every window below is a fresh one, but the engine's process stays up after the first: only the
    // first is a truly cold start, as at the first check after the program starts.
    QList<double> cold, warm, hiddenCold, hiddenWarm;
    for (int i = 0; i < 2 * runs; ++i) {
        // Every other window is hidden and walks in the helper, each time a process of its own.
        const bool hidden = i % 2;
        QTemporaryDir home;
        TRecordingNotifications notifications;
        TRecordingMessageBoxes boxes;
        TMemoryPasswordVault vault;
        TRecordingShell shell;
        TfrmMainEnv env;
        env.notifications = &notifications;
        env.messageBoxes = &boxes;
        env.passwordVault = &vault;
        env.shell = &shell;
        env.configHome = home.path();
        // The history too stays in the throw-away folder, never the user's own.
        env.historyFile = home.path() + "/history.sqlite";
        env.newPortalRoot = demo.NewPortalRoot();
        if (hidden)
            env.walkHelper = ORVANE_EXECUTABLE;
        QElapsedTimer clock;
        clock.start();
        TfrmMain frm(env);
        frm.tmrHide().stop();
        // The first showing restores the settings: before the account is filled in.
        if (!hidden)
            frm.show();
        frm.findChild<QComboBox*>("eUserID")->setEditText(TDemoPortal::DemoUser());
        frm.findChild<QLineEdit*>("ePassword")->setText(TDemoPortal::DemoPassword());
        frm.findChild<QComboBox*>("cmboAdminURL")->setEditText(address);
        frm.findChild<QComboBox*>("cmboPlan")->setCurrentIndex(1);
        CheckMs(frm, notifications);
        (hidden ? hiddenCold : cold).append(clock.nsecsElapsed() / 1e6);
        (hidden ? hiddenWarm : warm).append(CheckMs(frm, notifications));
    }

    // After the checks, so that the first of them finds the engine cold.
    QList<QByteArray> pages;
    g_pages = &pages;
    plainRequestsMs(address, monthCode);
    g_pages = nullptr;
    QList<double> bare;
    {
        QString error;
        IBrowser* browser = LoadBrowser(TBrowserOptions{}, nullptr, &error);
        if (!browser) {
            std::fprintf(stderr, "no browser: %s\n", qPrintable(error));
            std::exit(1);
        }
        for (int i = 0; i < runs; ++i)
            bare.append(BareLoadingMs(*browser, pages));
        delete browser;
    }

    const double plainMs = Median(plain);
    std::printf("%s, runs: %d, medians\n", name, runs);
    std::printf("plain HTTP, the pages of the walk:  %8.1f ms\n", plainMs);
    std::printf("first check (new window + browser): %8.1f ms, ratio %.1f (the first of them: %.1f ms)\n",
                Median(cold), Median(cold) / plainMs, cold.first());
    std::printf("second check in the same window:    %8.1f ms, ratio %.1f\n", Median(warm),
                Median(warm) / plainMs);
    const double bareMs = Median(bare);
    std::printf("browser loading the walk's pages:   %8.1f ms (no DOM programs, warm browser)\n", bareMs);
    std::printf("second check against that floor:    ratio %.2f\n", Median(warm) / bareMs);
    std::printf("hidden window, first check:         %8.1f ms, against the first in-window check %.2f "
                "(against the run's very first, engine cold: %.2f)\n",
                Median(hiddenCold), Median(hiddenCold) / Median(cold), Median(hiddenCold) / cold.first());
    std::printf("hidden window, second check:        %8.1f ms, against the second in-window check %.2f\n",
                Median(hiddenWarm), Median(hiddenWarm) / Median(warm));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false;qt.core.qobject.connect.warning=false");
    PrepareApplicationForBrowser();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    TDemoPortal demo;
    if (!demo.Start())
        return 1;
    const QString monthCode =
        QStringLiteral("%1-%2-UnBilled")
            .arg(QLocale::c().monthName(QDate::currentDate().month(), QLocale::ShortFormat).toUpper())
            .arg(QDate::currentDate().year());

    BenchPortal("new portal", demo, demo.NewPortalRoot(), monthCode, &PlainRequestsMs, runs);
    BenchPortal("old portal", demo, demo.OldPortalAddress(), monthCode, &OldPortalPlainRequestsMs, runs);
    return 0;
}
