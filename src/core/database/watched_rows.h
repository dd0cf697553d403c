// The incremental side of a watched typed select of one table: its last
// result with, beside each row, the row id and the stored values it is
// ordered by, so the rows that a write changed can be re-read alone and put
// where a whole run of the query would put them.
//
// A whole run orders by the query's terms and then by row id, so rows that
// tie come in one fixed order and a patched result is the same list as a
// whole run gives. Only queries whose every ordering term is a plain column
// of the table (BINARY collation), without limit or offset and without a
// subquery in the condition, are patched; the others run whole.
#pragma once

#include "core/database/select_statement.h"
#include "core/database/sql/sqlite_connection.h"
#include "core/database/sql/stored_order.h"
#include "core/database/watched_query.h"

#include <optional>

// The stored values a row is ordered by (empty without ordering terms).
using OrderKey = QList<SqlValue>;

template <typename Row> struct RowSnapshot {
    QList<Row> rows;
    QList<qint64> rowIds;
    QList<OrderKey> keys;

    const QList<Row> &value() const { return rows; }
};

// Which result columns a patchable query is ordered by, and how.
struct RowOrder {
    QList<int> columns;
    QList<bool> descending;
    // The index of the row id column in the result.
    int rowIdColumn = 0;

    bool before(const OrderKey &a, qint64 rowA, const OrderKey &b, qint64 rowB) const
    {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int c = compareStored(a[i], b[i]);
            if (c != 0) {
                return descending[i] ? c > 0 : c < 0;
            }
        }
        return rowA < rowB;
    }
};

// The order of a query that can be patched, or nothing.
std::optional<RowOrder> patchableOrder(const SelectQuery &query);

// Reads rows of statement (the table's columns, then the row id) with
// their row ids and ordering values, appending to snapshot.
template <typename Row>
void readRows(SqliteConnection &db, const SqlStatement &statement, const RowOrder &order, RowSnapshot<Row> &snapshot)
{
    db.forEachRow(statement, [&](const SqlCursor &row) {
        snapshot.rows.append(Row::fromCursor(row));
        snapshot.rowIds.append(row.integer(order.rowIdColumn));
        OrderKey key;
        for (const int column : order.columns) {
            key.append(row.value(column));
        }
        snapshot.keys.append(std::move(key));
    });
}

// The query run whole.
template <typename Row> RowSnapshot<Row> readSnapshot(SqliteConnection &db, const SelectQuery &query, const RowOrder &order)
{
    RowSnapshot<Row> snapshot;
    readRows(db, query.toStatement(true), order, snapshot);
    return snapshot;
}

// last with the rows whose ids are in changed read again: those that no
// longer match are gone, the others are in their place. last is taken by
// value: when nothing else holds its lists (no listener kept the emitted
// one), a few changed rows are patched in place, moving bytes rather than
// building the whole list again.
template <typename Row>
Patched<RowSnapshot<Row>> patchSnapshot(SqliteConnection &db, const SelectQuery &query, const RowOrder &order,
                                        RowSnapshot<Row> last, const QSet<qint64> &changed)
{
    // In chunks of a few fixed sizes, so the statements are kept and used
    // again: a short chunk repeats its last id.
    constexpr qsizetype kChunk = 256;
    RowSnapshot<Row> fresh;
    const QList<qint64> ids(changed.cbegin(), changed.cend());
    for (qsizetype start = 0; start < ids.size(); start += kChunk) {
        QList<qint64> chunk = ids.mid(start, kChunk);
        qsizetype size = 8;
        while (size < chunk.size()) {
            size *= 2;
        }
        while (chunk.size() < size) {
            chunk.append(chunk.last());
        }
        readRows(db, query.rowsStatement(chunk), order, fresh);
    }

    // Out go the changed rows that were in the result (from the back, so
    // the positions found stay right)...
    QList<qsizetype> gone;
    const QList<qint64> &rowIds = std::as_const(last.rowIds);
    for (qsizetype i = 0; i < rowIds.size(); ++i) {
        if (changed.contains(rowIds[i])) {
            gone.append(i);
        }
    }
    if (gone.isEmpty() && fresh.rows.isEmpty()) {
        return {std::move(last), true};
    }
    for (auto it = gone.crbegin(); it != gone.crend(); ++it) {
        last.rows.removeAt(*it);
        last.rowIds.removeAt(*it);
        last.keys.removeAt(*it);
    }
    // ... and in, each where the order puts it.
    for (qsizetype j = 0; j < fresh.rows.size(); ++j) {
        qsizetype low = 0;
        qsizetype high = last.rowIds.size();
        while (low < high) {
            const qsizetype middle = (low + high) / 2;
            if (order.before(last.keys[middle], last.rowIds[middle], fresh.keys[j], fresh.rowIds[j])) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        last.rows.insert(low, std::move(fresh.rows[j]));
        last.rowIds.insert(low, fresh.rowIds[j]);
        last.keys.insert(low, std::move(fresh.keys[j]));
    }
    return {std::move(last), false};
}
