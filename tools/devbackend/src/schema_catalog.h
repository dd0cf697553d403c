// What the REST layer may name: the tables of schema "public" with their
// columns, column types and primary keys, and the procedures the request role
// may execute. Read once from the database's own catalogue at start-up;
// every table, column and procedure name in a request is checked against it.
#pragma once

#include "database.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

struct ColumnInfo {
    std::string name;
    std::string type; // as format_type prints it, e.g. "timestamp without time zone"
    // Whether the request roles of clients and of technicians may read it
    // (neither reads other accounts' password columns).
    bool clientMayRead = true;
    bool technicianMayRead = true;
};

// The database role a request runs as: devbackend_client for a client,
// devbackend_technician for a technician, devbackend_api for everyone else.
enum class RequestRole { Api, Client, Technician };
const char *requestRoleName(RequestRole role);

// A column that a request role may not read, but reads on the caller's own
// row: a select answers it there through a function of schema.sql that
// reads the caller's own value, and leaves it out of every other row.
struct OwnRowColumn {
    std::string table;
    std::string column;
    std::string ownRow; // SQL over alias "t": the row is the caller's own
    std::string value;  // SQL: the caller's own value
};
// The own-row columns of that role.
const std::vector<OwnRowColumn> &ownRowColumns(RequestRole role);

struct TableInfo {
    std::string name;
    std::vector<ColumnInfo> columns; // in creation order
    std::vector<std::string> primaryKey;

    const ColumnInfo *column(const std::string &name) const;
    // The columns that role may read, in creation order.
    std::vector<std::string> readableColumns(RequestRole role) const;
};

struct ProcedureInfo {
    std::string name;
    std::vector<ColumnInfo> arguments; // name and type of each argument
    bool returnsSet = false;
};

class SchemaCatalog {
public:
    void load(PgConnection &connection);

    const TableInfo *table(const std::string &name) const;
    std::vector<std::string> tableNames() const;
    // The procedure of that name whose argument names are exactly these.
    const ProcedureInfo *procedure(const std::string &name,
                                   const std::vector<std::string> &argumentNames) const;

private:
    std::map<std::string, TableInfo> m_tables;
    std::multimap<std::string, ProcedureInfo> m_procedures;
};

} // namespace devbackend
