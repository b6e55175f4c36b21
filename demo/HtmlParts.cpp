/*
 * Builds whole pages and table rows by plain string concatenation. Only the title is HTML-escaped,
 * so callers must escape body, cell text and the other parts themselves.
 */
#include "HtmlParts.h"

namespace HtmlParts {

QByteArray Page(const QString& prologue, const QString& headExtra, const QString& title, const QString& style,
                const QString& body)
{
    return (prologue + QStringLiteral("<html><head>") + headExtra + QStringLiteral("<title>") +
            title.toHtmlEscaped() + QStringLiteral("</title><style>") + style +
            QStringLiteral("</style></head>\n<body>\n") + body + QStringLiteral("\n</body></html>\n"))
        .toUtf8();
}

QString Row(const QString& tag, const QStringList& cells, const QStringList& classes)
{
    QString row = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // value(i) gives an empty string past the list's end, so a short or empty class list
        // leaves later cells without a class attribute.
        const QString cls = classes.value(i);
        row += QStringLiteral("<%1%2>%3</%1>")
                   .arg(tag, cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls), cells[i]);
    }
    return row + QStringLiteral("</tr>\n");
}

} // namespace HtmlParts
