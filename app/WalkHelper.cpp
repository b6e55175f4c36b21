/*
 * Runs the program as a helper process that walks the portal once, without a window, and reports
 * the result on standard output. The request comes from the arguments, where a parse failure
 * prints to standard error and exits with 2, and the password comes from all of standard input.
 * After the browser environment and QApplication are set up, a browser is loaded. If that fails,
 * an ErrorBox outcome line is written and the helper exits with 0. Otherwise a TDetachedWalk
 * starts on the first turn of the event loop. Its outcome callback writes the outcome line and
 * ends the loop, while page dialogs are written out as they come.
 */
#include "WalkHelper.h"

#include "BrowserLoader.h"
#include "DetachedWalk.h"
#include "PortalAddresses.h"

#include <cstdio>
#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

// Flushes after every write so that the reading process gets each line as soon as it is produced,
// and not when the buffer fills.
void Write(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// readAll blocks until standard input is closed. If stdin cannot be opened the password is empty
// and the walk still runs.
QString ReadPassword()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(input.readAll());
}

} // namespace

int RunWalkHelper(int argc, char** argv, const QStringList& arguments)
{
    QString error;
    const std::optional<TWalkRequest> request = ParseWalkArguments(arguments, &error);
    if (!request) {
        std::fputs(qPrintable(QStringLiteral("Bad walk request: %1\n").arg(error)), stderr);
        // Exit code 2 marks a bad request. Every outcome that is reported, including a browser
        // that cannot start, exits with 0.
        return 2;
    }
    // All of standard input, before anything else could take it.
    const QString password = ReadPassword();

    PrepareQuietEnvironment(true);
    PrepareApplicationForBrowser();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane-tallivue"));

    // Called once the walk has ended. exit(0) makes exec() below return, and the teardown follows.
    const auto report = [](const TWalkOutcome& outcome) {
        Write(WalkMessages::OutcomeLine(outcome));
        QCoreApplication::exit(0);
    };
    IBrowser* browser = LoadBrowser(TBrowserOptions{PortalAddresses::PortalUserAgent}, &app, &error);
    if (!browser) {
        // As the window reports a browser that cannot start: the standard error box.
        TWalkOutcome outcome;
        outcome.kind = TWalkOutcome::TKind::ErrorBox;
        outcome.text = QStringLiteral("The embedded browser could not be started: ") + error;
        outcome.usage = request->usage;
        Write(WalkMessages::OutcomeLine(outcome));
        return 0;
    }
    QObject::connect(browser, &IBrowser::PageDialog, browser,
                     [](const QString& text) { Write(WalkMessages::DialogLine(text)); });
    // The walk gets the browser, request and password, and calls report when it finishes.
    auto walk = std::make_unique<TDetachedWalk>(*browser, *request, password, report);
    // Deferred with a zero timer so that Start runs inside exec(). That way the report's exit()
    // has a running loop to end.
    QTimer::singleShot(0, browser, [&walk] { walk->Start(); });
    const int exitCode = QApplication::exec();
    // The walk holds a reference to the browser, so it is destroyed first.
    walk.reset();
    // Pages go before their profile, and both before the application.
    delete browser;
    return exitCode;
}
