// Catalogue queries.
#include "schema_catalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace devbackend {

// Copies the tables, columns, primary keys and callable functions of schema "public" from
// PostgreSQL's catalogue into two maps, then answers name lookups from memory. load() has to run
// first; until then lookups yield null or an empty list. The pointers that table() and procedure()
// return point into those maps, so another load() invalidates them. The role helpers turn a
// RequestRole into a database role name, its own-row columns and its readable columns. load()
// repeats the same role names as literals in its SQL, so renaming a role means changing both
// places.
const char *requestRoleName(RequestRole role)
{
    switch (role) {
    case RequestRole::Client:
        return "devbackend_client";
    case RequestRole::Technician:
        return "devbackend_technician";
    case RequestRole::Api:
        break;
    }
    return "devbackend_api";
}

// Returns references to function-local statics, so pointers to the entries stay valid for the
// whole run. The SQL fragments rely on the statement binding alias "t" to the named table.
// Wrapping each function call in an uncorrelated SELECT lets PostgreSQL evaluate it once per
// statement instead of once per row.
const std::vector<OwnRowColumn> &ownRowColumns(RequestRole role)
{
    // A technician's device signs its own user in offline with its own hash.
    static const std::vector<OwnRowColumn> technician = {
        {"technicians", "login_password", "t.id = (SELECT auth.request_technician())",
         "(SELECT auth.own_technician_login_password())"},
    };
    static const std::vector<OwnRowColumn> none;
    return role == RequestRole::Technician ? technician : none;
}

std::vector<std::string> TableInfo::readableColumns(RequestRole role) const
{
    std::vector<std::string> names;
    for (const ColumnInfo &column : columns) {
        // The two restricted roles use the flags load() took from the database's own privileges.
        // The Api role gets every column without a check.
        const bool readable = role == RequestRole::Client       ? column.clientMayRead
                              : role == RequestRole::Technician ? column.technicianMayRead
                                                                : true;
        if (readable) {
            names.push_back(column.name);
        }
    }
    return names;
}

// The match is exact and case-sensitive. The pointer refers to an element of columns and is valid
// only while that vector is unchanged; null means no such column.
const ColumnInfo *TableInfo::column(const std::string &name) const
{
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const ColumnInfo &column) { return column.name == name; });
    return found == columns.end() ? nullptr : &*found;
}

void SchemaCatalog::load(PgConnection &connection)
{
    // Emptying both maps first makes a repeated load replace the old entries; otherwise columns,
    // key parts and functions would be appended twice.
    m_tables.clear();
    m_procedures.clear();

    // Relation kinds 'r' and 'p' are ordinary and partitioned tables, so views are not listed.
    // System columns have attnum below 1, and dropped columns keep a catalogue row, hence the two
    // extra conditions.
    const PgResult columns = connection.exec(
        "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod),"
        " has_column_privilege('devbackend_client', c.oid, a.attnum, 'SELECT'),"
        " has_column_privilege('devbackend_technician', c.oid, a.attnum, 'SELECT') "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.oid "
        "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY c.relname, a.attnum");
    for (int row = 0; row < columns.rows(); ++row) {
        // The first row of a table creates its entry and later rows append to it, so the ORDER BY
        // on attnum is what gives columns their creation order.
        TableInfo &table = m_tables[columns.value(row, 0)];
        table.name = columns.value(row, 0);
        table.columns.push_back({columns.value(row, 1), columns.value(row, 2), columns.value(row, 3) == "t",
                                 columns.value(row, 4) == "t"});
    }

    // WITH ORDINALITY numbers the index columns, so a key declared as (b, a) is stored as b, a
    // even if a was created first. A table without a primary key keeps an empty list.
    const PgResult keys =
        connection.exec("SELECT c.relname, a.attname "
                        "FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                        "JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "JOIN LATERAL unnest(i.indkey) WITH ORDINALITY k(attnum, position) ON true "
                        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
                        "WHERE n.nspname = 'public' AND i.indisprimary ORDER BY c.relname, k.position");
    for (int row = 0; row < keys.rows(); ++row) {
        m_tables[keys.value(row, 0)].primaryKey.push_back(keys.value(row, 1));
    }

    // Kind 'f' leaves out aggregates, window functions and procedures run with CALL. Both arrays
    // travel as JSON in one text cell, and coalesce turns a missing array into an empty one.
    const PgResult procedures = connection.exec(
        "SELECT p.proname, p.proretset, json_build_object("
        "  'names', coalesce(to_json(p.proargnames), '[]'::json),"
        "  'types', (SELECT coalesce(json_agg(format_type(t.oid, NULL) ORDER BY t.position), '[]'::json)"
        "            FROM unnest(p.proargtypes::oid[]) WITH ORDINALITY t(oid, position)))::text "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'public' AND p.prokind = 'f' "
        "AND has_function_privilege('devbackend_api', p.oid, 'EXECUTE')");
    for (int row = 0; row < procedures.rows(); ++row) {
        ProcedureInfo procedure;
        procedure.name = procedures.value(row, 0);
        procedure.returnsSet = procedures.value(row, 1) == "t";
        const QJsonObject signature =
            QJsonDocument::fromJson(QByteArray::fromStdString(procedures.value(row, 2))).object();
        const QJsonArray names = signature.value("names").toArray();
        const QJsonArray types = signature.value("types").toArray();
        // The types decide the count, because proargtypes holds input arguments only while
        // proargnames also lists output columns. For f(a integer) returning TABLE(b text), names
        // is [a, b] and types is [integer], so just a is stored.
        for (qsizetype i = 0; i < types.size(); ++i) {
            procedure.arguments.push_back(
                {names.at(i).toString().toStdString(), types.at(i).toString().toStdString()});
        }
        // The multimap keeps overloads side by side under one name. The key is copied before the
        // moved value is taken over, because a pair builds its first member first.
        m_procedures.emplace(procedure.name, std::move(procedure));
    }
}

const TableInfo *SchemaCatalog::table(const std::string &name) const
{
    const auto found = m_tables.find(name);
    return found == m_tables.end() ? nullptr : &found->second;
}

std::vector<std::string> SchemaCatalog::tableNames() const
{
    std::vector<std::string> names;
    for (const auto &[name, table] : m_tables) {
        names.push_back(name);
    }
    return names;
}

// Overloads are told apart by their argument names alone; types play no part. Both lists are
// sorted before comparing, so the order in the request does not matter: {b, a} finds f(a, b) but
// not f(a).
const ProcedureInfo *SchemaCatalog::procedure(const std::string &name,
                                              const std::vector<std::string> &argumentNames) const
{
    std::vector<std::string> wanted = argumentNames;
    std::sort(wanted.begin(), wanted.end());
    const auto [first, last] = m_procedures.equal_range(name);
    for (auto it = first; it != last; ++it) {
        std::vector<std::string> have;
        for (const ColumnInfo &argument : it->second.arguments) {
            have.push_back(argument.name);
        }
        std::sort(have.begin(), have.end());
        if (have == wanted) {
            return &it->second;
        }
    }
    return nullptr;
}

} // namespace devbackend
