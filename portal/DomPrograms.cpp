#include "DomPrograms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantMap>

namespace DomPrograms {

namespace {

// A page is not allowed to make us hold more than this.
constexpr int MaxTables = 500;
constexpr int MaxRows = 2000;
constexpr int MaxCells = 200;

const char* const IsHtml = "var ct = String(document.contentType || '').toLowerCase();"
                           "r.html = ct === 'text/html' || ct === 'application/xhtml+xml';";

} // namespace

QString JsString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[...]" around one string literal.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString DocumentProgram()
{
    return QStringLiteral("(function () { var r = {}; %1 return r; })()").arg(QLatin1String(IsHtml));
}

QString FillFieldsProgram(const QList<std::pair<QString, QString>>& fields, const QString& thenScript,
                          bool needsForm)
{
    QString fills;
    for (const auto& [name, value] : fields) {
        fills += QStringLiteral("if (!fill(%1, %2)) { r.failed = %1; return r; }")
                     .arg(JsString(name), JsString(value));
    }
    return QStringLiteral("(function () {"
                          "  var r = {};"
                          "  function fill(name, value) {"
                          "    try {"
                          "      var e = document.getElementsByName(name)[0];"
                          "      if (!e) return false;"
                          "      var tag = String(e.tagName).toUpperCase();"
                          "      if (tag !== 'INPUT' && tag !== 'SELECT' && tag !== 'TEXTAREA') return false;"
                          "      e.value = value;"
                          "      return true;"
                          "    } catch (x) { return false; }"
                          "  }"
                          "  try {"
                          "    %1"
                          "    if (!r.html) return r;"
                          "    r.forms = document.forms.length;"
                          "    if (%4 && r.forms === 0) return r;"
                          "    %2"
                          "    %3"
                          "    r.done = true;"
                          "  } catch (x) { r.error = String(x && x.message ? x.message : x); }"
                          "  return r;"
                          "})()")
        .arg(QLatin1String(IsHtml), fills, thenScript,
             needsForm ? QStringLiteral("true") : QStringLiteral("false"));
}

QString SubmitFirstFormScript(const QString& action, const QString& method)
{
    // Attributes, not properties: a field named "action" or "submit" must not stand in for them.
    return QStringLiteral("var f = document.forms[0];"
                          "if (!f) throw new Error('The page has no form.');"
                          "f.setAttribute('action', %1);"
                          "f.setAttribute('method', %2);"
                          "HTMLFormElement.prototype.submit.call(f);")
        .arg(JsString(action), JsString(method));
}

QString TablesProgram()
{
    return QStringLiteral(
               "(function () {"
               "  var r = {tables: []};"
               "  %1"
               "  if (!r.html) return r;"
               "  var ts = document.getElementsByTagName('TABLE');"
               "  for (var i = 0; i < ts.length && i < %2; i++) {"
               "    var rows = [], rs = ts[i].rows;"
               "    for (var j = 0; j < rs.length && j < %3; j++) {"
               "      var cells = [], cs = rs[j].cells;"
               "      for (var k = 0; k < cs.length && k < %4; k++) cells.push(String(cs[k].innerText));"
               "      rows.push(cells);"
               "    }"
               "    r.tables.push(rows);"
               "  }"
               "  return r;"
               "})()")
        .arg(QLatin1String(IsHtml))
        .arg(MaxTables)
        .arg(MaxRows)
        .arg(MaxCells);
}

TFillResult ReadFillResult(const QVariant& result)
{
    TFillResult fill;
    if (!result.isValid() || result.typeId() != QMetaType::QVariantMap)
        return fill;
    const QVariantMap map = result.toMap();
    fill.ran = true;
    fill.html = map.value(QStringLiteral("html")).toBool();
    fill.forms = map.value(QStringLiteral("forms")).toInt();
    fill.failedField = map.value(QStringLiteral("failed")).toString();
    fill.error = map.value(QStringLiteral("error")).toString();
    fill.done = map.value(QStringLiteral("done")).toBool();
    return fill;
}

TTablesResult ReadTablesResult(const QVariant& result)
{
    TTablesResult tables;
    if (!result.isValid() || result.typeId() != QMetaType::QVariantMap)
        return tables;
    const QVariantMap map = result.toMap();
    tables.ran = true;
    tables.html = map.value(QStringLiteral("html")).toBool();
    for (const QVariant& table : map.value(QStringLiteral("tables")).toList()) {
        QList<QStringList> rows;
        for (const QVariant& row : table.toList())
            rows.append(row.toStringList());
        tables.page.tables.append(rows);
    }
    return tables;
}

} // namespace DomPrograms
