// Parsing of the REST query syntax into parameterised SQL.
#include "rest_query.h"

#include "ascii.h"
#include "http_reply.h"

#include <algorithm>
#include <map>

namespace devbackend {

namespace {

// The comparison operators of the filter syntax and their SQL.
const std::map<std::string, std::string> kComparisons = {{"eq", "="},   {"neq", "<>"}, {"gt", ">"},
                                                         {"gte", ">="}, {"lt", "<"},   {"lte", "<="}};

// Doesn't return, so code after a call can rely on the condition just checked.
[[noreturn]] void parseError(const std::string &what, const std::string &text)
{
    throw RestError(400, "PGRST100", "failed to parse " + what, "unexpected input: " + text);
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // Only spaces are stripped. For two spaces, id and one space, first is 2 and the last
    // non-space 3, so 3 - 2 + 1 = 2 characters remain.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<long long> parseCount(const std::string &name, const std::string &text)
{
    const std::optional<long long> count = ascii::parseDigits(text);
    // Twelve digits allow at most 999,999,999,999, which leaves ample room in a long long when
    // select() adds the row count to the offset.
    if (!count || text.size() > 12) {
        parseError(name, text);
    }
    return count;
}

std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> items;
    for (const std::string &item : rest_syntax::splitTopLevel(text)) {
        items.push_back(trimmed(item));
    }
    return items;
}

} // namespace

namespace rest_syntax {

// Splits at commas outside quotes and brackets: a,"b,c",or(d,e) gives a, then "b,c", then or(d,e).
// Quotes and backslashes stay in the parts, because nested groups are split again and unquote()
// needs them at the end. Empty text gives one empty part, not none.
std::vector<std::string> splitTopLevel(const std::string &text)
{
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            current += c;
            // The escaped character is copied along with its backslash, so an escaped quote
            // doesn't end the quoted stretch.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted || depth != 0) {
        parseError("list", text);
    }
    parts.push_back(current);
    return parts;
}

std::string unquote(const std::string &text)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return text;
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // The bound keeps an escape from reaching the closing quote, which is the last character;
        // a backslash right before it is taken literally.
        if (text[i] == '\\' && i + 2 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// Reads an optional not., an operator and a value. Only the first dot after the operator
// separates, so not.eq.a.b means not equal to a.b. Quotes around a single value are removed only
// for filters inside a group, where they protect commas and brackets; in a plain parameter they
// belong to the value. List items are unquoted in both cases.
Condition parseFilter(const std::string &column, const std::string &expression, bool quotedValues)
{
    Condition condition;
    condition.column = column;
    std::string rest = expression;
    if (rest.rfind("not.", 0) == 0) {
        condition.negated = true;
        rest = rest.substr(4);
    }
    const auto dot = rest.find('.');
    if (dot == std::string::npos) {
        parseError("filter", expression);
    }
    condition.op = rest.substr(0, dot);
    const std::string value = rest.substr(dot + 1);
    if (kComparisons.count(condition.op) != 0) {
        condition.value = quotedValues ? unquote(value) : value;
    } else if (condition.op == "is") {
        // These words go into the SQL as keywords rather than as parameters, so nothing but the
        // four listed may pass.
        const std::string lowered = ascii::lower(value);
        if (lowered != "null" && lowered != "true" && lowered != "false" && lowered != "unknown") {
            parseError("filter", expression);
        }
        condition.value = lowered;
    } else if (condition.op == "in") {
        if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
            parseError("filter", expression);
        }
        const std::string inner = value.substr(1, value.size() - 2);
        // splitTopLevel() would turn empty brackets into one empty item. Skipping it leaves the
        // list empty, which conditionSql() writes as FALSE.
        if (!inner.empty()) {
            for (const std::string &item : splitTopLevel(inner)) {
                condition.list.push_back(unquote(item));
            }
        }
    } else {
        parseError("filter", expression);
    }
    return condition;
}

// Expects the text with its outer brackets and calls itself for nested groups. In
// (a.eq.1,not.and(b.gt.2,c.is.null)) the first item becomes a leaf and the second a negated group
// with two leaves.
Condition parseGroup(Condition::Kind kind, bool negated, const std::string &text)
{
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        parseError("logic tree", text);
    }
    Condition group;
    group.kind = kind;
    group.negated = negated;
    for (std::string item : splitTopLevel(text.substr(1, text.size() - 2))) {
        bool itemNegated = false;
        // A leading not. is removed only before a nested group. A negated filter has it after the
        // column, as in a.not.eq.1, where parseFilter() handles it.
        if (item.rfind("not.", 0) == 0 && (item.rfind("not.and(", 0) == 0 || item.rfind("not.or(", 0) == 0)) {
            itemNegated = true;
            item = item.substr(4);
        }
        if (item.rfind("and(", 0) == 0) {
            // Cuts off the word but keeps the opening bracket, which the nested call checks for.
            group.children.push_back(parseGroup(Condition::Kind::All, itemNegated, item.substr(3)));
        } else if (item.rfind("or(", 0) == 0) {
            group.children.push_back(parseGroup(Condition::Kind::Any, itemNegated, item.substr(2)));
        } else {
            const auto dot = item.find('.');
            if (dot == std::string::npos || dot == 0) {
                parseError("logic tree", text);
            }
            group.children.push_back(parseFilter(item.substr(0, dot), item.substr(dot + 1), true));
        }
    }
    return group;
}

} // namespace rest_syntax

// Returns the placeholder for the value just added, counted from 1: a second value of type integer
// gives $2::integer. The type goes into the SQL unquoted, so it must come from the catalog or a
// literal, never from the request.
std::string SqlParams::add(std::optional<std::string> value, const std::string &type)
{
    m_values.push_back(std::move(value));
    std::string placeholder = "$" + std::to_string(m_values.size());
    if (!type.empty()) {
        placeholder += "::" + type;
    }
    return placeholder;
}

RestQuery::RestQuery(const TableInfo &table, const QueryParams &params, RequestRole role)
    : m_table(table), m_role(role)
{
    // Any key that isn't one of the reserved words is taken as a filter on a column. A column that
    // shares a reserved name, such as limit, can therefore be filtered only inside an and or or
    // group.
    for (const auto &[key, value] : params) {
        if (key == "select") {
            // A star leaves m_select empty, which selectSql() takes to mean every column the role
            // can read.
            if (trimmed(value) != "*") {
                for (const std::string &name : splitList(value)) {
                    m_select.push_back(requireColumn(name).name);
                }
            }
        } else if (key == "order") {
            for (const std::string &item : splitList(value)) {
                std::vector<std::string> parts;
                std::size_t start = 0;
                for (std::size_t dot; (dot = item.find('.', start)) != std::string::npos; start = dot + 1) {
                    parts.push_back(item.substr(start, dot - start));
                }
                parts.push_back(item.substr(start));
                // The term is built from the catalog's name and fixed keywords only:
                // name.desc.nullslast becomes t.name DESC NULLS LAST, with the name quoted.
                std::string term = "t." + quoteIdentifier(requireColumn(parts[0]).name);
                for (std::size_t i = 1; i < parts.size(); ++i) {
                    if (parts[i] == "asc") {
                        term += " ASC";
                    } else if (parts[i] == "desc") {
                        term += " DESC";
                    } else if (parts[i] == "nullsfirst") {
                        term += " NULLS FIRST";
                    } else if (parts[i] == "nullslast") {
                        term += " NULLS LAST";
                    } else {
                        parseError("order", value);
                    }
                }
                m_order.push_back(term);
            }
        } else if (key == "limit") {
            m_limit = parseCount("limit", value);
        } else if (key == "offset") {
            m_offset = parseCount("offset", value);
        } else if (key == "columns") {
            // These names aren't checked against the table here; parseWriteBody() does that when a
            // body is written and reports an unknown one with its own error code.
            std::vector<std::string> names;
            for (const std::string &name : splitList(value)) {
                if (name.empty()) {
                    parseError("columns", value);
                }
                names.push_back(rest_syntax::unquote(name));
            }
            m_payloadColumns = std::move(names);
        } else if (key == "on_conflict") {
            for (const std::string &name : splitList(value)) {
                m_onConflict.push_back(requireColumn(name).name);
            }
        } else if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
            const bool negated = key.rfind("not.", 0) == 0;
            const bool any = key.substr(negated ? 4 : 0) == "or";
            // Groups join the plain filters in one list, and whereSql() requires all of them to
            // hold.
            m_conditions.push_back(
                rest_syntax::parseGroup(any ? Condition::Kind::Any : Condition::Kind::All, negated, value));
        } else {
            m_conditions.push_back(rest_syntax::parseFilter(key, value, false));
        }
    }
    // Validate every column named in the filters now, so that errors surface
    // before any statement runs.
    SqlParams unused;
    whereSql(unused);
}

// Callers continue with the catalog entry instead of the request's text, so its name and type are
// what reach the SQL.
const ColumnInfo &RestQuery::requireColumn(const std::string &name) const
{
    const ColumnInfo *column = m_table.column(name);
    if (column == nullptr) {
        throw RestError(400, "42703", "column " + m_table.name + "." + name + " does not exist");
    }
    return *column;
}

// Writes the SQL and adds its values to params in the same pass, so the placeholders match that
// list alone. or=(a.eq.1,b.is.null) gives (t.a = $1 OR t.b IS NULL), with names quoted and $1 cast
// to the type of a.
std::string RestQuery::conditionSql(const Condition &condition, SqlParams &params) const
{
    std::string sql;
    if (condition.kind == Condition::Kind::Leaf) {
        const ColumnInfo &column = requireColumn(condition.column);
        const std::string target = "t." + quoteIdentifier(column.name);
        if (condition.op == "is") {
            sql = target + " IS " + ascii::upper(condition.value);
        } else if (condition.op == "in") {
            if (condition.list.empty()) {
                // IN with empty brackets isn't valid SQL; no value can be in an empty list, so the
                // condition is simply false, and true when negated.
                sql = "FALSE";
            } else {
                sql = target + " IN (";
                for (std::size_t i = 0; i < condition.list.size(); ++i) {
                    sql += (i == 0 ? "" : ", ") + params.add(condition.list[i], column.type);
                }
                sql += ")";
            }
        } else {
            // at() finds every operator that gets here, because parseFilter() accepts only those
            // of the map besides is and in.
            sql =
                target + " " + kComparisons.at(condition.op) + " " + params.add(condition.value, column.type);
        }
    } else {
        const std::string joiner = condition.kind == Condition::Kind::All ? " AND " : " OR ";
        // The brackets keep an OR together when whereSql() joins the group to other conditions
        // with AND, which binds tighter.
        sql = "(";
        for (std::size_t i = 0; i < condition.children.size(); ++i) {
            sql += (i == 0 ? "" : joiner) + conditionSql(condition.children[i], params);
        }
        sql += ")";
    }
    // NOT of null is null, so a row whose column is null matches neither a comparison nor its
    // negation.
    return condition.negated ? "NOT (" + sql + ")" : sql;
}

std::string RestQuery::whereSql(SqlParams &params) const
{
    if (m_conditions.empty()) {
        // Lets callers write WHERE unconditionally.
        return "TRUE";
    }
    std::string sql;
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        sql += (i == 0 ? "" : " AND ") + conditionSql(m_conditions[i], params);
    }
    return sql;
}

namespace {

std::string columnsOfT(const std::vector<std::string> &names)
{
    std::string sql;
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += (i == 0 ? "t." : ", t.") + quoteIdentifier(names[i]);
    }
    return sql;
}

} // namespace

namespace {

// An extra column that selectSql() adds when asked for own rows, and that rowJsonSql() tests and
// then removes. The two must be used together, or the marker would show up in the answer.
const char *const kOwnRowMarker = "__own_row";

} // namespace

std::vector<const OwnRowColumn *> RestQuery::selectedOwnRowColumns() const
{
    std::vector<const OwnRowColumn *> selected;
    for (const OwnRowColumn &own : ownRowColumns(m_role)) {
        if (own.table == m_table.name &&
            (m_select.empty() || std::find(m_select.begin(), m_select.end(), own.column) != m_select.end())) {
            selected.push_back(&own);
        }
    }
    return selected;
}

std::string RestQuery::selectSql(bool ownRows) const
{
    const std::vector<const OwnRowColumn *> own =
        ownRows ? selectedOwnRowColumns() : std::vector<const OwnRowColumn *>();
    if (own.empty()) {
        return m_select.empty() ? returningSql() : columnsOfT(m_select);
    }
    // The own-row columns in their place among the others, from the
    // caller's own value; the column itself is never read.
    std::vector<std::string> names = m_select.empty() ? m_table.readableColumns(m_role) : m_select;
    std::string sql;
    for (const std::string &name : names) {
        const auto found = std::find_if(own.begin(), own.end(),
                                        [&](const OwnRowColumn *column) { return column->column == name; });
        sql += (sql.empty() ? "" : ", ") + (found == own.end()
                                                ? "t." + quoteIdentifier(name)
                                                : (*found)->value + " AS " + quoteIdentifier(name));
    }
    // With an explicit select list the loop has already put each own-row column in its place;
    // without one they are appended here.
    if (m_select.empty()) {
        for (const OwnRowColumn *column : own) {
            sql += ", " + column->value + " AS " + quoteIdentifier(column->column);
        }
    }
    // The own-row columns of one table share their row condition.
    return sql + ", (" + own.front()->ownRow + ") AS " + kOwnRowMarker;
}

std::string RestQuery::rowJsonSql() const
{
    const std::vector<const OwnRowColumn *> own = selectedOwnRowColumns();
    if (own.empty()) {
        return "x";
    }
    std::string others = std::string("'") + kOwnRowMarker + "'";
    for (const OwnRowColumn *column : own) {
        // Names of this file's own table, never text from a request.
        others += ", '" + column->column + "'";
    }
    // On the caller's own row just the marker is removed. On other rows the own-row columns go
    // too, so their keys are absent rather than null. A marker that is null takes the ELSE branch
    // and hides them as well.
    return std::string("CASE WHEN x.") + kOwnRowMarker + " THEN to_jsonb(x) - '" + kOwnRowMarker +
           "' ELSE to_jsonb(x) - ARRAY[" + others + "] END";
}

std::string RestQuery::returningSql() const
{
    // Lists the readable columns instead of a star, because RETURNING needs the read privilege for
    // every column it names.
    return columnsOfT(m_table.readableColumns(m_role));
}

std::string RestQuery::orderSql() const
{
    if (m_order.empty()) {
        return {};
    }
    // Begins with a space because select() appends it straight after the WHERE condition.
    std::string sql = " ORDER BY ";
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        sql += (i == 0 ? "" : ", ") + m_order[i];
    }
    return sql;
}

} // namespace devbackend
