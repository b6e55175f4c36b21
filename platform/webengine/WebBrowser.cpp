#include "WebBrowser.h"

#include "WebPage.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Chromium's own error page, shown for a failed load.
const QString ErrorPageAddress = QStringLiteral("chrome-error://chromewebdata/");

// How long an error page of the top-level document waits for the failure it shows to be reported.
constexpr int FailureReportWait = 1000;

QString NewToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (quint32 word : words)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

// Runs in every frame, in a world of its own, so the page can neither see the token nor silence the
// report. A frame's load event comes after those of all its frames, so frames report innermost first.
QWebEngineScript FrameCompletionScript(const QString& token)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("orvane-frame-complete"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral(R"((function () {
    var report = function () {
        console.log('%1 ' + (window === window.top ? 'T ' : 'F ') + location.href);
    };
    if (document.readyState === 'complete')
        report();
    else
        window.addEventListener('load', report, { once: true });
})();)")
                             .arg(token));
    return script;
}

} // namespace

TWebBrowser::TWebBrowser(const TBrowserOptions& options, QObject* parent) : IBrowser(parent)
{
    // A profile without a storage name is off the record: cookies, cache and site data stay in memory
    // and go with the browser.
    m_profile = new QWebEngineProfile(this);
    if (!options.userAgent.isEmpty())
        m_profile->setHttpUserAgent(options.userAgent);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    const QString token = NewToken();
    m_page = new TWebPage(m_profile, token, this);
    m_page->setAudioMuted(true);
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    m_page->scripts().insert(FrameCompletionScript(token));

    connect(m_page, &QWebEnginePage::loadingChanged, this, &TWebBrowser::OnLoadingChanged);
    connect(m_page, &QWebEnginePage::certificateError, this, &TWebBrowser::OnCertificateError);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &TWebBrowser::OnNewWindowRequested);
    connect(m_page, &TWebPage::FrameCompleted, this, &TWebBrowser::OnFrameCompleted);
    connect(m_page, &TWebPage::DialogAnswered, this, &IBrowser::PageDialog);

    m_view = new QWebEngineView;
    m_view->setPage(m_page);

    m_errorPageTimer.setSingleShot(true);
    m_errorPageTimer.setInterval(FailureReportWait);
    connect(&m_errorPageTimer, &QTimer::timeout, this,
            [this] { ReportFailure(m_page->url().toString(), UnreportedFailureError); });
}

TWebBrowser::~TWebBrowser()
{
    *m_alive = false;
    // The engine wants pages gone before their profile.
    delete m_view;
    delete m_page;
    delete m_profile;
}

QWidget* TWebBrowser::View()
{
    return m_view;
}

void TWebBrowser::Navigate(const QString& address)
{
    // An address typed without a scheme ("192.0.2.11/") is read as a browser's address bar reads it.
    const QUrl given(address);
    const QUrl url = given.isValid() && !given.isRelative() ? given : QUrl::fromUserInput(address);
    if (url.isValid() && !url.isRelative() && !url.isEmpty()) {
        m_page->load(url);
        return;
    }
    // The engine would show a blank page and report nothing wrong; an address that cannot be loaded
    // reaches the caller the way any other failed load does.
    QMetaObject::invokeMethod(
        this, [this, address] { emit NavigateError(address, InvalidAddressError); }, Qt::QueuedConnection);
}

QString TWebBrowser::Address() const
{
    return m_page->url().toString();
}

void TWebBrowser::RunDomProgram(const QString& script, TDomCallback done)
{
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [alive = m_alive, done = std::move(done)](const QVariant& result) {
                              if (*alive && done)
                                  done(result);
                          });
}

void TWebBrowser::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // Only the top-level document's loads arrive here. The error code is the HTTP status for HTTP errors
    // and the engine's negative network error code otherwise (-102 refused, -202 unknown certificate
    // authority...).
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (m_errorPagePending)
            ReportFailure(m_page->url().toString(), UnreportedFailureError);
        m_failureReported = false;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        ReportFailure(info.url().toString(), info.errorCode());
        break;
    default:
        break;
    }
}

void TWebBrowser::ReportFailure(const QString& address, int statusCode)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    emit NavigateError(address, statusCode);
    if (m_errorPagePending) {
        m_errorPagePending = false;
        m_errorPageTimer.stop();
        emit DocumentComplete(ErrorPageAddress);
    }
}

void TWebBrowser::OnCertificateError(const QWebEngineCertificateError& error)
{
    // Never accepted: the portal's password must not go to a host that cannot prove who it is. The
    // failed load is reported by OnLoadingChanged (top level) or by a frame's error page.
    QWebEngineCertificateError rejected = error;
    rejected.rejectCertificate();
}

void TWebBrowser::OnNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    if (!request.requestedUrl().isEmpty())
        m_page->load(request.requestedUrl());
}

void TWebBrowser::OnFrameCompleted(const QString& address, bool topLevel)
{
    // The error page of a failed top-level load completes before the engine reports the failure, and
    // under load the engine sometimes never does: the page waits for the report, or stands in for it.
    if (topLevel && address == ErrorPageAddress && !m_failureReported) {
        m_errorPagePending = true;
        m_errorPageTimer.start();
        return;
    }
    emit DocumentComplete(address);
}
