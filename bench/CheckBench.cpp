// A usage check on each of the demo's portals, timed against plain HTTP requests of the pages of its
// walk: the first check of a run (the browser starts cold) and a second one in the same run.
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
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Wait(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->readAll();
    reply->deleteLater();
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
                std::fprintf(stderr, "check failed: %s\n", qPrintable(shown[i].text));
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
    QList<double> cold, warm;
    for (int i = 0; i < runs; ++i) {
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
        env.newPortalRoot = demo.NewPortalRoot();
        QElapsedTimer clock;
        clock.start();
        TfrmMain frm(env);
        frm.tmrHide().stop();
        frm.findChild<QComboBox*>("eUserID")->setEditText(TDemoPortal::DemoUser());
        frm.findChild<QLineEdit*>("ePassword")->setText(TDemoPortal::DemoPassword());
        frm.findChild<QComboBox*>("cmboAdminURL")->setEditText(address);
        frm.findChild<QComboBox*>("cmboPlan")->setCurrentIndex(1);
        CheckMs(frm, notifications);
        cold.append(clock.nsecsElapsed() / 1e6);
        warm.append(CheckMs(frm, notifications));
    }

    const double plainMs = Median(plain);
    std::printf("%s, runs: %d, medians\n", name, runs);
    std::printf("plain HTTP, the pages of the walk:  %8.1f ms\n", plainMs);
    std::printf("first check (new window + browser): %8.1f ms, ratio %.1f (the first of them: %.1f ms)\n",
                Median(cold), Median(cold) / plainMs, cold.first());
    std::printf("second check in the same window:    %8.1f ms, ratio %.1f\n", Median(warm),
                Median(warm) / plainMs);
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
