// Which watched selects can be patched.
#include "core/database/watched_rows.h"

// Turns the ordering terms into column positions of the result, giving up at the first condition
// that rules patching out.
std::optional<RowOrder> patchableOrder(const SelectQuery &query)
{
    // The text search is coarse: a column called "selected" also matches, which refuses the query.
    if (!query.joins.isEmpty() || query.limit || query.offset ||
        query.where.sql().contains(QLatin1String("select"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    RowOrder order;
    // With five table columns at indexes 0 to 4, the row id is at 5.
    order.rowIdColumn = int(query.from.columns.size());
    for (const OrderingTerm &term : query.orderBy) {
        if (term.column.isEmpty() || term.table != query.from.aliasedName) {
            return std::nullopt;
        }
        const auto column = std::find_if(query.from.columns.cbegin(), query.from.columns.cend(),
                                         [&](const ColumnInfo &c) { return c.name == term.column; });
        if (column == query.from.columns.cend() ||
            column->constraint.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive)) {
            return std::nullopt;
        }
        order.columns.append(int(column - query.from.columns.cbegin()));
        order.descending.append(term.descending);
    }
    return order;
}
