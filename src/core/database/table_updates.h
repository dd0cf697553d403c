// What a write changed, for the watched queries: the tables it touched and
// how. A delete in a parent table also counts as a write to the tables that
// declare a reference to it, as if the declared ON DELETE action ran (SQLite
// never runs it here: foreign keys are not enforced). CASCADE counts as a
// delete in the child, which widens again; SET NULL as an update. A write
// whose kind is unknown (raw SQL) counts as a delete.
#pragma once

#include "core/database/sql/table_changes.h"
#include "core/database/sql/table_info.h"

#include <QList>
#include <QSet>
#include <QString>

struct TableUpdate {
    QString table;
    UpdateKind kind = UpdateKind::Unknown;

    bool operator==(const TableUpdate &other) const = default;
};

// The updates widened by the declared references, each table once with the
// strongest kind it was reached by (a delete over an update).
QList<TableUpdate> widenByReferences(const QList<TableUpdate> &updates, const QList<TableReference> &references);

// The names of the tables the updates touch after widening.
QSet<QString> affectedTables(const QList<TableUpdate> &updates, const QList<TableReference> &references);
