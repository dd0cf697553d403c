// The query string of a REST request turned into SQL: horizontal filters
// (col=op.value with eq, neq, gt, gte, lt, lte, is, in; or=(...), and=(...),
// not.), the column list of "select", "order", "limit" and "offset", and the
// "on_conflict" target. Column names are checked against the table; values
// only ever travel as parameters cast to the column's type.
#pragma once

#include "database.h"
#include "http_reply.h"
#include "schema_catalog.h"

#include <optional>
#include <string>
#include <vector>

namespace devbackend {

// Collects statement parameters and hands out their placeholders.
class SqlParams {
public:
    std::string add(std::optional<std::string> value, const std::string &type = {});
    const PgParams &values() const { return m_values; }

private:
    PgParams m_values;
};

struct Condition {
    enum class Kind { Leaf, All, Any };
    Kind kind = Kind::Leaf;
    bool negated = false;
    std::string column;
    std::string op;
    std::string value;
    std::vector<std::string> list; // values of "in"
    std::vector<Condition> children;
};

class RestQuery {
public:
    // Throws RestError (400) on anything it cannot parse or a column the table
    // does not have. role decides what "*" stands for: the columns it may
    // read (a column it may not read, named, is refused by the database).
    RestQuery(const TableInfo &table, const QueryParams &params, RequestRole role);

    // SQL condition over alias "t"; "TRUE" without filters.
    std::string whereSql(SqlParams &params) const;
    // Columns of "select" over alias "t" (for "*" every column the role may
    // read). For the answer of a select (ownRows), also the columns the role
    // reads on the caller's own row only (OwnRowColumn), with a marker of
    // that row; rowJsonSql() then leaves them out of the other rows.
    std::string selectSql(bool ownRows = false) const;
    // The JSON of one answer row over alias "x" of a select built with
    // selectSql(true).
    std::string rowJsonSql() const;
    // Every column the role may read, over alias "t": what a write returns.
    std::string returningSql() const;
    // " ORDER BY ..." or empty.
    std::string orderSql() const;

    std::optional<long long> limit() const { return m_limit; }
    std::optional<long long> offset() const { return m_offset; }
    const std::vector<std::string> &onConflict() const { return m_onConflict; }
    // The payload keys an insert takes ("columns"), when the request names
    // them: the other keys of its objects are ignored and the objects need
    // not all carry the same keys. Checked against the table by the insert.
    const std::optional<std::vector<std::string>> &payloadColumns() const { return m_payloadColumns; }

private:
    const ColumnInfo &requireColumn(const std::string &name) const;
    // The own-row columns of the role that the select names (or "*" stands for).
    std::vector<const OwnRowColumn *> selectedOwnRowColumns() const;
    std::string conditionSql(const Condition &condition, SqlParams &params) const;

    const TableInfo &m_table;
    const RequestRole m_role;
    std::vector<Condition> m_conditions;
    std::vector<std::string> m_select; // empty: all columns
    std::vector<std::string> m_order;  // SQL terms
    std::optional<long long> m_limit;
    std::optional<long long> m_offset;
    std::vector<std::string> m_onConflict;
    std::optional<std::vector<std::string>> m_payloadColumns;
};

// Parsing steps, exposed for their own tests.
namespace rest_syntax {
// Splits at commas outside parentheses and double quotes.
std::vector<std::string> splitTopLevel(const std::string &text);
// Removes surrounding double quotes and backslash escapes.
std::string unquote(const std::string &text);
// "op.value" or "not.op.value" for one column.
Condition parseFilter(const std::string &column, const std::string &expression, bool quotedValues);
// "(item,item,...)" of an or/and group.
Condition parseGroup(Condition::Kind kind, bool negated, const std::string &text);
} // namespace rest_syntax

} // namespace devbackend
