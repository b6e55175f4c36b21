/*
 * Loads the embedded browser plugin the way the program does and drives it against three targets:
 * pages from a loopback HTTP server, a self-signed TLS server and a closed port. One browser
 * instance serves the whole run. Signal spies record its completed documents and its navigation
 * errors. Before each test a barrier page is loaded, so late events of the previous test are kept
 * apart from the current one. main points the data and cache folders into a temporary directory,
 * and the final cleanup checks that nothing was written there.
 */
#include "BrowserLoader.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

namespace {

// The base folder comes from a build-time macro. The trailing slash lets file names be appended
// directly.
const QString DataDir = QStringLiteral(ORVANE_TEST_DATA "/browser/");
// The address reported as completed when the engine shows its own error page.
const QString ErrorPage = QStringLiteral("chrome-error://chromewebdata/");
const QString UserAgent = QStringLiteral("OrvaneTest/1.0 (loopback)");
// In milliseconds; the default wait for one load or one answer.
constexpr int LoadTimeout = 30000;

// What the page server saw of one request.
struct TRequest
{
    // Either POST or GET; any other method is recorded as GET.
    QString method;
    QString target; // path and query
    QByteArray userAgent;
    QByteArray body;
};

// A loopback web server for the fixture pages: files of tests/data/browser, the answer to the form
// fixture, a page of many frames and an HTTP error. Remembers every request.
class TPageServer
{
public:
    TPageServer()
    {
        // No routes are registered, so every request reaches this missing handler, which records
        // it and answers.
        m_server.setMissingHandler(
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                Serve(request, std::move(responder));
            });
        // listen returns the port the system chose, and Address builds every page address from it.
        m_port = m_server.listen(QHostAddress::LocalHost);
    }

    QString Address(const QString& target) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(target);
    }

    QList<TRequest> requests;

private:
    void Serve(const QHttpServerRequest& request, QHttpServerResponder&& responder)
    {
        // Drops the leading slash, so /inner.html becomes inner.html for the data folder lookup.
        const QString path = request.url().path().mid(1);
        requests.append({request.method() == QHttpServerRequest::Method::Post ? "POST" : "GET",
                         request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority),
                         request.value("User-Agent"), request.body()});
        using Status = QHttpServerResponder::StatusCode;
        if (path == QLatin1String("answer")) {
            // A lasting cookie, which a profile with storage would keep on disk.
            responder.write(
                "<html><body>Logged in.</body></html>",
                {{"Content-Type", "text/html"}, {"Set-Cookie", "session=42; Max-Age=86400; Path=/"}});
        } else if (path == QLatin1String("frames")) {
            // Frames whose documents need no request of their own, so the count is the engine's work.
            const int count = QUrlQuery(request.url()).queryItemValue(QStringLiteral("n")).toInt();
            QByteArray page = "<html><body>";
            for (int i = 0; i < count; ++i)
                page += "<iframe width=10 height=10 srcdoc='<p>" + QByteArray::number(i) + "</p>'></iframe>";
            responder.write(page + "</body></html>", "text/html");
        } else if (path == QLatin1String("empty404")) {
            // An empty body with status 404 leaves the engine nothing to show but its own error
            // page.
            responder.write(QByteArray(), "text/html", Status::NotFound);
        } else if (QFile file(DataDir + path);
                   !path.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) {
            // Reached only for paths without "..", because the check comes before the open. Every
            // such file is sent as text/html, whatever it contains.
            responder.write(file.readAll(), "text/html");
        } else {
            // A 404 that carries a page body, which the engine completes as the server's page.
            responder.write("<html><body>Not found.</body></html>", "text/html", Status::NotFound);
        }
    }

    QHttpServer m_server;
    quint16 m_port = 0;
};

// A TLS server with a self-signed certificate (tests/data/browser/selfsigned.*); records whether any
// request got through the handshake.
class TUntrustedServer
{
public:
    TUntrustedServer()
    {
        QFile certificate(DataDir + QStringLiteral("selfsigned.crt"));
        QFile key(DataDir + QStringLiteral("selfsigned.key"));
        certificate.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(&certificate));
        // The key file is read as an RSA key in the default PEM encoding.
        configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        m_server.setSslConfiguration(configuration);
        // Every accepted socket appends the decrypted bytes it receives. A browser that rejects
        // the certificate never sends a request, so received stays empty.
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QIODevice::readyRead,
                                 [this, socket] { received += socket->readAll(); });
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    // Asks the server for its port on each call, so the address reflects the port listen picked.
    QString Address() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_server.serverPort()); }

    QByteArray received;

private:
    QSslServer m_server;
};

// Waits in short slices of QTest::qWait: QTest::qWaitFor's single passes over the event queue can leave
// the engine's pending navigation unserved for good.
template <typename TPredicate> bool WaitFor(TPredicate done, int timeout = LoadTimeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(timeout))
            return false;
        // Ten-millisecond waits keep the event loop and the engine running between checks.
        QTest::qWait(10);
    }
    return true;
}

// The port is read while the probe still listens, and the listener closes when probe is destroyed
// on return. A connection to that port is then expected to be refused.
quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

// The embedded browser plugin, loaded as the program loads it, against pages served over loopback.
class tst_Browser : public QObject
{
    Q_OBJECT
public:
    // `storage` is where data and cache folders point during the test.
    explicit tst_Browser(const QTemporaryDir& storage) : m_storage(storage) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void framesCompleteInnermostFirst();
    void manyFramesKeepTheGuiResponsive();
    void failedLoads_data();
    void failedLoads();
    void addressWithoutSchemeIsReadAsTyped();
    void untrustedCertificateStaysRejected();
    void domProgramFillsAndSubmitsForm();
    void domProgramResults_data();
    void domProgramResults();
    void domProgramAnswerDroppedWithBrowser();
    void pageDialogs_data();
    void pageDialogs();
    void pageCannotFakeCompletion();
    void newWindowsStayInTheView_data();
    void newWindowsStayInTheView();
    void serverSeesUserAgentAndImageRequests();

private:
    // Navigates and waits until a document with `completed` address has completed.
    bool LoadAndWait(const QString& address, const QString& completed, int timeout = LoadTimeout);
    // Loads a page of its own, so that every event of the page before has arrived.
    bool Barrier();
    QStringList Completed() const;
    QVariant RunAndWait(const QString& script);

    // Owned by main and outlives the test object; cleanupTestCase scans it.
    const QTemporaryDir& m_storage;
    TPageServer m_pages;
    // Loaded once in initTestCase and deleted in cleanupTestCase.
    IBrowser* m_browser = nullptr;
    // One entry per DocumentComplete; its first argument is the completed address, which Completed
    // reads.
    std::unique_ptr<QSignalSpy> m_completed;
    // One entry per NavigateError: the address first, then the status code.
    std::unique_ptr<QSignalSpy> m_errors;
};

void tst_Browser::initTestCase()
{
    // A wrong plugin named explicitly is reported, not replaced by another one.
    QString error;
    // A path that does not exist must fail, with a message naming the file and saying it was not
    // found.
    qputenv("ORVANE_BROWSER_PLUGIN", QFile::encodeName(DataDir + QStringLiteral("nowhere.so")));
    QVERIFY(!LoadBrowser({UserAgent}, this, &error));
    QVERIFY2(error.contains(QLatin1String("nowhere.so")) && error.contains(QLatin1String("not found")),
             qPrintable(error));
    // An existing file that is not a plugin must fail too, again naming the file.
    qputenv("ORVANE_BROWSER_PLUGIN", QFile::encodeName(DataDir + QStringLiteral("inner.html")));
    QVERIFY(!LoadBrowser({UserAgent}, this, &error));
    QVERIFY2(error.contains(QLatin1String("inner.html")), qPrintable(error));

    // Without a choice the plugin is found in the build tree: it is not beside the test.
    qunsetenv("ORVANE_BROWSER_PLUGIN");
    // Ensures the successful load below cannot come from a copy next to the test binary.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-browser.so")));
    m_browser = LoadBrowser({UserAgent}, this, &error);
    QVERIFY2(m_browser, qPrintable(error));
    // The two failures above filled the error text, so a successful load must clear it.
    QVERIFY(error.isEmpty());
    QVERIFY(m_browser->View());
    // A visible view of fixed size, so pages lay out and dialogs can appear.
    m_browser->View()->resize(800, 600);
    m_browser->View()->show();

    m_completed = std::make_unique<QSignalSpy>(m_browser, &IBrowser::DocumentComplete);
    m_errors = std::make_unique<QSignalSpy>(m_browser, &IBrowser::NavigateError);
}

void tst_Browser::cleanupTestCase()
{
    // Before the application: the engine shuts down with it.
    m_completed.reset();
    m_errors.reset();
    delete m_browser;

    // Nothing of the pages outlives the browser: no cookies, cache or site data on disk.
    QTest::qWait(500);
    QStringList files;
    // Walks the temporary folder recursively, hidden files included. Every file found is listed in
    // the failure message.
    for (QDirIterator it(m_storage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    QVERIFY2(files.isEmpty(), qPrintable(files.join(' ')));
}

void tst_Browser::init()
{
    // Fails each test at once when initTestCase could not load the browser.
    QVERIFY(m_browser);
    // Late events of the test before must not count for this one.
    QVERIFY(Barrier());
    // Cleared after the barrier, so each test sees only its own completions, errors and requests.
    m_completed->clear();
    m_errors->clear();
    m_pages.requests.clear();
}

bool tst_Browser::LoadAndWait(const QString& address, const QString& completed, int timeout)
{
    m_browser->Navigate(address);
    // Searches all completions since the last clear, so an earlier completion of the same address
    // also counts.
    if (WaitFor([&] { return Completed().contains(completed); }, timeout))
        return true;
    qWarning() << "not completed:" << completed << "got" << Completed();
    return false;
}

bool tst_Browser::Barrier()
{
    // The ?barrier query keeps this address apart from the target.html loads that the tests make.
    const QString barrier = m_pages.Address(QStringLiteral("target.html?barrier"));
    // Comparing counts lets a second barrier in the same test wait for a completion newer than the
    // first.
    const int before = Completed().count(barrier);
    m_browser->Navigate(barrier);
    if (!WaitFor([&] { return Completed().count(barrier) > before; }))
        return false;
    // Removes only the barrier's latest completion, so tests can compare Completed() as if the
    // barrier had not been loaded.
    m_completed->removeAt(Completed().lastIndexOf(barrier));
    return true;
}

QStringList tst_Browser::Completed() const
{
    QStringList addresses;
    for (const QList<QVariant>& arguments : *m_completed)
        addresses << arguments.at(0).toString();
    return addresses;
}

QVariant tst_Browser::RunAndWait(const QString& script)
{
    // An invalid QVariant comes back both when no answer arrives in time and when the answer holds
    // no value; only the warning tells the two apart.
    bool answered = false;
    QVariant result;
    m_browser->RunDomProgram(script, [&](const QVariant& value) {
        answered = true;
        result = value;
    });
    if (!WaitFor([&] { return answered; }))
        qWarning() << "no answer to" << script;
    return result;
}

void tst_Browser::framesCompleteInnermostFirst()
{
    const QString top = m_pages.Address(QStringLiteral("frameset.html"));
    QVERIFY(LoadAndWait(top, top));
    QCOMPARE(m_browser->Address(), top);
    // Lets any frame completion that arrives after the top document come in before the list is
    // read.
    QVERIFY(Barrier());

    const QStringList completed = Completed();
    const QString inner = m_pages.Address(QStringLiteral("inner.html"));
    const QString left = m_pages.Address(QStringLiteral("left.html"));
    const QString right = m_pages.Address(QStringLiteral("right.html"));
    // Three frame documents plus the top one.
    QCOMPARE(completed.size(), 4);
    QCOMPARE(QSet<QString>(completed.begin(), completed.end()), QSet<QString>({inner, left, right, top}));
    // inner.html must complete before left.html, and the top document comes last. The order of the
    // other documents is not checked.
    QVERIFY2(completed.indexOf(inner) < completed.indexOf(left), qPrintable(completed.join(' ')));
    QCOMPARE(completed.last(), top);
    QVERIFY(m_errors->isEmpty());
}

void tst_Browser::manyFramesKeepTheGuiResponsive()
{
    constexpr int frames = 150;
    qint64 longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer ticker;
    // Each tick stores the largest time since the previous tick, so a stall of the GUI thread
    // shows up as one long gap.
    connect(&ticker, &QTimer::timeout, [&] { longestGap = qMax(longestGap, gap.restart()); });
    ticker.start(10);

    const QString top = m_pages.Address(QStringLiteral("frames?n=%1").arg(frames));
    // Four times the usual timeout, two minutes, for the page of 150 frames.
    QVERIFY(LoadAndWait(top, top, 4 * LoadTimeout));
    ticker.stop();
    QVERIFY(Barrier());

    const QStringList completed = Completed();
    // Worked example: each of the 150 srcdoc frames reports about:srcdoc, and the top page adds
    // one, giving 151 completions.
    QCOMPARE(completed.size(), frames + 1);
    QCOMPARE(completed.count(QStringLiteral("about:srcdoc")), frames);
    QCOMPARE(completed.last(), top);
    QVERIFY2(longestGap < 1000, qPrintable(QStringLiteral("GUI thread stalled %1 ms").arg(longestGap)));
}

void tst_Browser::failedLoads_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QStringList>("completed");

    // The port was free a moment ago, so the connection is refused.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort());
    QTest::newRow("refused connection") << refused << -102 << QStringList{ErrorPage};
    // Chromium shows the server's page when there is one, its own error page otherwise.
    QTest::newRow("HTTP error without page")
        << m_pages.Address(QStringLiteral("empty404")) << 404 << QStringList{ErrorPage};
    const QString missing = m_pages.Address(QStringLiteral("missing.html"));
    QTest::newRow("HTTP error with page") << missing << 404 << QStringList{missing};
    // An empty address completes no document at all.
    QTest::newRow("no address") << QString() << -300 << QStringList{};
}

void tst_Browser::failedLoads()
{
    QFETCH(QString, address);
    QFETCH(int, statusCode);
    QFETCH(QStringList, completed);

    // The failure first, then the page that shows it.
    QStringList order;
    // The connections end when context is destroyed at the end of this function.
    QObject context;
    connect(m_browser, &IBrowser::NavigateError, &context, [&] { order << QStringLiteral("error"); });
    connect(m_browser, &IBrowser::DocumentComplete, &context, [&](const QString& page) { order << page; });

    // Under heavy load the engine now and then loses the report of a failed load. In front of its own
    // error page the browser stands in for it; in front of a server's page nothing can, so that case
    // gets a second try.
    const bool serverPage = !completed.isEmpty() && completed != QStringList{ErrorPage};
    // Worked example: the server-page row runs at most twice, waiting five seconds each time for
    // the error. The other rows run once with the full timeout.
    for (int attempt = 1; attempt <= (serverPage ? 2 : 1); ++attempt) {
        m_completed->clear();
        m_errors->clear();
        order.clear();
        m_browser->Navigate(address);
        // The result of the wait is ignored. The barrier then drains late events, and the error
        // spy decides the outcome.
        WaitFor([&] { return !m_errors->isEmpty(); }, serverPage ? 5000 : LoadTimeout);
        QVERIFY(Barrier());
        if (!m_errors->isEmpty())
            break;
    }
    QCOMPARE(m_errors->size(), 1);
    QCOMPARE(m_errors->at(0).at(0).toString(), address);
    const int reported = m_errors->at(0).at(1).toInt();
    if (!(completed == QStringList{ErrorPage} && reported == -2)) // -2: the browser's stand-in
        QCOMPARE(reported, statusCode);
    QCOMPARE(Completed(), completed);
    if (completed == QStringList{ErrorPage})
        QCOMPARE(order.mid(0, 2), QStringList({QStringLiteral("error"), ErrorPage}));
}

void tst_Browser::addressWithoutSchemeIsReadAsTyped()
{
    const QString full = m_pages.Address(QStringLiteral("form.html"));
    QVERIFY(LoadAndWait(full.mid(QStringLiteral("http://").size()), full));
    QVERIFY(m_errors->isEmpty());
}

void tst_Browser::untrustedCertificateStaysRejected()
{
    TUntrustedServer server;
    m_browser->Navigate(server.Address());
    // Waits for the error first; the barrier then makes sure no second error follows.
    QTRY_COMPARE_WITH_TIMEOUT(m_errors->size(), 1, LoadTimeout);
    QVERIFY(Barrier());
    QCOMPARE(m_errors->size(), 1);
    QCOMPARE(m_errors->at(0).at(0).toString(), server.Address());
    QVERIFY(QList<int>({-202, -2}).contains(m_errors->at(0).at(1).toInt())); // unknown authority
    QCOMPARE(Completed(), QStringList{ErrorPage});
    // received holds only decrypted application data, so any byte at all means a request got
    // through the handshake.
    QVERIFY2(server.received.isEmpty(), server.received.constData());
}

void tst_Browser::domProgramFillsAndSubmitsForm()
{
    const QString form = m_pages.Address(QStringLiteral("form.html"));
    QVERIFY(LoadAndWait(form, form));

    // What a flow step does: read, fill, and submit past the field that shadows form.submit().
    const QVariant greeting = RunAndWait(QStringLiteral(R"((function () {
        var form = document.forms[0];
        if (typeof form.submit === 'function')
            return 'submit not shadowed';
        document.getElementsByName('adminid')[0].value = 'alice';
        var text = document.getElementById('greeting').innerText;
        HTMLFormElement.prototype.submit.call(form);
        return text;
    })())"));
    QCOMPARE(greeting.toString(), QStringLiteral("Welcome back"));

    const QString answer = m_pages.Address(QStringLiteral("answer"));
    QTRY_VERIFY_WITH_TIMEOUT(Completed().contains(answer), LoadTimeout);
    QCOMPARE(Completed(), QStringList({form, answer}));
    // The last request the server saw must be the form post carrying the filled field.
    QCOMPARE(m_pages.requests.last().method, QStringLiteral("POST"));
    QCOMPARE(m_pages.requests.last().body, QByteArray("adminid=alice&password=secret"));
}

void tst_Browser::domProgramResults_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QVariant>("result");

    // Each row's script answer is turned into a QVariant. Valid results are compared as JSON.
    QTest::newRow("text") << "document.getElementsByTagName('P').length + ' paragraph'"
                          << QVariant(QStringLiteral("1 paragraph"));
    QTest::newRow("structured") << "({cells: ['a', 2], found: true})"
                                << QVariant(QVariantMap{{"cells", QVariantList{"a", 2}}, {"found", true}});
    // Both a script that throws and one that does not parse are expected to answer with an invalid
    // value.
    QTest::newRow("thrown error") << "document.all.item('x').submit()" << QVariant();
    QTest::newRow("syntax error") << "this is not a program" << QVariant();
}

void tst_Browser::domProgramResults()
{
    QFETCH(QString, script);
    QFETCH(QVariant, result);

    const QString page = m_pages.Address(QStringLiteral("inner.html"));
    // The rows share one loaded page, which is loaded only when the browser is elsewhere.
    if (m_browser->Address() != page)
        QVERIFY(LoadAndWait(page, page));
    const QVariant value = RunAndWait(script);
    QCOMPARE(value.isValid(), result.isValid());
    if (result.isValid())
        QCOMPARE(value.toJsonValue(), result.toJsonValue());
}

void tst_Browser::domProgramAnswerDroppedWithBrowser()
{
    // A browser of its own, to destroy while its page still owes an answer.
    IBrowser* browser = LoadBrowser({UserAgent}, nullptr);
    QVERIFY(browser);
    int answers = 0;
    browser->RunDomProgram(QStringLiteral("1 + 1"), [&](const QVariant&) { ++answers; });
    delete browser;
    // Gives a late answer time to arrive; none may reach the callback.
    QTest::qWait(300);
    QCOMPARE(answers, 0);
}

void tst_Browser::pageDialogs_data()
{
    QTest::addColumn<bool>("viewShown");
    QTest::newRow("view on screen: shown as dialogs") << true;
    QTest::newRow("view hidden: answered at once and reported") << false;
}

void tst_Browser::pageDialogs()
{
    QFETCH(bool, viewShown);
    // Hidden for the second row and shown again after the page completes, so later tests have a
    // visible view.
    m_browser->View()->setVisible(viewShown);
    // Dialogs that open are closed as a user would close them, unanswered.
    QStringList opened;
    QTimer watchdog;
    // Polls every 50 ms for a modal dialog, records its class name and closes it, so a shown
    // dialog cannot block the load.
    connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened << dialog->metaObject()->className();
            dialog->close();
        }
    });
    watchdog.start(50);
    QSignalSpy reported(m_browser, &IBrowser::PageDialog);

    const QString page = m_pages.Address(QStringLiteral("dialogs.html"));
    QVERIFY(LoadAndWait(page, page));
    watchdog.stop();
    m_browser->View()->show();
    // confirm() was declined and prompt() cancelled either way.
    QCOMPARE(RunAndWait(QStringLiteral("document.title")).toString(), QStringLiteral("false/null"));
    if (viewShown) {
        // All three dialogs appeared on screen, and none went through the PageDialog signal.
        QCOMPARE(opened.size(), 3);
        QCOMPARE(reported.count(), 0);
    } else {
        QVERIFY(opened.isEmpty());
        QStringList texts;
        for (const QList<QVariant>& signal : reported)
            texts << signal.at(0).toString();
        // With the view hidden, the dialog texts arrive through the signal in the page's order.
        QCOMPARE(texts, (QStringList{"Hello", "Continue?", "Your name?"}));
    }
}

void tst_Browser::pageCannotFakeCompletion()
{
    const QString page = m_pages.Address(QStringLiteral("fake.html"));
    QVERIFY(LoadAndWait(page, page));
    QVERIFY(Barrier());
    // Only the real completion counts; nothing the page does itself may add one.
    QCOMPARE(Completed(), QStringList{page});
}

void tst_Browser::newWindowsStayInTheView_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("target");

    QTest::newRow("link to _blank") << "document.getElementById('link').click()"
                                    << m_pages.Address(QStringLiteral("target.html?link"));
    // A named target would normally open a second window; it must load in the same view instead.
    QTest::newRow("window.open") << "window.open('target.html?open', 'other')"
                                 << m_pages.Address(QStringLiteral("target.html?open"));
}

void tst_Browser::newWindowsStayInTheView()
{
    QFETCH(QString, script);
    QFETCH(QString, target);

    const QString page = m_pages.Address(QStringLiteral("newwindow.html"));
    QVERIFY(LoadAndWait(page, page));
    // The top-level widgets are counted before the script runs, so a new window would change the
    // count.
    const int windows = QApplication::topLevelWidgets().size();
    RunAndWait(script);
    QTRY_VERIFY_WITH_TIMEOUT(Completed().contains(target), LoadTimeout);
    QCOMPARE(m_browser->Address(), target);
    // The same count afterwards shows that no new top-level widget was created.
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void tst_Browser::serverSeesUserAgentAndImageRequests()
{
    const QString page = m_pages.Address(QStringLiteral("image.html"));
    QVERIFY(LoadAndWait(page, page));
    QStringList targets;
    // Every request the page caused, the image included, must carry the configured user agent.
    for (const TRequest& request : m_pages.requests) {
        targets << request.target;
        QCOMPARE(request.userAgent, UserAgent.toUtf8());
    }
    QVERIFY2(targets.contains(QLatin1String("/image.html")) && targets.contains(QLatin1String("/pixel.png")),
             qPrintable(targets.join(' ')));
}

int main(int argc, char** argv)
{
    // Chromium will not start its sandbox as root, and there is no GPU here.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Created before the application and passed to the test, so the final check sees the folders
    // the engine used. It is removed when main returns.
    QTemporaryDir storage;
    qputenv("XDG_DATA_HOME", QFile::encodeName(storage.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(storage.filePath(QStringLiteral("cache"))));
    PrepareApplicationForBrowser();
    QApplication app(argc, argv);
    tst_Browser test(storage);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Browser.moc"
