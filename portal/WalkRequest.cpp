/*
 * Carries a TWalkRequest across a process boundary as a command line. WalkRequestOf gathers it
 * from the window, and WalkArguments writes it as options whose structured values (the regional
 * settings and the usage record) are compact JSON. ParseWalkArguments reads those options back and
 * checks them. UsageToJson and UsageFromJson also serve the outcome messages, and both directions
 * use the same date form and ISO date-time form.
 */
#include "WalkRequest.h"
#include "PortalWindow.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The keys are fixed names that UsageFromJson reads back; every field is a string, so the figures
// keep their regional formatting.
QJsonObject UsageToJson(const UtilProcs::TUsage& usage)
{
    return QJsonObject{
        {"download", usage.Download}, {"upload", usage.Upload}, {"total", usage.Total},
        {"charged", usage.Charged},   {"free", usage.Free},     {"lastUpdate", usage.LastUpdate},
        {"planText", usage.PlanText},
    };
}

namespace {

QJsonArray Array(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// Items that are not strings become empty strings, and a value that is not an array gives an empty
// list.
QStringList List(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list.append(item.toString());
    return list;
}

// An empty or missing separator reads back as the null QChar, and only the first character of a
// longer one is kept.
QChar Char(const QJsonValue& value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QChar() : text.front();
}

// Compact, so the whole object is one command-line argument; the separators are wrapped as strings
// because JSON has no character type.
QString RegionalJson(const TRegionalSettings& rs)
{
    const QJsonObject object{
        {"decimal", QString(rs.DecimalSeparator)},
        {"time", QString(rs.TimeSeparator)},
        {"date", QString(rs.DateSeparator)},
        {"shortDate", rs.ShortDateFormat},
        {"longTime", rs.LongTimeFormat},
        {"longMonths", Array(rs.LongMonthNames)},
        {"shortMonths", Array(rs.ShortMonthNames)},
        {"longDays", Array(rs.LongDayNames)},
        {"shortDays", Array(rs.ShortDayNames)},
        {"am", rs.TimeAMString},
        {"pm", rs.TimePMString},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Every key missing from the object reads as an empty string, an empty list or a null character
// rather than failing.
TRegionalSettings RegionalFrom(const QJsonObject& object)
{
    TRegionalSettings rs;
    rs.DecimalSeparator = Char(object.value("decimal"));
    rs.TimeSeparator = Char(object.value("time"));
    rs.DateSeparator = Char(object.value("date"));
    rs.ShortDateFormat = object.value("shortDate").toString();
    rs.LongTimeFormat = object.value("longTime").toString();
    rs.LongMonthNames = List(object.value("longMonths"));
    rs.ShortMonthNames = List(object.value("shortMonths"));
    rs.LongDayNames = List(object.value("longDays"));
    rs.ShortDayNames = List(object.value("shortDays"));
    rs.TimeAMString = object.value("am").toString();
    rs.TimePMString = object.value("pm").toString();
    return rs;
}

QString UsageJson(const UtilProcs::TUsage& usage)
{
    return QString::fromUtf8(QJsonDocument(UsageToJson(usage)).toJson(QJsonDocument::Compact));
}

// Gives nullopt both for text that does not parse and for valid JSON that is not an object, such
// as an array.
std::optional<QJsonObject> Object(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Used both to write and to read the month date, so the two sides always agree on its form.
const QString DateForm = QStringLiteral("yyyy-MM-dd");

} // namespace

UtilProcs::TUsage UsageFromJson(const QJsonObject& object)
{
    UtilProcs::TUsage usage;
    usage.Download = object.value("download").toString();
    usage.Upload = object.value("upload").toString();
    usage.Total = object.value("total").toString();
    usage.Charged = object.value("charged").toString();
    usage.Free = object.value("free").toString();
    usage.LastUpdate = object.value("lastUpdate").toString();
    usage.PlanText = object.value("planText").toString();
    return usage;
}

QStringList WalkArguments(const TWalkRequest& request)
{
    // Each value option is followed by its value as a separate argument, so spaces in a value need
    // no quoting.
    QStringList arguments{WalkHelperOption,
                          QStringLiteral("--user"),
                          request.userId,
                          QStringLiteral("--portal"),
                          request.portalAddress,
                          QStringLiteral("--month"),
                          QString::number(request.monthIndex),
                          QStringLiteral("--month-date"),
                          request.monthDate.toString(DateForm),
                          QStringLiteral("--new-portal-root"),
                          request.newPortalRoot,
                          QStringLiteral("--now"),
                          request.now.toString(Qt::ISODateWithMs),
                          QStringLiteral("--regional"),
                          RegionalJson(request.regional),
                          QStringLiteral("--usage"),
                          UsageJson(request.usage)};
    if (request.autoDetectPlan)
        arguments.append(QStringLiteral("--auto-detect-plan"));
    return arguments;
}

std::optional<TWalkRequest> ParseWalkArguments(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    // Declares a value-taking option under `name` and returns it for the lookups below.
    const auto value = [&](const char* name) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("VALUE"));
        parser.addOption(option);
        return option;
    };
    // mid(2) drops the leading "--", because QCommandLineParser takes option names without dashes.
    const QCommandLineOption helper(WalkHelperOption.mid(2));
    parser.addOption(helper);
    const auto user = value("user");
    const auto portal = value("portal");
    const auto month = value("month");
    const auto monthDate = value("month-date");
    const auto root = value("new-portal-root");
    const auto now = value("now");
    const auto regional = value("regional");
    const auto usage = value("usage");
    const QCommandLineOption autoDetect(QStringLiteral("auto-detect-plan"));
    parser.addOption(autoDetect);
    const auto fail = [&](const QString& why) -> std::optional<TWalkRequest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // QCommandLineParser::parse expects the program name first, so a placeholder is put in front;
    // an unknown option or a missing value fails here.
    if (!parser.parse(QStringList{QStringLiteral("walk")} + arguments))
        return fail(parser.errorText());
    if (!parser.isSet(helper))
        return fail(QStringLiteral("not a walk"));
    // Every value option is required, and only the plan flag may be absent; the message names the
    // first missing option in declaration order.
    for (const QCommandLineOption& required : {user, portal, month, monthDate, root, now, regional, usage}) {
        if (!parser.isSet(required))
            return fail(QStringLiteral("--%1 is missing").arg(required.names().constFirst()));
    }
    TWalkRequest request;
    request.userId = parser.value(user);
    request.portalAddress = parser.value(portal);
    bool ok = false;
    // A non-number is caught through ok, and a negative index is refused because 0 is the current
    // month and larger values go back in time.
    request.monthIndex = parser.value(month).toInt(&ok);
    if (!ok || request.monthIndex < 0)
        return fail(QStringLiteral("--month takes a month index"));
    request.monthDate = QDate::fromString(parser.value(monthDate), DateForm);
    request.now = QDateTime::fromString(parser.value(now), Qt::ISODateWithMs);
    // Text that does not parse gives an invalid date or date-time, which is how both failures are
    // caught here.
    if (!request.monthDate.isValid() || !request.now.isValid())
        return fail(QStringLiteral("--month-date and --now take a date and a date and time"));
    request.newPortalRoot = parser.value(root);
    request.autoDetectPlan = parser.isSet(autoDetect);
    const std::optional<QJsonObject> rs = Object(parser.value(regional));
    const std::optional<QJsonObject> record = Object(parser.value(usage));
    if (!rs || !record)
        return fail(QStringLiteral("--regional and --usage take JSON objects"));
    request.regional = RegionalFrom(*rs);
    request.usage = UsageFromJson(*record);
    return request;
}

// Reads every input through the window at call time, with the month date the window gives for the
// selected index; the password is left out.
TWalkRequest WalkRequestOf(IPortalWindow& window, const QString& newPortalRoot)
{
    TWalkRequest request;
    request.userId = window.UserId();
    request.portalAddress = window.PortalAddress();
    request.monthIndex = window.MonthIndex();
    request.monthDate = window.MonthDate(request.monthIndex);
    request.autoDetectPlan = window.AutoDetectPlan();
    request.newPortalRoot = newPortalRoot;
    request.now = window.Now();
    request.regional = window.Regional();
    request.usage = window.UsageRecord();
    return request;
}
