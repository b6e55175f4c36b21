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

// Every TABLE's rows' cells' innerText, in document order: {html, tables: [[[text]]]}. With an
// expected origin, a document of another origin is left unread: {foreign: true}.
QString TablesProgram(const QString& expectedOrigin = QString());

// The old portal's steps that one page address asks for, run in this order on the current document,
// each stopping the program at its first failure.
struct TOldPortalProgram
{
    QString expectedOrigin; // the document must be of this origin, or nothing is done
    bool login = false;     // fill "username" and "password", submit form 0 of an HTML document
    QString userId;
    QString password;
    bool index = false; // location.href = recordsAddress
    QString recordsAddress;
    bool records = false; // tick element `monthElement` of form 0, submit "mainform" into the top window
    int monthElement = 0;
    bool results = false; // read the tables
};
// Reports {foreign, html, failed: name, error, done, tables}.
QString OldPortalProgram(const TOldPortalProgram& steps);

struct TFillResult
{
    bool ran = false;  // the program ran at all
    bool html = false; // the document is an HTML document
    int forms = 0;
    QString failedField;  // the field that could not be filled
    QString error;        // a DOM access that failed, with the browser's words
    bool done = false;    // everything filled and the follow-up ran
    bool foreign = false; // the document is not of the expected origin; nothing was done
};
TFillResult ReadFillResult(const QVariant& result);

struct TTablesResult
{
    bool ran = false;
    bool html = false;
    bool foreign = false;
    bool read = false; // the tables were read
    TPageTables page;
};
TTablesResult ReadTablesResult(const QVariant& result);

} // namespace DomPrograms
