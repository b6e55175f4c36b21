#pragma once

#include <QString>
#include <QWebEnginePage>

// The page behind the embedded browser: a page's dialogs answer at once instead of blocking a check, and
// the completion reports of our own frame script are told apart from everything a page logs.
class TWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    // `token` marks our frame script's reports; a page that does not know it cannot fake one.
    TWebPage(QWebEngineProfile* profile, const QString& token, QObject* parent = nullptr);

signals:
    // A document has fired its load event; `topLevel` tells the page's own document from its frames'.
    void FrameCompleted(const QString& address, bool topLevel);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QString m_prefix;
};
