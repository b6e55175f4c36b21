#include "WebPage.h"

#include <QWebEngineView>

TWebPage::TWebPage(QWebEngineProfile* profile, const QString& token, QObject* parent)
    : QWebEnginePage(profile, parent), m_prefix(token + QLatin1Char(' '))
{}

bool TWebPage::ViewOnScreen() const
{
    const QWebEngineView* view = QWebEngineView::forPage(this);
    return view && view->isVisible();
}

void TWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    if (ViewOnScreen())
        return QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    emit DialogAnswered(msg);
}

bool TWebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    if (ViewOnScreen())
        return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
    emit DialogAnswered(msg);
    return false;
}

bool TWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                QString* result)
{
    if (ViewOnScreen())
        return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    emit DialogAnswered(msg);
    return false;
}

void TWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                        const QString&)
{
    // A report is the token, "T" (top level) or "F" (frame) and the address. A page's own logging is
    // dropped, not passed to our log: a page could flood it.
    if (!message.startsWith(m_prefix) || message.size() < m_prefix.size() + 2)
        return;
    const QChar kind = message.at(m_prefix.size());
    emit FrameCompleted(message.mid(m_prefix.size() + 2), kind == QLatin1Char('T'));
}

QWebEnginePage* TWebPage::createWindow(WebWindowType)
{
    // No second window: what a page wants in a new one is loaded in this page instead (see
    // TWebBrowser::OnNewWindowRequested).
    return nullptr;
}
