// Test fixtures for the schema upgrade: database files "as written by schema
// version N", derived from the step list (a table exists at N when its
// creating step is N or earlier, with the current columns minus those that
// later steps add, and without the unique keys that a later rebuild brings),
// filled with rows that carry a value in every column; plus readers that
// compare a file's shape with a fresh file's, check that rows survived and
// pick printed lines.
#pragma once

#include "core/database/schema_upgrade_steps.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/sqlite_connection.h"
#include "core/database/sql/table_info.h"
#include "core/database/tables/registry.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace legacy_fixture {

inline bool columnExistsAt(const QString &table, const QString &column, int version)
{
    const auto since = columnIntroducedAt(table, column);
    return !since || *since <= version;
}

// The description of the table as schema `version` had it; nullopt when the
// table did not exist yet.
inline std::optional<TableInfo> tableAt(const TableInfo &current, int version)
{
    if (tableIntroducedAt(current.entityName) > version) {
        return std::nullopt;
    }
    TableInfo old = current;
    old.columns.clear();
    for (const auto &column : current.columns) {
        if (columnExistsAt(current.entityName, column.name, version)) {
            old.columns.append(column);
        }
    }
    old.uniqueKeys.clear();
    const auto keysSince = uniqueKeysIntroducedAt(current.entityName);
    if (!keysSince || *keysSince <= version) {
        for (const auto &key : current.uniqueKeys) {
            const bool complete = std::all_of(key.begin(), key.end(), [&](const QString &c) {
                return columnExistsAt(current.entityName, c, version);
            });
            if (complete) {
                old.uniqueKeys.append(key);
            }
        }
    }
    return old;
}

// Creates every table of schema `version` and stores `version` in user_version.
inline void createSchema(SqliteConnection &db, int version)
{
    for (const TableInfo *info : registeredTables()) {
        if (const auto old = tableAt(*info, version)) {
            db.execute(old->createTableSql());
        }
    }
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Creates every current table (what the create callback builds, without seeds).
inline void createCurrentSchema(SqliteConnection &db)
{
    for (const TableInfo *info : registeredTables()) {
        db.execute(info->createTableSql());
    }
}

// A value an enumeration column can hold, for columns without a default.
inline QString enumValueFor(const ColumnInfo &column)
{
    if (column.sqlDefault) {
        QString literal = *column.sqlDefault;
        return literal.remove(QLatin1Char('\''));
    }
    static const QMap<QString, QString> values{
        {QStringLiteral("TechnicianActivityType"), QStringLiteral("monitoraggio")},
        {QStringLiteral("TicketMessageSender"), QStringLiteral("client")},
        {QStringLiteral("AppReleasePlatform"), QStringLiteral("android")},
        {QStringLiteral("BaitConsumption"), QStringLiteral("p50")},
    };
    return values.value(column.enumType, QStringLiteral("unknown"));
}

// The value of a generated row `index` in a column: distinct per row, so no
// unique key is hit, and never the value a step rewrites.
inline SqlValue valueFor(const ColumnInfo &column, int index)
{
    if (column.name == QLatin1String("id")) {
        return SqlValue(qint64(1000 + index));
    }
    switch (column.kind) {
    case ColumnKind::Int:
        return SqlValue(qint64(70 + index));
    case ColumnKind::DateTime:
        return SqlValue(qint64(1700000000 + index));
    case ColumnKind::Bool:
        return SqlValue(qint64(index % 2));
    case ColumnKind::Double:
        return SqlValue(12.5 + index);
    case ColumnKind::Enum:
        return SqlValue(enumValueFor(column));
    case ColumnKind::Text:
        break;
    }
    return SqlValue(QStringLiteral("%1 #%2").arg(column.name).arg(index));
}

// Inserts `count` rows into every table of schema `version`, a value in each
// of its columns. Returns the rows by table.
inline QMap<QString, QList<SqlColumns>> insertRows(SqliteConnection &db, int version, int count = 2)
{
    QMap<QString, QList<SqlColumns>> written;
    for (const TableInfo *info : registeredTables()) {
        const auto old = tableAt(*info, version);
        if (!old) {
            continue;
        }
        for (int i = 0; i < count; ++i) {
            SqlColumns row;
            QStringList names;
            QStringList marks;
            QList<SqlValue> args;
            for (const auto &column : old->columns) {
                row.insert(column.name, valueFor(column, i));
                names.append(quoteIdentifier(column.name));
                marks.append(QStringLiteral("?"));
                args.append(row.value(column.name));
            }
            db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoteIdentifier(info->entityName), names.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", "))),
                       args);
            written[info->entityName].append(row);
        }
    }
    return written;
}

// Rows of `written` that are missing from the file or whose stored values
// differ, one text each; empty when every row is there unchanged.
inline QStringList missingOrChangedRows(SqliteConnection &db, const QMap<QString, QList<SqlColumns>> &written)
{
    QStringList problems;
    for (auto it = written.begin(); it != written.end(); ++it) {
        for (const SqlColumns &row : it.value()) {
            const auto stored =
                db.query(QStringLiteral("SELECT * FROM %1 WHERE \"id\" = ?").arg(quoteIdentifier(it.key())),
                         {row.value("id")});
            if (stored.size() != 1) {
                problems.append(QStringLiteral("%1 id %2: %3 rows")
                                    .arg(it.key(), sqlValueDebugText(row.value("id")))
                                    .arg(stored.size()));
                continue;
            }
            for (const auto &[name, value] : row) {
                if (stored.first().value(name) != value) {
                    problems.append(QStringLiteral("%1 id %2 %3: %4 became %5")
                                        .arg(it.key(), sqlValueDebugText(row.value("id")), name,
                                             sqlValueDebugText(value),
                                             sqlValueDebugText(stored.first().value(name))));
                }
            }
        }
    }
    return problems;
}

// The shape of one table as SQLite reports it: each column's definition,
// the unique keys and the declared references, independent of column order.
struct TableShape {
    QSet<QString> columns;
    QSet<QString> uniqueKeys;
    QSet<QString> references;
    bool operator==(const TableShape &) const = default;
};

inline QString text(const SqlValue &value)
{
    return sqlValueDebugText(value);
}

inline TableShape shapeOf(SqliteConnection &db, const QString &table)
{
    TableShape shape;
    for (const auto &c : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)))) {
        shape.columns.insert(QStringList{text(c["name"]), text(c["type"]), text(c["notnull"]),
                                         text(c["dflt_value"]), text(c["pk"])}
                                 .join(QLatin1Char('|')));
    }
    for (const auto &index : db.query(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)))) {
        if (index["origin"] != SqlValue(QStringLiteral("u"))) {
            continue;
        }
        QStringList columns;
        const QString name = std::get<QString>(index["name"]);
        for (const auto &c : db.query(QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(name)))) {
            columns.append(text(c["name"]));
        }
        shape.uniqueKeys.insert(columns.join(QLatin1Char(',')));
    }
    for (const auto &r :
         db.query(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoteIdentifier(table)))) {
        shape.references.insert(
            QStringList{text(r["from"]), text(r["table"]), text(r["to"]), text(r["on_delete"])}.join(
                QLatin1Char('|')));
    }
    return shape;
}

inline QStringList tableNames(SqliteConnection &db)
{
    QStringList names;
    for (const auto &row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                   "name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        names.append(std::get<QString>(row["name"]));
    }
    return names;
}

// The tables whose shape differs between the two files, or that only one has.
inline QStringList schemaDifferences(SqliteConnection &upgraded, SqliteConnection &fresh)
{
    QStringList differences;
    const QStringList a = tableNames(upgraded);
    const QStringList b = tableNames(fresh);
    for (const auto &name : a) {
        if (!b.contains(name)) {
            differences.append(name + QStringLiteral(": not in a fresh file"));
        } else if (!(shapeOf(upgraded, name) == shapeOf(fresh, name))) {
            differences.append(name + QStringLiteral(": shape differs"));
        }
    }
    for (const auto &name : b) {
        if (!a.contains(name)) {
            differences.append(name + QStringLiteral(": missing"));
        }
    }
    return differences;
}

// The printed lines that contain `part`; one print may hold several lines.
inline QStringList linesWith(const QStringList &prints, const QString &part)
{
    QStringList found;
    for (const auto &print : prints) {
        for (const auto &line : print.split(QLatin1Char('\n'))) {
            if (line.contains(part)) {
                found.append(line);
            }
        }
    }
    return found;
}

} // namespace legacy_fixture
