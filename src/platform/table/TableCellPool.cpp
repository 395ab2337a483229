/*
 * Keeps hidden reusable rows per reuse identifier as QPointers and hands them out last-kept first,
 * falling back to the identifier's factory. keep() may refuse a row, leaving its disposal to the
 * caller.
 */
#include "platform/table/TableCellPool.h"

#include "platform/table/TableViewCell.h"

#include <algorithm>

void TableCellPool::registerFactory(const QString& identifier, std::function<TableViewCell*()> factory)
{
    if (factory)
        m_factories.insert(identifier, std::move(factory));
    else
        m_factories.remove(identifier);
}

TableViewCell* TableCellPool::dequeue(const QString& identifier)
{
    auto it = m_kept.find(identifier);
    if (it != m_kept.end()) {
        std::vector<QPointer<TableViewCell>>& kept = it.value();
        while (!kept.empty()) {
            QPointer<TableViewCell> cell = kept.back();
            kept.pop_back();
            // Entries whose widget was destroyed meanwhile are dropped.
            if (cell)
                return cell;
        }
    }
    const auto factory = m_factories.value(identifier);
    if (!factory)
        return nullptr;
    TableViewCell* cell = factory();
    // The identifier lets keep() file the row under the same key later.
    if (cell)
        cell->setReuseIdentifier(identifier);
    return cell;
}

void TableCellPool::remove(TableViewCell* cell)
{
    auto it = m_kept.find(cell->reuseIdentifier());
    if (it != m_kept.end())
        it.value().erase(std::remove(it.value().begin(), it.value().end(), cell), it.value().end());
}

bool TableCellPool::take(TableViewCell* cell)
{
    auto it = m_kept.find(cell->reuseIdentifier());
    if (it == m_kept.end())
        return false;
    auto& kept = it.value();
    const auto at = std::find(kept.begin(), kept.end(), cell);
    if (at == kept.end())
        return false;
    kept.erase(at);
    return true;
}

bool TableCellPool::keep(TableViewCell* cell, int limit, bool last)
{
    cell->hide();
    cell->prepareForReuse();
    std::vector<QPointer<TableViewCell>>& kept = m_kept[cell->reuseIdentifier()];
    // Checked before inserting, so limit + 1 rows can be kept: with a limit of 8, a ninth row is
    // kept and a tenth refused. A refused row has still been hidden and reset.
    if (int(kept.size()) > limit)
        return false;
    // Handed out from the back.
    if (last)
        kept.insert(kept.begin(), cell);
    else
        kept.push_back(cell);
    return true;
}
