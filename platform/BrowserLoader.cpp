#include "BrowserLoader.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace {

const QString PluginFileName = QStringLiteral("orvane-browser.so");

QStringList PluginCandidates()
{
    // A plugin named explicitly replaces the search, so that a broken one shows instead of another one
    // being picked up silently.
    const QString chosen = qEnvironmentVariable("ORVANE_BROWSER_PLUGIN");
    if (!chosen.isEmpty())
        return {QFileInfo(chosen).isDir() ? QDir(chosen).filePath(PluginFileName) : chosen};
    QStringList candidates;
    candidates << QDir(QCoreApplication::applicationDirPath()).filePath(PluginFileName);
#ifdef ORVANE_BROWSER_PLUGIN_DIR
    candidates << QDir(QStringLiteral(ORVANE_BROWSER_PLUGIN_DIR)).filePath(PluginFileName);
#endif
    return candidates;
}

// The loaded factory. The plugin is never unloaded: QtWebEngine cannot be shut down and started again
// within one process.
IBrowserFactory* Factory(QString* error)
{
    static IBrowserFactory* factory = nullptr;
    if (factory)
        return factory;

    QStringList reasons;
    for (const QString& candidate : PluginCandidates()) {
        if (!QFileInfo::exists(candidate)) {
            reasons << QStringLiteral("%1: not found").arg(candidate);
            continue;
        }
        auto* loader = new QPluginLoader(candidate, qApp);
        if (!loader->load()) {
            reasons << QStringLiteral("%1: %2").arg(candidate, loader->errorString());
            delete loader;
            continue;
        }
        factory = qobject_cast<IBrowserFactory*>(loader->instance());
        if (factory)
            return factory;
        reasons << QStringLiteral("%1: not a browser plugin").arg(candidate);
        loader->unload();
        delete loader;
    }
    *error = QStringLiteral("The browser plugin could not be loaded (%1).")
                 .arg(reasons.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace

void PrepareApplicationForBrowser()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

IBrowser* LoadBrowser(const TBrowserOptions& options, QObject* parent, QString* error)
{
    QString reason;
    IBrowser* browser = nullptr;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        reason = QStringLiteral("The browser needs a QApplication.");
    else if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        reason = QStringLiteral("The browser needs PrepareApplicationForBrowser() before the QApplication.");
    else if (IBrowserFactory* factory = Factory(&reason))
        browser = factory->CreateBrowser(options, parent);
    if (error)
        *error = reason;
    return browser;
}
