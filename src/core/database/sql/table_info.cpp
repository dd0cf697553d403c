// SQL text of table and column definitions.
#include "core/database/sql/table_info.h"

// Writes the SQL for tables and columns from their descriptions. Column definitions are assembled
// first and createTableSql() joins them with the table's keys, while addColumnSql() uses the same
// definition for an existing table. Names pass through quoteIdentifier(), which doubles inner
// quotes, so a"b becomes "a""b"; defaults and constraints go in as raw SQL.
QString quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The alias is written only when it differs from the real name, giving "t" AS "a" or just "t".
QString tableReferenceSql(const TableInfo &table)
{
    QString sql = quoteIdentifier(table.entityName);
    if (!table.aliasedName.isEmpty() && table.aliasedName != table.entityName) {
        sql += QStringLiteral(" AS ") + quoteIdentifier(table.aliasedName);
    }
    return sql;
}

QString ColumnInfo::sqlType() const
{
    switch (kind) {
    case ColumnKind::Int:
    case ColumnKind::Bool:
    case ColumnKind::DateTime:
        return QStringLiteral("INTEGER");
    case ColumnKind::Double:
        return QStringLiteral("REAL");
    case ColumnKind::Text:
    case ColumnKind::Enum:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

bool ColumnInfo::isAutoIncrement() const
{
    return constraint.contains(QLatin1String("PRIMARY KEY AUTOINCREMENT"), Qt::CaseInsensitive);
}

bool ColumnInfo::isRequiredOnInsert() const
{
    // A column may be left out when something else supplies its value: null, the SQL default, a
    // client default, or SQLite itself for a row key or autoincrement column.
    return !nullable && !sqlDefault && clientDefault == ClientDefault::None && !rowKey && !isAutoIncrement();
}

QString ColumnInfo::definitionSql() const
{
    QString sql = quoteIdentifier(name) + QLatin1Char(' ') + sqlType();
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (sqlDefault) {
        // The default is spliced in unchanged, so a text default must bring its own SQL quotes.
        sql += QStringLiteral(" DEFAULT ") + *sqlDefault;
    }
    if (!constraint.isEmpty()) {
        sql += QLatin1Char(' ') + constraint;
    }
    if (kind == ColumnKind::Bool) {
        // SQLite has no boolean type, so the check keeps other numbers out of the INTEGER column.
        sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoteIdentifier(name));
    }
    return sql;
}

// Matches the exact case and gives null when nothing matches. The pointer leads into columns and
// lasts only while that list is unchanged.
const ColumnInfo *TableInfo::column(const QString &name) const
{
    for (const auto &c : columns) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    for (const auto &c : columns) {
        names.append(c.name);
    }
    return names;
}

static QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const auto &n : names) {
        quoted.append(quoteIdentifier(n));
    }
    return quoted.join(QStringLiteral(", "));
}

QString TableInfo::createTableSql() const
{
    QStringList definitions;
    bool hasAutoIncrement = false;
    for (const auto &c : columns) {
        definitions.append(c.definitionSql());
        hasAutoIncrement = hasAutoIncrement || c.isAutoIncrement();
    }
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(entityName) + QStringLiteral(" (") +
                  definitions.join(QStringLiteral(", "));
    // An autoincrement column already declares the primary key in its own definition, and SQLite
    // rejects a second one.
    if (!hasAutoIncrement && !primaryKey.isEmpty()) {
        sql += QStringLiteral(", PRIMARY KEY (") + quotedList(primaryKey) + QLatin1Char(')');
    }
    for (const auto &key : uniqueKeys) {
        sql += QStringLiteral(", UNIQUE (") + quotedList(key) + QLatin1Char(')');
    }
    sql += QStringLiteral(");");
    return sql;
}

// SQLite refuses an added column that is NOT NULL without a non-null default, or that is PRIMARY
// KEY or UNIQUE.
QString TableInfo::addColumnSql(const ColumnInfo &column) const
{
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(entityName) + QStringLiteral(" ADD COLUMN ") +
           column.definitionSql();
}

// Only the alias changes; entityName stays, so the copy still refers to the same stored table.
TableInfo TableInfo::createAlias(const QString &alias) const
{
    TableInfo copy = *this;
    copy.aliasedName = alias;
    return copy;
}
