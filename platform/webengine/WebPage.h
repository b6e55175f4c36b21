#pragma once

#include <QString>
#include <QWebEnginePage>

// The page behind the embedded browser: a page's dialogs show over the view while it is on screen and
// are answered at once (and reported) when it is not, so that they never block a check nobody watches;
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
    // A dialog was answered without being shown.
    void DialogAnswered(const QString& text);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool ViewOnScreen() const;

    QString m_prefix;
};
