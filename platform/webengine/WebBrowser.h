#pragma once

#include "Browser.h"

#include <memory>
#include <QPointer>
#include <QTimer>

class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class TWebPage;

// The embedded browser over QtWebEngine: an off-the-record profile of its own, one page in one view, and
// a completion event for every document, frames included.
class TWebBrowser : public IBrowser
{
    Q_OBJECT
public:
    TWebBrowser(const TBrowserOptions& options, QObject* parent = nullptr);
    ~TWebBrowser() override;

    // The status code of NavigateError for an address that is no absolute URL (the engine's
    // ERR_INVALID_URL).
    static constexpr int InvalidAddressError = -300;
    // The status code when the engine showed its error page but never reported the failed load (the
    // engine's generic ERR_FAILED).
    static constexpr int UnreportedFailureError = -2;

    QWidget* View() override;
    void Navigate(const QString& address) override;
    QString Address() const override;
    void RunDomProgram(const QString& script, TDomCallback done) override;

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnCertificateError(const QWebEngineCertificateError& error);
    void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
    void OnFrameCompleted(const QString& address, bool topLevel);
    // Reports the current top-level load as failed, once per load, and completes its error page after.
    void ReportFailure(const QString& address, int statusCode);

    QWebEngineProfile* m_profile = nullptr;
    QPointer<TWebPage> m_page;
    QPointer<QWebEngineView> m_view;
    // Answers of page scripts may arrive while or after the browser is destroyed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Whether the current top-level load has been reported as failed.
    bool m_failureReported = false;
    // The top-level error page has completed and waits for the failure report, at most until the timer
    // runs out.
    bool m_errorPagePending = false;
    QTimer m_errorPageTimer;
};
