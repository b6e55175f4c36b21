#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of this run.
struct TCommandLine
{
    enum class TMode
    {
        Run,     // start the program (or hand over to the running one)
        Help,    // print the options and end
        Version, // print the version and end
        Error,   // bad arguments: print the error and end with exit code 2
    };
    TMode mode = TMode::Run;
    QString error;
    QString helpText;
};

// Reads the arguments (without the program name).
TCommandLine ParseCommandLine(const QStringList& arguments);
