#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// What the command line asks of this run.
struct TCommandLine
{
    enum class TMode
    {
        Run,     // start the program (or hand over to the running one)
        Check,   // one usage check without a window, then print the summary
        Summary, // print the last summary from the settings file
        History, // print the account's usage history
        Help,    // print the options and end
        Version, // print the version and end
        Error,   // bad arguments: print the error and end with exit code 2
    };
    TMode mode = TMode::Run;
    QString error;
    QString helpText;
    // The arguments ask for something that runs without the window (a check, the summary, the help or
    // the version): such a run is never handed over to a running program, not even with an error.
    bool windowless = false;

    bool demo = false;
    bool demoOldPortal = false; // the demo's old portal rather than its new one
    bool json = false;
    bool csv = false;
    int timeoutSeconds = 60;
    bool passwordFromStdin = false;
    bool autoDetectPlan = false;
    bool checkNow = false; // run Update in the running program (starting it when none runs)
    std::optional<QString> userId;
    std::optional<QString> portalAddress;
    std::optional<int> planIndex;
    std::optional<int> monthIndex;
    std::optional<QString> settingsFile;
    std::optional<QString> newPortalRoot;
};

// The program's name on the command line.
extern const QString ExecutableName;

// Reads the arguments (without the program name).
TCommandLine ParseCommandLine(const QStringList& arguments);
