#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A table, row or cell that the page should have and has not.
class EPageError : public std::runtime_error
{
public:
    explicit EPageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The texts of a page's tables as the browser shows them: every TABLE element in document order
// (nested ones included), each as its rows, each row as its cells' innerText.
struct TPageTables
{
    QList<QList<QStringList>> tables;

    int TableCount() const { return static_cast<int>(tables.size()); }

    // Throw EPageError for what the page lacks.
    const QList<QStringList>& Table(int table) const
    {
        if (table >= TableCount())
            throw EPageError(QStringLiteral("The page has no table %1").arg(table));
        return tables.at(table);
    }
    const QString& Cell(int table, int row, int cell) const
    {
        const QList<QStringList>& rows = Table(table);
        if (row >= rows.size())
            throw EPageError(QStringLiteral("Table %1 of the page has no row %2").arg(table).arg(row));
        const QStringList& cells = rows.at(row);
        if (cell >= cells.size())
            throw EPageError(QStringLiteral("Row %1 of table %2 of the page has no cell %3")
                                 .arg(row)
                                 .arg(table)
                                 .arg(cell));
        return cells.at(cell);
    }
};
