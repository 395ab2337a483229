#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class TableViewCell;

// The rows a table keeps for reuse, by reuse identifier, and the factories
// that make new ones when none is kept.
class TableCellPool {
public:
    // A null factory removes the one registered.
    void registerFactory(const QString& identifier, std::function<TableViewCell*()> factory);
    // A kept row, else one from the factory (given the identifier), else nullptr.
    TableViewCell* dequeue(const QString& identifier);
    // For a kept row the data source handed back without dequeuing it.
    void remove(TableViewCell* cell);
    // Takes `cell` out of the kept rows; false when it is not kept.
    bool take(TableViewCell* cell);
    // Hides the row and resets it with prepareForReuse(), then keeps it
    // unless more than `limit` are kept under its identifier: false then,
    // and the caller disposes of it. A row kept `last` is handed out after
    // every other one kept now.
    bool keep(TableViewCell* cell, int limit, bool last = false);

private:
    QHash<QString, std::vector<QPointer<TableViewCell>>> m_kept;
    QHash<QString, std::function<TableViewCell*()>> m_factories;
};
