/*
 * Entry point. It parses the command line, where help and version print and return 0 and an
 * argument error prints the error with the help text and returns 2. A normal run registers as the
 * single instance. A start that finds another instance already running passes its arguments to
 * that instance and returns 0 without creating QApplication. The first instance creates the
 * application, listens for later starts and opens the main window. It routes forwarded command
 * lines and the session-end query into the window through the action list's guard, and saves
 * settings after the event loop returns.
 */
#include "AppInstances.h"
#include "AppTexts.h"
#include "CommandLine.h"
#include "SessionEnd.h"
#include "uOrvane.h"

#include <cstdio>
#include <QApplication>
#include <QFileInfo>

namespace {

// Skips argv[0] and decodes the rest with the local 8-bit codec.
QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// canonicalFilePath resolves symbolic links, so starts through a link and through the file itself
// give the same path. When /proc is not available the path is empty and the absolute form of
// argv[0] is used instead.
QString ExecutablePath(const char* argv0)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString path = self.canonicalFilePath();
    return path.isEmpty() ? QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath() : path;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = Arguments(argc, argv);
    const TCommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.mode) {
    case TCommandLine::TMode::Help:
        std::fputs(qPrintable(commandLine.helpText), stdout);
        return 0;
    case TCommandLine::TMode::Version:
        std::printf("%s\n", qPrintable(AppTexts::FileVersion()));
        return 0;
    case TCommandLine::TMode::Error:
        std::fprintf(stderr, "%s\n\n%s", qPrintable(commandLine.error), qPrintable(commandLine.helpText));
        return 2;
    case TCommandLine::TMode::Run:
        break;
    }

    // A second start hands its arguments to the running instance and ends before it touches
    // anything else, the settings included.
    TAppInstances instances(ExecutablePath(argv[0]));
    if (!instances.Register()) {
        instances.SendCmdLine(arguments);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane-tallivue"));
    QApplication::setApplicationVersion(AppTexts::FileVersion());
    // Closing the window only hides it to the tray, so the program keeps running until acnExit
    // calls exit().
    QApplication::setQuitOnLastWindowClosed(false);
    // Listening starts only now, once a QApplication exists to deliver CmdLineReceived.
    instances.StartListening();

    TfrmMain frmMain;
    QObject::connect(&instances, &TAppInstances::CmdLineReceived, &frmMain,
                     [&frmMain](const QStringList& cmdLine) {
                         // The guard keeps an exception in the handler from leaving the signal.
                         // The action list reports it instead.
                         frmMain.acnList().RunGuarded([&] { frmMain.JvAppInstCmdLineReceived(cmdLine); });
                     });
    TSessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &TSessionEnd::QueryEndSession, &frmMain,
                     [&frmMain] { frmMain.acnList().RunGuarded([&] { frmMain.WMQueryEndSession(); }); });

    frmMain.show();
    const int exitCode = QApplication::exec();
    // Runs after exec() while frmMain still exists, so the last changes are saved before the
    // window is destroyed.
    frmMain.FormDestroy();
    return exitCode;
}
