#include "WebPage.h"

TWebPage::TWebPage(QWebEngineProfile* profile, const QString& token, QObject* parent)
    : QWebEnginePage(profile, parent), m_prefix(token + QLatin1Char(' '))
{}

void TWebPage::javaScriptAlert(const QUrl&, const QString&) {}

bool TWebPage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool TWebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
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
