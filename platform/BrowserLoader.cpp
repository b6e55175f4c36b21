#include "BrowserLoader.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QStringList>
#include <QSurfaceFormat>

#include <unistd.h>

namespace {

const QString PluginFileName = QStringLiteral("orvane-browser.so");

QStringList PluginCandidates()
{
    // A plugin named explicitly replaces the search, so that a broken one shows instead of another one
    // being picked up silently.
    const QString chosen = qEnvironmentVariable("ORVANE_BROWSER_PLUGIN");
    if (!chosen.isEmpty())
        return {QFileInfo(chosen).isDir() ? QDir(chosen).filePath(PluginFileName) : chosen};
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    QStringList candidates;
    // Installed: the program's private library folder, where the executable's RPATH also finds the
    // browser's interface library.
    candidates << QDir::cleanPath(
        executableFolder.filePath(QStringLiteral(ORVANE_BROWSER_PLUGIN_INSTALL_DIR "/") + PluginFileName));
    candidates << executableFolder.filePath(PluginFileName);
    // The build tree's plugin, for programs that run from the build tree (the program itself, tests,
    // benchmarks) and never for an installed one.
    const QString buildTree = QDir(QStringLiteral(ORVANE_BUILD_TREE)).canonicalPath();
    if (!buildTree.isEmpty() &&
        (executableFolder.canonicalPath() + QLatin1Char('/')).startsWith(buildTree + QLatin1Char('/')))
        candidates << QDir(QStringLiteral(ORVANE_BROWSER_PLUGIN_BUILD_DIR)).filePath(PluginFileName);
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
    // Chromium runs as root only without its sandbox.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void PrepareQuietEnvironment(bool offScreen)
{
    if (offScreen) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    // What goes to the terminal is the program's own words, not the engine's start-up report.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false;qt.core.qobject.connect.warning=false");
}

// QtGui's own, exported: the context every OpenGL context of the application shares with.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

QtMessageHandler g_previousHandler = nullptr;

// What the engine and Qt remark while the browser starts, known and harmless here: the shared
// context is asked for late on purpose, the sandbox is off only where Chromium cannot have it, and
// the engine draws in software without a GPU.
void QuietAboutKnownRemarks(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QLatin1String known[] = {
        QLatin1String("AA_ShareOpenGLContexts"),
        QLatin1String("Sandboxing disabled by user."),
        QLatin1String("No suitable graphics backend found"),
    };
    for (const QLatin1String& remark : known) {
        if (message.contains(remark))
            return;
    }
    g_previousHandler(type, context, message);
}

// The remarks come from loading the engine's library, creating the browser and its first page, so
// the filter stays from the browser's first use on; every other message passes as before.
void FilterKnownRemarks()
{
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(QuietAboutKnownRemarks);
}

// QtWebEngine draws through a context shared with the whole application. Asked for at start-up
// (Qt::AA_ShareOpenGLContexts before QApplication), Qt makes that context at once and brings the
// whole OpenGL stack into a tray program that may never show a page (tens of MB). Made here, at the
// browser's first use, it costs nothing before.
void EnsureGlobalShareContext()
{
    if (qt_gl_global_share_context())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

IBrowser* LoadBrowser(const TBrowserOptions& options, QObject* parent, QString* error)
{
    QString reason;
    IBrowser* browser = nullptr;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        reason = QStringLiteral("The browser needs a QApplication.");
    else if (FilterKnownRemarks(); IBrowserFactory* factory = Factory(&reason)) {
        EnsureGlobalShareContext();
        browser = factory->CreateBrowser(options, parent);
    }
    if (error)
        *error = reason;
    return browser;
}
