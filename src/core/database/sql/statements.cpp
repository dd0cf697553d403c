// Building the INSERT, UPDATE and DELETE texts.
#include "core/database/sql/statements.h"

#include "core/database/sync_id.h"

namespace {

QString whereSql(const SqlExpr &where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql();
}

} // namespace

SqlColumns withClientDefaults(const TableInfo &table, const SqlColumns &carried)
{
    SqlColumns result;
    for (const auto &column : table.columns) {
        if (const SqlValue *value = carried.find(column.name)) {
            result.insert(column.name, *value);
        } else if (column.clientDefault == ClientDefault::SyncId) {
            result.insert(column.name, SqlValue(SyncId::next()));
        }
    }
    return result;
}

SqlStatement buildInsert(const TableInfo &table, const SqlColumns &values, InsertMode mode,
                         const QStringList &conflictTarget)
{
    SqlStatement statement;
    QString sql = mode == InsertMode::InsertOrIgnore ? QStringLiteral("INSERT OR IGNORE INTO ")
                                                     : QStringLiteral("INSERT INTO ");
    sql += quoteIdentifier(table.entityName);
    if (values.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names;
        QStringList marks;
        for (const auto &[name, value] : values) {
            names.append(quoteIdentifier(name));
            marks.append(QStringLiteral("?"));
            statement.args.append(value);
        }
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (mode == InsertMode::InsertOrUpdate && !values.isEmpty()) {
        const QStringList target = conflictTarget.isEmpty() ? table.primaryKey : conflictTarget;
        QStringList quotedTarget;
        for (const auto &name : target) {
            quotedTarget.append(quoteIdentifier(name));
        }
        QStringList assignments;
        for (const auto &[name, value] : values) {
            if (!target.contains(name)) {
                assignments.append(quoteIdentifier(name) + QStringLiteral(" = excluded.") + quoteIdentifier(name));
            }
        }
        sql += QStringLiteral(" ON CONFLICT(") + quotedTarget.join(QStringLiteral(", ")) + QStringLiteral(") DO ");
        sql += assignments.isEmpty() ? QStringLiteral("NOTHING")
                                     : QStringLiteral("UPDATE SET ") + assignments.join(QStringLiteral(", "));
    }
    statement.sql = sql;
    return statement;
}

std::optional<SqlStatement> buildUpdate(const TableInfo &table, const SqlColumns &values, const SqlExpr &where)
{
    if (values.isEmpty()) {
        return std::nullopt;
    }
    SqlStatement statement;
    QStringList assignments;
    for (const auto &[name, value] : values) {
        assignments.append(quoteIdentifier(name) + QStringLiteral(" = ?"));
        statement.args.append(value);
    }
    statement.sql = QStringLiteral("UPDATE ") + tableReferenceSql(table) + QStringLiteral(" SET ") +
                    assignments.join(QStringLiteral(", ")) + whereSql(where);
    statement.args += where.args();
    return statement;
}

SqlStatement buildDelete(const TableInfo &table, const SqlExpr &where)
{
    return {QStringLiteral("DELETE FROM ") + tableReferenceSql(table) + whereSql(where), where.args()};
}
