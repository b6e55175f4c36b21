#pragma once

#include "Browser.h"

#include <memory>
#include <QPointer>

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

    QWidget* View() override;
    void Navigate(const QString& address) override;
    QString Address() const override;
    void RunDomProgram(const QString& script, TDomCallback done) override;

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnCertificateError(const QWebEngineCertificateError& error);
    void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
    void OnFrameCompleted(const QString& address);

    QWebEngineProfile* m_profile = nullptr;
    QPointer<TWebPage> m_page;
    QPointer<QWebEngineView> m_view;
    // Answers of page scripts may arrive while or after the browser is destroyed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Whether the error page of the current failed load has been reported as completed.
    bool m_errorPageReported = false;
};
