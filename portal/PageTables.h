#pragma once

#include <QList>
#include <QStringList>

// The texts of a page's tables as the browser shows them: every TABLE element in document order
// (nested ones included), each as its rows, each row as its cells' innerText.
struct TPageTables
{
    QList<QList<QStringList>> tables;

    int TableCount() const { return static_cast<int>(tables.size()); }
};
