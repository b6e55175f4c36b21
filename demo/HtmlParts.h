#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pieces of the demo portals' HTML that both kinds of portal build their pages from.
namespace HtmlParts {

// A whole page: `prologue` stands before <html>, `headExtra` first in <head>.
QByteArray Page(const QString& prologue, const QString& headExtra, const QString& title, const QString& style,
                const QString& body);

// One table row of `tag` cells ("th" or "td"); a cell with a class in `classes` gets it.
QString Row(const QString& tag, const QStringList& cells, const QStringList& classes = {});

} // namespace HtmlParts
