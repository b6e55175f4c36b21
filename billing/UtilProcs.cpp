#include "UtilProcs.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace UtilProcs {

namespace {

struct TPlan
{
    const char* Name;
    int QuotaMB; // -1: unlimited
    double Charge;
    double ExcessRate;
    bool NightUnlimited;
};

constexpr int Unlimited = -1;

// The plan list shows these rows in this order; a plan's index is its row.
constexpr std::array<TPlan, 32> Plans{{
    {"Home 125", 150, 125, 0.9, false},
    {"Home 250", 1024, 250, 0.9, false},
    {"Home 500", 2560, 500, 0.8, true},
    {"Home 1000", 5120, 1000, 0.8, true},
    {"Home 1800", 10240, 1800, 0.7, true},
    {"Home 3300", 20480, 3300, 0.7, true},
    {"Home Combo 199", 250, 199, 0.9, false},
    {"Home Combo 299", 1024, 299, 0.9, false},
    {"Home Combo 500C", 1536, 500, 0.8, true},
    {"Home Combo 500C+", 2560, 600, 0.8, true},
    {"Home Flexi 350", 1843, 350, 0.8, false},
    {"Home UL 750", Unlimited, 750, 0, false},
    {"Home UL 750 Plus", Unlimited, 750, 0, false},
    {"Home UL 1350", Unlimited, 1350, 0, false},
    {"Home UL 1350 Plus", Unlimited, 1350, 0, false},
    {"Business 700", 4096, 700, 0.8, false},
    {"Business 1200", 8192, 1200, 0.8, false},
    {"Business 3000", 20480, 3000, 0.5, false},
    {"Business 5000", 35840, 5000, 0.5, false},
    {"Business 9000", 76800, 9000, 0.5, false},
    {"Business UL 3300", Unlimited, 3300, 0, false},
    {"Business UL 3300 Plus", Unlimited, 3300, 0, false},
    {"Business UL 6000", Unlimited, 6000, 0, false},
    {"Business UL 6000 Plus", Unlimited, 6000, 0, false},
    {"Business UL 9000", Unlimited, 9000, 0, false},
    {"Business UL 9000 Plus", Unlimited, 9000, 0, false},
    {"Business UL 15000", Unlimited, 15000, 0, false},
    {"Business UL 15000 Plus", Unlimited, 15000, 0, false},
    {"Business Combo 1000", 6144, 1000, 0.8, false},
    {"Business 2000", 12288, 2000, 0.7, false},
    {"Business 4000", 27648, 4000, 0.5, false},
    {"Business 15000", 128000, 15000, 0.4, false},
}};

// Rows that the fixed words of a plan description name.
constexpr int Home500 = 2;
constexpr int HomeCombo500C = 8;
constexpr int HomeCombo500CPlus = 9;

// Outside the catalogue every figure is zero.
constexpr TPlan NoPlan{"", 0, 0, 0, false};

const TPlan& Plan(int planIndex)
{
    return planIndex >= 0 && planIndex < int(Plans.size()) ? Plans[std::size_t(planIndex)] : NoPlan;
}

// Blanks out (the space only), upper case: how plan descriptions and items are compared.
QString Normalised(const QString& s)
{
    QString t = s;
    t.remove(u' ');
    return t.toUpper();
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "500" on its own, not as part of a longer number such as 5000 or 15000.
bool HasPlain500(const QString& text)
{
    for (qsizetype i = text.indexOf(u"500"); i >= 0; i = text.indexOf(u"500", i + 1)) {
        const bool digitBefore = i > 0 && IsAsciiDigit(text.at(i - 1));
        const bool digitAfter = i + 3 < text.size() && IsAsciiDigit(text.at(i + 3));
        if (!digitBefore && !digitAfter)
            return true;
    }
    return false;
}

constexpr qint64 BytesPerGB = 1073741824;

double ToFloat(const QString& text, const TRegionalSettings& rs)
{
    double value = 0;
    if (!StrToFloat(text, rs, &value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// A volume in GB: a number that a byte count can hold, not below zero.
double ToVolume(const QString& text, const TRegionalSettings& rs)
{
    const double gb = ToFloat(text, rs);
    if (!std::isfinite(gb) || gb < 0 || gb * double(BytesPerGB) >= double(std::numeric_limits<qint64>::max()))
        throw EConvertError(QStringLiteral("'%1' is not a volume in GB").arg(text));
    return gb;
}

// Nearest whole number, ties to the even one; held within the range of a byte count.
qint64 RoundToEven(double x)
{
    const double r = std::nearbyint(x); // the default rounding mode rounds ties to even
    if (r <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    if (r >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(r);
}

bool IsAsciiDigitRun(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

QStringView WithoutBlanks(QStringView s)
{
    while (s.startsWith(u' '))
        s = s.mid(1);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// A piece of a time stamp as a whole number: leading blanks, an optional sign, digits.
std::optional<int> ToInt(QStringView s)
{
    while (s.startsWith(u' '))
        s = s.mid(1);
    bool negative = false;
    if (s.startsWith(u'+') || s.startsWith(u'-')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    if (!IsAsciiDigitRun(s) || s.size() > 9)
        return std::nullopt;
    const int value = s.toInt();
    return negative ? -value : value;
}

// Hours and minutes, optionally seconds, between the regional time separators; blanks around.
std::optional<QTime> ToTime(QStringView s, QChar separator)
{
    const QList<QStringView> parts = WithoutBlanks(s).split(separator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int fields[3] = {0, 0, 0};
    for (qsizetype k = 0; k < parts.size(); ++k) {
        if (!IsAsciiDigitRun(parts.at(k)) || parts.at(k).size() > 4)
            return std::nullopt;
        fields[k] = parts.at(k).toInt();
    }
    if (!QTime::isValid(fields[0], fields[1], fields[2]))
        return std::nullopt;
    return QTime(fields[0], fields[1], fields[2]);
}

// "yyyy-mm-dd hh:nn:ss" by character positions; the characters between the fields are not looked at.
QDateTime ToDateTime(const QString& text, const TRegionalSettings& rs)
{
    const QStringView s(text);
    const std::optional<int> year = ToInt(s.mid(0, 4));
    const std::optional<int> month = ToInt(s.mid(5, 2));
    const std::optional<int> day = ToInt(s.mid(8, 2));
    if (!year || !month || !day || *year < 1 || *year > 9999 || !QDate::isValid(*year, *month, *day))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    const std::optional<QTime> time = ToTime(s.mid(11, 8), rs.TimeSeparator);
    if (!time)
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return QDateTime(QDate(*year, *month, *day), *time);
}

int ItemOrFirst(const QStringList& items, int planIndex)
{
    return qMax(0, int(items.indexOf(QString::fromLatin1(Plans[std::size_t(planIndex)].Name))));
}

} // namespace

int PlanCount()
{
    return int(Plans.size());
}

QStringList PlanNames()
{
    QStringList names;
    for (const TPlan& plan : Plans)
        names << QString::fromLatin1(plan.Name);
    return names;
}

int PlanQuotaMB(int planIndex)
{
    return Plan(planIndex).QuotaMB;
}

double PlanCharge(int planIndex)
{
    return Plan(planIndex).Charge;
}

double ExcessRate(int planIndex)
{
    return Plan(planIndex).ExcessRate;
}

double BillAmount(int planIndex, double usedGB)
{
    // The quota left over, priced at the excess rate; negative once the quota is exceeded.
    const double x = (PlanQuotaMB(planIndex) - usedGB * 1024) * ExcessRate(planIndex);
    if (x > 0)
        return PlanCharge(planIndex);
    return PlanCharge(planIndex) - x;
}

QString PlanInfoText(int planIndex, const TRegionalSettings& rs)
{
    QString bandwidth = PlanQuotaMB(planIndex) == Unlimited
                            ? QStringLiteral("Unlimited ; ")
                            : QString::number(PlanQuotaMB(planIndex)) + QStringLiteral(" MB ;");
    if (Plan(planIndex).NightUnlimited)
        bandwidth += QStringLiteral(" Night Unlimted ; ");
    return QStringLiteral("Bandwidth Allowed:%1 Rate Per MB for Excess Usage:Rs %2")
        .arg(bandwidth, FloatToStrFixed(ExcessRate(planIndex), 2, rs));
}

int DetectPlan(const QString& planText, const QStringList& planItems)
{
    if (planItems.isEmpty())
        return -1;
    const QString text = Normalised(planText);

    // Earlier items win: "Home UL 750 Plus" holds "Home UL 750".
    for (int i = 0; i < planItems.size(); ++i) {
        const QString item = Normalised(planItems.at(i));
        if (!item.isEmpty() && text.contains(item))
            return i;
    }

    // Words of plan descriptions that name no item. They come after the items so that a text
    // naming "Business 15000" is not taken for one of them.
    if (text.contains(u"STARTUPPLAN"))
        return 0;
    if (text.contains(u"500COMBOPLUS"))
        return ItemOrFirst(planItems, HomeCombo500CPlus);
    if (text.contains(u"500COMBO"))
        return ItemOrFirst(planItems, HomeCombo500C);
    if (HasPlain500(text))
        return ItemOrFirst(planItems, Home500);

    if (text.contains(u"UL"))
        return int(planItems.size()) - 1;
    return 0;
}

QString FormatBytes(qint64 bytes, const TRegionalSettings& rs)
{
    if (bytes >= BytesPerGB)
        return FloatToStrFixed(double(bytes) / BytesPerGB, 3, rs) + QStringLiteral(" GB");
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" B");
    // From 1000 bytes on, and from 100 KB on, the next larger unit, rounded up.
    if (bytes < 102400)
        return QString::number((bytes + 1023) >> 10) + QStringLiteral(" KB");
    return QString::number((bytes + 1048575) >> 20) + QStringLiteral(" MB");
}

QString FormatGB(const QString& gb, const TRegionalSettings& rs)
{
    double x = 0;
    if (!StrToFloat(gb, rs, &x))
        return QStringLiteral("0");
    if (x >= 1) {
        // Cut, not rounded: 1.999 shows as 1.99. Only a point counts here, whatever the separator.
        const qsizetype point = gb.indexOf(u'.');
        return (point < 0 ? gb : gb.left(point + 3)) + QStringLiteral(" GB");
    }
    return FormatBytes(RoundToEven(x * double(BytesPerGB)), rs);
}

TUsageFmt FormatUsage(const TUsage& usage, const TRegionalSettings& rs)
{
    return {FormatGB(usage.Download, rs), FormatGB(usage.Upload, rs), FormatGB(usage.Total, rs),
            FormatGB(usage.Charged, rs), usage.Free};
}

TUsageVal UsageValues(const TUsage& usage, const QDateTime& now, const TRegionalSettings& rs)
{
    TUsageVal val;
    // This order decides which unreadable field the error names.
    val.Upload = ToVolume(usage.Upload, rs);
    val.Download = ToVolume(usage.Download, rs);
    val.Total = ToVolume(usage.Total, rs);
    val.Charged = ToVolume(usage.Charged, rs);
    val.Free = ToVolume(usage.Free, rs);
    val.LastUpdate = usage.LastUpdate.isEmpty() ? now : ToDateTime(usage.LastUpdate, rs);
    return val;
}

} // namespace UtilProcs
