/*
 * Supplies the version text and fills caption templates with one argument.
 */
#include "AppTexts.h"

#include "Version.h"

namespace AppTexts {

QString FileVersion()
{
    return QStringLiteral(ORVANE_FILE_VERSION);
}

QString FormatTemplate(const QString& templ, const QString& arg)
{
    QString result;
    result.reserve(templ.size() + arg.size());
    bool argUsed = false;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        // A "%" in last place has no next character and is copied as it is.
        if (c == QLatin1Char('%') && i + 1 < templ.size()) {
            const QChar next = templ.at(i + 1);
            if (next == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++i;
                continue;
            }
            // Only the first "%s" takes the argument, and a later one stays as typed: "%s of %s"
            // with "7" gives "7 of %s".
            if (next == QLatin1Char('s') && !argUsed) {
                result += arg;
                argUsed = true;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

} // namespace AppTexts
