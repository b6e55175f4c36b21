#pragma once

#include <functional>
#include <QObject>
#include <QString>
#include <QtPlugin>
#include <QVariant>

class QWidget;

// The embedded web browser as the portal flows see it. Everything runs on the GUI thread; loading only
// starts here and its outcome arrives as signals.
class IBrowser : public QObject
{
    Q_OBJECT
public:
    using TDomCallback = std::function<void(const QVariant& result)>;

    using QObject::QObject;
    ~IBrowser() override = default;

    // The browser's view, to be put into the Browser page.
    virtual QWidget* View() = 0;

    // Starts loading an address read as an address bar reads a typed one: "192.0.2.11/" is
    // "http://192.0.2.11/". An empty or unusable address gives NavigateError.
    virtual void Navigate(const QString& address) = 0;

    // The address of the current top-level document.
    virtual QString Address() const = 0;

    // Runs one DOM program (JavaScript, in a world of its own so the page cannot tamper with it) on the
    // current top-level document. The program's value — plain JSON-like data — reaches `done`; an
    // invalid QVariant means the program could not run (no document, a script error).
    virtual void RunDomProgram(const QString& script, TDomCallback done) = 0;

signals:
    // A document has completed loading, frames included: each frame by its own address, the
    // top-level document last.
    void DocumentComplete(const QString& address);
    // Loading a document failed (refused connection, unknown host, certificate error, HTTP error).
    void NavigateError(const QString& address, int statusCode);
    // A page's alert, confirm or prompt was answered at once (nothing, false, no text) because the
    // browser's view was not on screen to show it; `text` is what it said.
    void PageDialog(const QString& text);
};

// Settings the browser is created with.
struct TBrowserOptions
{
    QString userAgent;
};

// What the browser plugin exports: it makes browsers.
class IBrowserFactory
{
public:
    virtual ~IBrowserFactory() = default;
    virtual IBrowser* CreateBrowser(const TBrowserOptions& options, QObject* parent) = 0;
};

#define OrvaneBrowserFactory_iid "net.orvane.tallivue.IBrowserFactory/1.0"
Q_DECLARE_INTERFACE(IBrowserFactory, OrvaneBrowserFactory_iid)
