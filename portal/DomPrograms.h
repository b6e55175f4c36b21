#pragma once

#include "PageTables.h"

#include <optional>
#include <QString>
#include <QVariant>

// The DOM work of one portal step, as one JavaScript program run in the browser's own world. Each
// program reports how far it got, so a step is done whole or stops where the page lets it down.
namespace DomPrograms {

// Texts from the user go into a program only as JSON string literals.
QString JsString(const QString& text);

// Whether the document is an HTML document: {html: bool}.
QString DocumentProgram();

// Fills the named fields in order (the first element of each name: an INPUT, SELECT or TEXTAREA),
// stopping at the first that cannot be filled; then, when every field was filled, runs `thenScript`
// (a statement list that may use `r`). With `needsForm` a document without forms stops it before the
// first field. Reports {html, forms, failed: name, error, done}.
QString FillFieldsProgram(const QList<std::pair<QString, QString>>& fields, const QString& thenScript,
                          bool needsForm);

// The login form of the new portal: action, method and submit of form 0.
QString SubmitFirstFormScript(const QString& action, const QString& method);

// Every TABLE's rows' cells' innerText, in document order: {html, tables: [[[text]]]}.
QString TablesProgram();

struct TFillResult
{
    bool ran = false;  // the program ran at all
    bool html = false; // the document is an HTML document
    int forms = 0;
    QString failedField; // the field that could not be filled
    QString error;       // a DOM access that failed, with the browser's words
    bool done = false;   // everything filled and the follow-up ran
};
TFillResult ReadFillResult(const QVariant& result);

struct TTablesResult
{
    bool ran = false;
    bool html = false;
    TPageTables page;
};
TTablesResult ReadTablesResult(const QVariant& result);

} // namespace DomPrograms
