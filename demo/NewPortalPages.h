#pragma once

#include "DemoFault.h"
#include "DemoFigures.h"

#include <QByteArray>
#include <QString>

// The HTML of the demo's new self-care portal, page by page; the server decides which to send.
namespace NewPortalPages {

QByteArray Root(TDemoFault fault);
QByteArray Welcome(const QString& user, const QDate& today);
// With `alert`, the page also says it in a dialog of its own.
QByteArray WrongLogin(bool alert);
QByteArray SessionExpired();
QByteArray NoRecords(const QString& monthCode);
// Honours the usage faults; UsageNotHtml is the caller's business (see UsageText).
QByteArray Usage(const QString& user, const TDemoMonth& month, const TDemoFigures& figures, TDemoFault fault);
QByteArray UsageText(const TDemoMonth& month, const TDemoFigures& figures);

} // namespace NewPortalPages
