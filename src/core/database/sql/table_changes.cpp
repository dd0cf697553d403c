// Merging of the changes that committed writes made.
#include "core/database/sql/table_changes.h"

// Gathers, for each table, the strongest kind of write and the ids of changed rows, until too many
// rows turn the table whole. A whole table stays so until clear(), and merge() passes that state
// on.
int updateKindRank(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert:
        return 0;
    case UpdateKind::Update:
        return 1;
    case UpdateKind::Delete:
    case UpdateKind::Unknown:
        return 2;
    }
    return 2;
}

void TableChanges::add(const QString &table, UpdateKind kind)
{
    const auto it = m_tables.find(table);
    if (it == m_tables.end()) {
        // Of two kinds with equal rank, such as Delete and Unknown, the first one booked stays.
        m_tables.insert(table, TableChange{kind, false, {}});
    } else if (updateKindRank(kind) > updateKindRank(it->kind)) {
        it->kind = kind;
    }
}

void TableChanges::addRow(const QString &table, qint64 row)
{
    // A table first seen here starts as Insert, the lowest rank, so a later add() can still raise
    // it.
    TableChange &change = m_tables[table];
    if (change.whole) {
        return;
    }
    change.rows.insert(row);
    // The set ignores repeated ids, so the 1001st distinct row tips the table over.
    if (change.rows.size() > kMaxRows) {
        addWhole(table);
    }
}

void TableChanges::addWhole(const QString &table)
{
    TableChange &change = m_tables[table];
    change.whole = true;
    change.rows.clear();
}

void TableChanges::merge(const TableChanges &other)
{
    for (auto it = other.m_tables.cbegin(); it != other.m_tables.cend(); ++it) {
        add(it.key(), it->kind);
        if (it->whole) {
            addWhole(it.key());
        } else {
            for (const qint64 row : it->rows) {
                addRow(it.key(), row);
            }
        }
    }
    m_everything = m_everything || other.m_everything;
}

void TableChanges::clear()
{
    m_tables.clear();
    m_everything = false;
}
