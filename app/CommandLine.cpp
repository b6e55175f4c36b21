#include "CommandLine.h"

#include "AppTexts.h"

#include <QCommandLineParser>

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        AppTexts::DisplayName +
        QStringLiteral(
            ": broadband usage, balance and bill from the operator's self-care portal, in the tray.\n"
            "A second start shows the running program's window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show these options and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the program's version and end."));
    parser.addOption(help);
    parser.addOption(version);

    TCommandLine result;
    result.helpText = parser.helpText();
    // The parser wants the program name in front.
    if (!parser.parse(QStringList{QStringLiteral("orvane-tallivue")} + arguments)) {
        result.mode = TCommandLine::TMode::Error;
        result.error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        result.mode = TCommandLine::TMode::Error;
        result.error = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().constFirst();
    } else if (parser.isSet(help)) {
        result.mode = TCommandLine::TMode::Help;
    } else if (parser.isSet(version)) {
        result.mode = TCommandLine::TMode::Version;
    }
    return result;
}
