#pragma once

#include "DemoFault.h"
#include "DemoFigures.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The HTML of the demo's old regional portal, page by page; the server decides which to send.
namespace OldPortalPages {

QByteArray Login(TDemoFault fault);
QByteArray LoginError();
QByteArray SessionExpired();
// The index after login: a frameset of a menu and a welcome page.
QByteArray Index();
QByteArray Menu();
QByteArray Welcome(const QString& user);
// The month chooser: ten months back from `today`, newest first, as radios of the form "mainform",
// which posts into the frame "main".
QByteArray Records(const QString& user, const QDate& today, TDemoFault fault);
// Volumes in GB as the old portal writes them; honours the results faults but OldResultsNotHtml.
QByteArray Results(const QString& user, const TDemoMonth& month, const TDemoFigures& figures,
                   const QString& planText, TDemoFault fault);
QByteArray ResultsText(const TDemoMonth& month, const TDemoFigures& figures);

} // namespace OldPortalPages
