// Metadata of a table as its declaration gives it: the columns in creation
// order with their kinds, defaults and checks, the keys, and the SQL text
// that creates the table or adds a column. The generated table descriptions
// hold one TableInfo each; statement building, validation and the opening of
// the database work from it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class ColumnKind { Int, Text, Bool, DateTime, Double, Enum };

// Filled at insert time by the program when the insert carries no value.
enum class ClientDefault { None, SyncId };

struct ColumnInfo {
    QString name{};  // SQL name, snake_case
    QString field{}; // field name of the row class and companion
    ColumnKind kind = ColumnKind::Int;
    bool nullable = false;
    // SQL text of the default as it appears after DEFAULT, if any.
    std::optional<QString> sqlDefault{};
    ClientDefault clientDefault = ClientDefault::None;
    // Appended unchanged to the column definition ("PRIMARY KEY AUTOINCREMENT", "REFERENCES ...").
    QString constraint{};
    // Length limits of a text column in UTF-16 code units, checked before a write.
    std::optional<int> minLength{};
    std::optional<int> maxLength{};
    // Name of the enumeration type of an Enum column.
    QString enumType{};
    // The table's lone INTEGER primary key, SQLite's row id: filled by SQLite
    // when an insert leaves it out.
    bool rowKey = false;

    QString sqlType() const;
    bool isAutoIncrement() const;
    // Not nullable and filled by nothing else: an insert must carry it.
    bool isRequiredOnInsert() const;
    // "\"name\" TYPE NOT NULL DEFAULT x constraint", as CREATE TABLE and ADD COLUMN use it.
    QString definitionSql() const;
};

struct TableInfo {
    QString entityName{};  // the SQL table name
    QString aliasedName{}; // entityName, or the alias of a copy from createAlias
    QList<ColumnInfo> columns{};
    QStringList primaryKey{};
    QList<QStringList> uniqueKeys{};

    const ColumnInfo *column(const QString &name) const;
    QStringList columnNames() const;
    // CREATE TABLE IF NOT EXISTS text of the table under its entity name.
    QString createTableSql() const;
    // ALTER TABLE ... ADD COLUMN text for one column of this table.
    QString addColumnSql(const ColumnInfo &column) const;
    // The same table under another name.
    TableInfo createAlias(const QString &alias) const;
};

// A declared REFERENCES clause: the child column points at the parent.
enum class ReferenceAction { None, Cascade, SetNull };

struct TableReference {
    QString childTable{};
    QString childColumn{};
    QString parentTable{};
    QString parentColumn{};
    ReferenceAction onDelete = ReferenceAction::None;
};

// Double-quoted SQL identifier.
QString quoteIdentifier(const QString &name);

// The table as a statement names it: "entity", or "entity" AS "alias".
QString tableReferenceSql(const TableInfo &table);
