/*
 * Turns the program's arguments into a TCommandLine. It declares every option on a
 * QCommandLineParser, keeps the help text, marks runs that need no window, parses, then checks
 * which options may go together and which values lie in range. The first rule that fails returns
 * the result with mode Error and its message. Otherwise the mode is chosen with help first, then
 * version, then one of the three print modes, and each option that was given is copied into its
 * field.
 */
#include "CommandLine.h"

#include "AppTexts.h"

#include <QCommandLineParser>

namespace {

// toInt rejects text that is not a whole number or does not fit an int, and the range is
// inclusive: for --timeout, "0" and "86401" fail while "1" passes.
std::optional<int> WholeNumber(const QString& text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

const QString ExecutableName = QStringLiteral("orvane-tallivue");

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        AppTexts::DisplayName +
        QStringLiteral(
            ": broadband usage, balance and bill from the operator's self-care portal, in the tray.\n"
            "A second start shows the running program's window. Checks made while the window is hidden\n"
            "walk the portal in a short-lived helper process; its time-out and memory limit are\n"
            "TimeoutSeconds (default 60) and MemoryLimitMB (default 1024) in the settings file's\n"
            "[Checks] section.\n\n"
            "Exit codes of --check: 0 summary shown, 1 the check ended with an error, 2 bad "
            "arguments, 3 time-out."));
    // Registers an option and returns it, so the later isSet and value calls can ask about it
    // through the same object.
    const auto option = [&](const QStringList& names, const char* description, const char* value = nullptr) {
        QCommandLineOption o(names, QString::fromLatin1(description));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        parser.addOption(o);
        return o;
    };
    const auto help = option({"h", "help"}, "Show these options and end.");
    const auto version = option({"v", "version"}, "Print the program's version and end.");
    const auto check =
        option({"check"}, "Run one usage check with the saved account without a window and print "
                          "the Summary page.");
    const auto summary =
        option({"summary"}, "Print the last summary from the settings file, without a check.");
    const auto history = option({"history"}, "Print the account's usage history: a line a month, then this "
                                             "month's checks.");
    const auto json =
        option({"json"}, "With --check, --summary or --history: print one JSON object instead of text.");
    const auto csv = option({"csv"}, "With --history: print the checks as CSV with a header row.");
    const auto timeout = option({"timeout"}, "With --check: give up after SECONDS (default 60).", "SECONDS");
    const auto demo =
        option({"demo"}, "Run against the built-in demo portal with a demo account and throw-away "
                         "settings. Without a display it runs --check.");
    const auto demoOld = option({"demo-old-portal"}, "Like --demo, against the demo's old regional portal, "
                                                     "which is reached by IP address.");
    const auto user = option({"user"}, "Use this user ID (and its saved account) for this run.", "ID");
    const auto passwordStdin =
        option({"password-stdin"}, "Read the password from the first line of standard input.");
    const auto portal = option({"portal"}, "Use this portal address for this run.", "URL");
    const auto plan = option({"plan"}, "Use the plan at INDEX (0-31) for this run.", "INDEX");
    const auto month =
        option({"month"}, "Check the month INDEX months back (0 = this month, up to 9).", "INDEX");
    const auto autoDetect = option({"auto-detect-plan"}, "Detect the plan from the portal for this run.");
    const auto checkNow =
        option({"check-now"}, "Run a usage check in the running program (its Update) without showing its "
                              "window; starts the program first when none runs.");
    const auto settings = option({"settings"}, "Use this settings file.", "FILE");
    const auto newPortalRoot =
        option({"new-portal-root"}, "Address of the new portal's root, for a mirror or the demo.", "URL");

    TCommandLine result;
    // Before the application exists the parser knows no program name.
    result.helpText = parser.helpText().replace(QStringLiteral("<executable_name>"), ExecutableName);
    // A plain scan of the raw arguments, made before and apart from parsing, so a run that then
    // fails to parse is still marked windowless when one of these appears.
    for (const QString& argument : arguments) {
        static const QStringList windowlessOptions{"--check", "--summary", "--history", "-h",
                                                   "--help",  "-v",        "--version"};
        if (windowlessOptions.contains(argument))
            result.windowless = true;
    }
    // Returns a copy of result as it stands, so the helpText and windowless set above go with the
    // error.
    const auto fail = [&](const QString& error) {
        result.mode = TCommandLine::TMode::Error;
        result.error = error;
        return result;
    };
    // The parser takes the first element as the program's name and reads the options after it.
    if (!parser.parse(QStringList{QStringLiteral("orvane-tallivue")} + arguments))
        return fail(parser.errorText());
    // Any word that is not an option is refused, and the message names the first such word.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument: ") + parser.positionalArguments().constFirst());

    // Help and version win before the conflict test, so "--help --check --summary" gives Help, not
    // an error.
    if (parser.isSet(help))
        result.mode = TCommandLine::TMode::Help;
    else if (parser.isSet(version))
        result.mode = TCommandLine::TMode::Version;
    else if (int(parser.isSet(check)) + int(parser.isSet(summary)) + int(parser.isSet(history)) > 1)
        return fail(QStringLiteral("Only one of --check, --summary and --history at a time."));
    else if (parser.isSet(history))
        result.mode = TCommandLine::TMode::History;
    else if (parser.isSet(check))
        result.mode = TCommandLine::TMode::Check;
    else if (parser.isSet(summary))
        result.mode = TCommandLine::TMode::Summary;

    const bool checkOrSummary = parser.isSet(check) || parser.isSet(summary);
    // The rules are tested in this order, and the first failure is the one reported: "--csv
    // --json" alone fails on --json, not on --csv.
    if (parser.isSet(json) && !checkOrSummary && !parser.isSet(history))
        return fail(QStringLiteral("--json goes with --check, --summary or --history."));
    if (parser.isSet(csv) && (!parser.isSet(history) || parser.isSet(json)))
        return fail(QStringLiteral("--csv goes with --history, without --json."));
    if (parser.isSet(checkNow) && (parser.isSet(check) || parser.isSet(summary) || parser.isSet(history)))
        return fail(QStringLiteral("--check-now goes without --check, --summary and --history."));
    result.checkNow = parser.isSet(checkNow);
    // checkOrSummary also covers --summary, so this test lets --timeout pass beside either of
    // them.
    if (parser.isSet(timeout) && !checkOrSummary)
        return fail(QStringLiteral("--timeout goes with --check."));

    result.demoOldPortal = parser.isSet(demoOld);
    // The old-portal demo is a demo too, so either option sets the demo flag.
    result.demo = parser.isSet(demo) || result.demoOldPortal;
    result.json = parser.isSet(json);
    result.csv = parser.isSet(csv);
    result.passwordFromStdin = parser.isSet(passwordStdin);
    result.autoDetectPlan = parser.isSet(autoDetect);
    if (parser.isSet(timeout)) {
        // 86400 is the number of seconds in one day.
        const std::optional<int> seconds = WholeNumber(parser.value(timeout), 1, 86400);
        if (!seconds)
            return fail(QStringLiteral("--timeout takes a whole number of seconds from 1 to 86400."));
        result.timeoutSeconds = *seconds;
    }
    if (parser.isSet(plan)) {
        // The optional field doubles as the validity test: an out-of-range or non-numeric index
        // leaves it empty.
        result.planIndex = WholeNumber(parser.value(plan), 0, 31);
        if (!result.planIndex)
            return fail(QStringLiteral("--plan takes a plan index from 0 to 31."));
    }
    if (parser.isSet(month)) {
        result.monthIndex = WholeNumber(parser.value(month), 0, 9);
        if (!result.monthIndex)
            return fail(QStringLiteral("--month takes a month index from 0 to 9."));
    }
    // Text values are stored as given, without checks; an option left out keeps the field's
    // default.
    if (parser.isSet(user))
        result.userId = parser.value(user);
    if (parser.isSet(portal))
        result.portalAddress = parser.value(portal);
    if (parser.isSet(settings))
        result.settingsFile = parser.value(settings);
    if (parser.isSet(newPortalRoot))
        result.newPortalRoot = parser.value(newPortalRoot);
    return result;
}
