#include "WebBrowser.h"

#include "WebPage.h"

#include <QRandomGenerator>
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
    var report = function () { console.log('%1 ' + location.href); };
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

    m_view = new QWebEngineView;
    m_view->setPage(m_page);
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
    const QUrl url(address);
    if (url.isValid() && !url.isRelative()) {
        m_page->load(url);
        return;
    }
    // The engine would show a blank page and report nothing wrong; an address without a scheme is one
    // that cannot be loaded, and the caller hears so the way it hears of any other failed load.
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
    // authority...). The engine's error page, if it shows one, completes like any document.
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        emit NavigateError(info.url().toString(), info.errorCode());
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

void TWebBrowser::OnFrameCompleted(const QString& address)
{
    emit DocumentComplete(address);
}
