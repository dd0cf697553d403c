// Merging of the changes that committed writes made.
#include "core/database/sql/table_changes.h"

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
        m_tables.insert(table, kind);
    } else if (updateKindRank(kind) > updateKindRank(*it)) {
        *it = kind;
    }
}

void TableChanges::merge(const TableChanges &other)
{
    for (auto it = other.m_tables.cbegin(); it != other.m_tables.cend(); ++it) {
        add(it.key(), it.value());
    }
    m_everything = m_everything || other.m_everything;
}

void TableChanges::clear()
{
    m_tables.clear();
    m_everything = false;
}
