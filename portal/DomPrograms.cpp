/*
 * Builds the JavaScript programs the portal flows run in the page and turns their answers back
 * into C++ results. Each program is one immediately invoked function that sets flags on an object
 * r and returns it, so a program that stops midway still tells how far it got. Helper functions
 * and fixed texts are pasted in as source, and user texts only through JsString. The Read
 * functions accept only a map answer.
 */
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

// A missing contentType reads as an empty string and so as not HTML.
const char* const IsHtml = "var ct = String(document.contentType || '').toLowerCase();"
                           "r.html = ct === 'text/html' || ct === 'application/xhtml+xml';";

// The first element of the name, when it is an INPUT, SELECT or TEXTAREA, gets the value.
const char* const FillFunction =
    "function fill(name, value) {"
    "  try {"
    "    var e = document.getElementsByName(name)[0];"
    "    if (!e) return false;"
    "    var tag = String(e.tagName).toUpperCase();"
    "    if (tag !== 'INPUT' && tag !== 'SELECT' && tag !== 'TEXTAREA') return false;"
    "    e.value = value;"
    "    return true;"
    "  } catch (x) { return false; }"
    "}";

// Every TABLE (nested ones too) in document order, as rows of cell texts.
const char* const TablesFunction =
    "function tables() {"
    "  var out = [], ts = document.getElementsByTagName('TABLE');"
    "  for (var i = 0; i < ts.length && i < %1; i++) {"
    "    var rows = [], rs = ts[i].rows;"
    "    for (var j = 0; j < rs.length && j < %2; j++) {"
    "      var cells = [], cs = rs[j].cells;"
    "      for (var k = 0; k < cs.length && k < %3; k++) cells.push(String(cs[k].innerText));"
    "      rows.push(cells);"
    "    }"
    "    out.push(rows);"
    "  }"
    "  return out;"
    "}";

QString Tables()
{
    // Chained arg calls fill the lowest remaining placeholder each time, so %1, %2 and %3 of
    // TablesFunction take the table, row and cell limits in that order.
    return QString::fromLatin1(TablesFunction).arg(MaxTables).arg(MaxRows).arg(MaxCells);
}

// The element a name or an id stands for, the first in document order.
const char* const ItemFunction =
    "function item(name) {"
    "  var all = document.getElementsByTagName('*');"
    "  for (var i = 0; i < all.length; i++) {"
    "    if (all[i].id === name || all[i].getAttribute('name') === name) return all[i];"
    "  }"
    "  return null;"
    "}";

// Stops the program, before it touches anything, on a document of another origin.
QString OriginGuard(const QString& expectedOrigin)
{
    if (expectedOrigin.isEmpty())
        return QString();
    // A mismatch returns r at once with foreign set, before any flag or field is touched.
    return QStringLiteral("if (String(location.origin) !== %1) { r.foreign = true; return r; }")
        .arg(JsString(expectedOrigin));
}

} // namespace

QString JsString(const QString& text)
{
    // The text a"b becomes ["a\"b"], and cutting the first and last byte leaves "a\"b".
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
    // Each fill returns from the program at the first field it cannot set, with that field's name
    // in r.failed, so later fields and thenScript never run.
    for (const auto& [name, value] : fields) {
        fills += QStringLiteral("if (!fill(%1, %2)) { r.failed = %1; return r; }")
                     .arg(JsString(name), JsString(value));
    }
    // The five pieces go in one arg call, so a %1 inside a user's text is not replaced again. fill
    // is declared inside the function and hoisted. With needsForm, a page without forms returns
    // before the first fill.
    return QStringLiteral("(function () {"
                          "  var r = {};"
                          "  %5"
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
             needsForm ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(FillFunction));
}

// Calling the prototype's submit still works when a field named submit hides the form's own
// method; a page without form 0 throws, which the enclosing program records as r.error.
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

QString TablesProgram(const QString& expectedOrigin)
{
    // r starts with an empty tables list, so ReadTablesResult marks it read even on a foreign or
    // non-HTML document; the origin guard runs before the HTML test.
    return QStringLiteral("(function () {"
                          "  var r = {tables: []};"
                          "  %1"
                          "  %2"
                          "  if (!r.html) return r;"
                          "  %3"
                          "  r.tables = tables();"
                          "  return r;"
                          "})()")
        .arg(OriginGuard(expectedOrigin), QLatin1String(IsHtml), Tables());
}

QString OldPortalProgram(const TOldPortalProgram& steps)
{
    QString body;
    // The login fills run even on a non-HTML document, but the form is submitted only when r.html
    // is set.
    if (steps.login) {
        body += QStringLiteral("if (!fill('username', %1)) { r.failed = 'username'; return r; }"
                               "if (!fill('password', %2)) { r.failed = 'password'; return r; }"
                               "if (r.html) {"
                               "  var login = document.forms[0];"
                               "  if (!login) throw new Error('The page has no form.');"
                               "  HTMLFormElement.prototype.submit.call(login);"
                               "}")
                    .arg(JsString(steps.userId), JsString(steps.password));
    }
    // Every step after the login requires HTML and throws otherwise, which ends the program with
    // r.error.
    const QString needsHtml =
        QStringLiteral("if (!r.html) throw new Error('The page is not an HTML document.');");
    if (steps.index)
        body += needsHtml + QStringLiteral("location.href = %1;").arg(JsString(steps.recordsAddress));
    if (steps.records) {
        // The month's element is picked by its position in form 0's elements; mainform is found by
        // id or name through item, then submitted into the top window.
        body += needsHtml +
                QStringLiteral("var records = document.forms[0];"
                               "if (!records) throw new Error('The page has no form.');"
                               "var month = records.elements[%1];"
                               "if (!month) throw new Error('The form has no element %1.');"
                               "month.checked = true;"
                               "var main = item('mainform');"
                               "if (!main) throw new Error('The page has no element \\'mainform\\'.');"
                               "main.setAttribute('target', '_top');"
                               "if (!(main instanceof HTMLFormElement))"
                               "  throw new Error('The element \\'mainform\\' is not a form.');"
                               "HTMLFormElement.prototype.submit.call(main);")
                    .arg(steps.monthElement);
    }
    // Tables are added only for HTML, so on other documents the answer has no tables key.
    if (steps.results)
        body += QStringLiteral("if (r.html) r.tables = tables();");
    // The helper functions and the origin guard come before the try, so a foreign document returns
    // without error or done. The HTML test, then login, index, records and results, run inside it.
    return QStringLiteral("(function () {"
                          "  var r = {};"
                          "  %1 %2 %3 %4"
                          "  try {"
                          "    %5"
                          "    %6"
                          "    r.done = true;"
                          "  } catch (x) { r.error = String(x && x.message ? x.message : x); }"
                          "  return r;"
                          "})()")
        .arg(QLatin1String(FillFunction), QLatin1String(ItemFunction), Tables(),
             OriginGuard(steps.expectedOrigin), QLatin1String(IsHtml), body);
}

TFillResult ReadFillResult(const QVariant& result)
{
    TFillResult fill;
    // An invalid or non-map answer yields a result with ran false and every other field at its
    // default.
    if (!result.isValid() || result.typeId() != QMetaType::QVariantMap)
        return fill;
    const QVariantMap map = result.toMap();
    fill.ran = true;
    fill.html = map.value(QStringLiteral("html")).toBool();
    fill.forms = map.value(QStringLiteral("forms")).toInt();
    fill.failedField = map.value(QStringLiteral("failed")).toString();
    fill.error = map.value(QStringLiteral("error")).toString();
    fill.done = map.value(QStringLiteral("done")).toBool();
    fill.foreign = map.value(QStringLiteral("foreign")).toBool();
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
    tables.foreign = map.value(QStringLiteral("foreign")).toBool();
    tables.read = map.contains(QStringLiteral("tables"));
    for (const QVariant& table : map.value(QStringLiteral("tables")).toList()) {
        QList<QStringList> rows;
        for (const QVariant& row : table.toList())
            rows.append(row.toStringList());
        tables.page.tables.append(rows);
    }
    return tables;
}

} // namespace DomPrograms
