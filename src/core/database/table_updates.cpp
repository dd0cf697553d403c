// Widening of table updates along declared references.
#include "core/database/table_updates.h"

#include <QHash>

namespace {

bool propagatesDelete(UpdateKind kind)
{
    return kind == UpdateKind::Delete || kind == UpdateKind::Unknown;
}

} // namespace

QList<TableUpdate> widenByReferences(const QList<TableUpdate> &updates, const QList<TableReference> &references)
{
    // The result keeps the order in which tables are first reached, and indexOf holds positions in
    // it, which stay valid when the list grows.
    QList<TableUpdate> result;
    QHash<QString, qsizetype> indexOf;
    QList<TableUpdate> pending = updates;
    while (!pending.isEmpty()) {
        const TableUpdate update = pending.takeFirst();
        const auto found = indexOf.constFind(update.table);
        if (found != indexOf.constEnd()) {
            TableUpdate &known = result[*found];
            // A table is expanded again only when its kind gets stronger. Ranks are finite, so the
            // loop ends even when references form a cycle or a table refers to itself.
            if (updateKindRank(update.kind) <= updateKindRank(known.kind)) {
                continue; // already reached at least this strongly
            }
            known.kind = update.kind;
        } else {
            indexOf.insert(update.table, result.size());
            result.append(update);
        }
        // A table first reached by an update and later by a delete passes here the second time, so
        // its children are still found.
        if (!propagatesDelete(update.kind)) {
            continue;
        }
        // With B referencing A by CASCADE and C referencing B by SET NULL, a delete in A queues a
        // delete in B, which in turn queues an update in C. A reference without an action queues
        // nothing.
        for (const auto &reference : references) {
            if (reference.parentTable != update.table) {
                continue;
            }
            if (reference.onDelete == ReferenceAction::Cascade) {
                pending.append({reference.childTable, UpdateKind::Delete});
            } else if (reference.onDelete == ReferenceAction::SetNull) {
                pending.append({reference.childTable, UpdateKind::Update});
            }
        }
    }
    return result;
}

QSet<QString> affectedTables(const QList<TableUpdate> &updates, const QList<TableReference> &references)
{
    QSet<QString> tables;
    for (const auto &update : widenByReferences(updates, references)) {
        tables.insert(update.table);
    }
    return tables;
}
