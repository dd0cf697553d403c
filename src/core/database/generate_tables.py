#!/usr/bin/env python3
"""Turns the table declarations (tables/<table>.json, format in
tables/README.md) into C++: one header and source per table (row class,
companion, table description), the enumerations with their name tables, the
registry of the existing tables with their declared references, and the
accessor base of AppDatabase.

Run by the build; the output lives in the build tree. A declaration that
does not follow the format stops the build with a message naming the file
and what is wrong. Files are rewritten only when their content changes, so
an unrelated declaration edit does not rebuild every table.
"""

import argparse
import json
import os
import re
import sys

KINDS = {
    # kind: (C++ type, default member initializer, ColumnKind)
    "int": ("qint64", " = 0", "Int"),
    "text": ("QString", "{}", "Text"),
    "bool": ("bool", " = false", "Bool"),
    "datetime": ("QDateTime", "{}", "DateTime"),
    "double": ("double", " = 0.0", "Double"),
    "enum": (None, None, "Enum"),
}
TABLE_KEYS = {"table", "rowClass", "companion", "description", "accessor", "copyWith", "columns", "primaryKey",
              "uniqueKeys"}
REQUIRED_TABLE_KEYS = TABLE_KEYS - {"copyWith"}
COLUMN_KEYS = {"name", "field", "kind", "enum", "nullable", "sqlDefault", "clientDefault", "constraint", "minLength",
               "maxLength"}
CURRENT_TIME_SQL = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"
REFERENCE_RE = re.compile(
    r'REFERENCES\s+"?(\w+)"?\s*\(\s*"?(\w+)"?\s*\)(?:\s+ON\s+DELETE\s+(CASCADE|SET\s+NULL|SET\s+DEFAULT|RESTRICT|NO\s+ACTION))?',
    re.IGNORECASE)
SNAKE_RE = re.compile(r"^[a-z][a-z0-9_]*$")
IDENT_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false float for friend goto if
inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public
register reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq signals slots emit foreach forever""".split())
# Member names of the generated classes that a field must not take.
RESERVED_MEMBERS = {"Table", "Row", "Companion", "InsertOptions", "fromRow", "fromCursor", "fromValues", "toColumns",
                    "writeValues", "carriedMask", "toJson", "toString", "hash",
                    "copyWith", "insert", "tableInfo", "entityName", "aliasedName", "aliasedInfo", "createAlias",
                    "map", "validateIntegrity", "database", "m_aliasedName", "m_database"}


class DeclarationError(Exception):
    pass


def camel(name):
    parts = name.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def cpp_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    return 'QStringLiteral("%s")' % escaped


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except json.JSONDecodeError as e:
        raise DeclarationError("%s: malformed JSON: %s" % (path, e))
    except OSError as e:
        raise DeclarationError("%s: cannot read: %s" % (path, e))


def load_enums(path):
    data = load_json(path)
    if not isinstance(data, dict) or not isinstance(data.get("enums"), list):
        raise DeclarationError('%s: expected {"enums": [...]}' % path)
    enums = []
    seen = set()
    for i, e in enumerate(data["enums"]):
        where = "%s: enumeration %d" % (path, i + 1)
        if not isinstance(e, dict) or set(e) != {"name", "values"}:
            raise DeclarationError('%s: expected {"name": ..., "values": [...]}' % where)
        name, values = e["name"], e["values"]
        if not isinstance(name, str) or not IDENT_RE.match(name) or name in seen:
            raise DeclarationError("%s: bad or repeated name %r" % (where, name))
        if not isinstance(values, list) or not values or not all(isinstance(v, str) and IDENT_RE.match(v)
                                                                    for v in values):
            raise DeclarationError("%s (%s): values must be a non-empty list of identifiers" % (where, name))
        if len(set(values)) != len(values) or any(v in CPP_KEYWORDS for v in values):
            raise DeclarationError("%s (%s): repeated value or C++ keyword among the values" % (where, name))
        seen.add(name)
        enums.append((name, values))
    return enums


def load_registry(path):
    data = load_json(path)
    tables = data.get("tables") if isinstance(data, dict) else None
    if not isinstance(tables, list) or not all(isinstance(t, str) and SNAKE_RE.match(t) for t in tables):
        raise DeclarationError('%s: expected {"tables": ["snake_case_name", ...]}' % path)
    if len(set(tables)) != len(tables):
        raise DeclarationError("%s: a table is listed twice" % path)
    return tables


def check_identifier(value, where, what):
    if not isinstance(value, str) or not IDENT_RE.match(value) or value in CPP_KEYWORDS:
        raise DeclarationError("%s: %s must be a C++ identifier, got %r" % (where, what, value))


def load_table(path, enum_names, registry):
    d = load_json(path)
    if not isinstance(d, dict):
        raise DeclarationError("%s: expected a JSON object" % path)
    unknown = set(d) - TABLE_KEYS
    if unknown:
        raise DeclarationError("%s: unknown keys %s" % (path, sorted(unknown)))
    missing = REQUIRED_TABLE_KEYS - set(d)
    if missing:
        raise DeclarationError("%s: missing keys %s" % (path, sorted(missing)))
    stem = os.path.splitext(os.path.basename(path))[0]
    if d["table"] != stem:
        raise DeclarationError('%s: "table" is %r but the file is named after %r' % (path, d["table"], stem))
    if stem not in registry:
        raise DeclarationError("%s: table %r is not listed in registry.json" % (path, stem))
    for key in ("rowClass", "companion", "description", "accessor"):
        check_identifier(d[key], path, '"%s"' % key)

    columns = d["columns"]
    if not isinstance(columns, list) or not columns:
        raise DeclarationError('%s: "columns" must be a non-empty list' % path)
    names, fields = set(), set()
    parsed = []
    for i, c in enumerate(columns):
        where = "%s: column %d" % (path, i + 1)
        if not isinstance(c, dict):
            raise DeclarationError("%s: expected an object" % where)
        if "name" in c:
            where += " (%s)" % c["name"]
        unknown = set(c) - COLUMN_KEYS
        if unknown:
            raise DeclarationError("%s: unknown keys %s" % (where, sorted(unknown)))
        name = c.get("name")
        if not isinstance(name, str) or not SNAKE_RE.match(name):
            raise DeclarationError('%s: "name" must be a snake_case SQL name' % where)
        if name in names:
            raise DeclarationError("%s: column declared twice" % where)
        field = c.get("field", camel(name))
        check_identifier(field, where, '"field"')
        if field in RESERVED_MEMBERS:
            raise DeclarationError('%s: field name %r is taken by a generated member; set "field"' % (where, field))
        if field in fields:
            raise DeclarationError("%s: field %r used twice" % (where, field))
        kind = c.get("kind")
        if kind not in KINDS:
            raise DeclarationError("%s: unknown kind %r (one of %s)" % (where, kind, ", ".join(KINDS)))
        enum = c.get("enum")
        if kind == "enum":
            if enum not in enum_names:
                raise DeclarationError("%s: enumeration %r is not declared in enums.json" % (where, enum))
        elif enum is not None:
            raise DeclarationError('%s: "enum" is only for kind "enum"' % where)
        nullable = c.get("nullable", False)
        if not isinstance(nullable, bool):
            raise DeclarationError('%s: "nullable" must be true or false' % where)
        sql_default = c.get("sqlDefault")
        if sql_default is not None and (not isinstance(sql_default, str) or not sql_default.strip()):
            raise DeclarationError('%s: "sqlDefault" must be a non-empty SQL literal or "currentTime"' % where)
        if sql_default == "currentTime" and kind != "datetime":
            raise DeclarationError('%s: "currentTime" is a default of datetime columns only' % where)
        client_default = c.get("clientDefault")
        if client_default not in (None, "syncId"):
            raise DeclarationError('%s: "clientDefault" must be "syncId"' % where)
        if client_default and kind != "int":
            raise DeclarationError('%s: "syncId" is a default of int columns only' % where)
        if client_default and sql_default is not None:
            raise DeclarationError("%s: a column has at most one default" % where)
        constraint = c.get("constraint", "")
        if not isinstance(constraint, str):
            raise DeclarationError('%s: "constraint" must be a text' % where)
        lengths = {}
        for key in ("minLength", "maxLength"):
            if key in c:
                if kind != "text":
                    raise DeclarationError('%s: "%s" is for text columns only' % (where, key))
                if not isinstance(c[key], int) or isinstance(c[key], bool) or c[key] < 0:
                    raise DeclarationError('%s: "%s" must be a non-negative integer' % (where, key))
                lengths[key] = c[key]
        reference = None
        if "REFERENCES" in constraint.upper():
            m = REFERENCE_RE.search(constraint)
            if not m:
                raise DeclarationError("%s: cannot read the REFERENCES clause %r" % (where, constraint))
            parent, parent_column, action = m.group(1), m.group(2), (m.group(3) or "").upper()
            if parent not in registry:
                raise DeclarationError("%s: referenced table %r is not in registry.json" % (where, parent))
            action = re.sub(r"\s+", " ", action)
            reference = (parent, parent_column,
                         {"CASCADE": "Cascade", "SET NULL": "SetNull"}.get(action, "None"))
        names.add(name)
        fields.add(field)
        parsed.append({
            "name": name, "field": field, "kind": kind, "enum": enum, "nullable": nullable,
            "sqlDefault": CURRENT_TIME_SQL if sql_default == "currentTime" else sql_default,
            "clientDefault": client_default, "constraint": constraint, "lengths": lengths,
            "reference": reference,
        })

    if len(parsed) > 64:
        raise DeclarationError("%s: at most 64 columns (one bit each in a write's mask)" % path)
    primary_key = d["primaryKey"]
    if not isinstance(primary_key, list) or not primary_key or not all(k in names for k in primary_key):
        raise DeclarationError('%s: "primaryKey" must list declared columns' % path)
    unique_keys = d["uniqueKeys"]
    if not isinstance(unique_keys, list) or not all(
            isinstance(k, list) and k and all(n in names for n in k) for k in unique_keys):
        raise DeclarationError('%s: "uniqueKeys" must be a list of lists of declared columns' % path)
    # A lone INTEGER primary key is SQLite's row id: an insert without it gets
    # the next row key, so it is never required.
    for c in parsed:
        c["rowKey"] = len(primary_key) == 1 and c["name"] == primary_key[0] and c["kind"] == "int"
    copy_with = d.get("copyWith", [])
    if not isinstance(copy_with, list) or not all(f in fields for f in copy_with):
        raise DeclarationError('%s: "copyWith" must list field names of the table' % path)

    return {
        "table": stem, "row": d["rowClass"], "companion": d["companion"], "description": d["description"],
        "accessor": d["accessor"], "columns": parsed, "primaryKey": primary_key, "uniqueKeys": unique_keys,
        "copyWith": copy_with, "source": os.path.basename(path),
    }


def base_type(c):
    return c["enum"] if c["kind"] == "enum" else KINDS[c["kind"]][0]


def field_type(c):
    t = base_type(c)
    return "std::optional<%s>" % t if c["nullable"] else t


def field_initializer(c, enums):
    if c["nullable"]:
        return "{}"
    if c["kind"] == "enum":
        return " = %s::%s" % (c["enum"], enums[c["enum"]][0])
    return KINDS[c["kind"]][1]


def is_required(c):
    return (not c["nullable"] and c["sqlDefault"] is None and not c["clientDefault"] and not c["rowKey"])


def column_groups(t):
    """The columns; those insert() takes as parameters; those it takes as
    InsertOptions; and the columns by field name."""
    cols = t["columns"]
    return (cols, [c for c in cols if is_required(c)], [c for c in cols if not is_required(c)],
            {c["field"]: c for c in cols})


def header_banner(source, what):
    return ("// Generated by generate_tables.py from %s; do not edit.\n// %s\n" % (source, what))


def column_info_initializer(c):
    parts = [".name = %s" % cpp_string(c["name"]), ".field = %s" % cpp_string(c["field"]),
             ".kind = ColumnKind::%s" % KINDS[c["kind"]][2]]
    if c["nullable"]:
        parts.append(".nullable = true")
    if c["sqlDefault"] is not None:
        parts.append(".sqlDefault = %s" % cpp_string(c["sqlDefault"]))
    if c["clientDefault"]:
        parts.append(".clientDefault = ClientDefault::SyncId")
    if c["constraint"]:
        parts.append(".constraint = %s" % cpp_string(c["constraint"]))
    if "minLength" in c["lengths"]:
        parts.append(".minLength = %d" % c["lengths"]["minLength"])
    if "maxLength" in c["lengths"]:
        parts.append(".maxLength = %d" % c["lengths"]["maxLength"])
    if c["enum"]:
        parts.append(".enumType = %s" % cpp_string(c["enum"]))
    if c["rowKey"]:
        parts.append(".rowKey = true")
    return "{" + ", ".join(parts) + "}"


def generate_table_header(t, enums):
    row, comp, desc = t["row"], t["companion"], t["description"]
    cols, required, optional, by_field = column_groups(t)
    out = [header_banner(t["source"], 'Row class, companion and table description of "%s".' % t["table"])]
    out.append("""#pragma once

#include "core/database/sql/column.h"
#include "core/database/sql/column_values.h"
#include "core/database/sql/conversions.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_info.h"
#include "core/database/sql/value.h"
#include "core/database/tables/enums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

class %s;
""" % desc)
    # Row class
    out.append('// One row of "%s"; a plain value, fields in column order.' % t["table"])
    out.append("struct %s {" % row)
    out.append("    using Table = %s;\n" % desc)
    for c in cols:
        out.append("    %s %s%s;" % (field_type(c), c["field"], field_initializer(c, enums)))
    out.append("")
    out.append("    // Reads a result row; columns are looked up as \"<prefix>.<name>\" when a prefix is given.")
    out.append("    static %s fromRow(const SqlRow &row, const QString &prefix = {});" % row)
    out.append("    // Reads the current row of a query, or a kept row of cells, whose columns from index")
    out.append("    // first on are this table's in column order.")
    out.append("    static %s fromCursor(const SqlCursor &row, int first = 0);" % row)
    out.append("    static %s fromValues(const QList<SqlValue> &values, int first = 0);" % row)
    out.append("    // Every column; with nullToAbsent a null field is left out instead of written as NULL.")
    out.append("    SqlColumns toColumns(bool nullToAbsent) const;")
    out.append("    // The same by column index, and which columns that gives.")
    out.append("    void writeValues(ColumnValues &values, bool nullToAbsent) const;")
    out.append("    quint64 carriedMask() const;")
    out.append("    QJsonObject toJson() const;")
    out.append("    QString toString() const;")
    out.append("    size_t hash(size_t seed = 0) const;")
    out.append("    bool operator==(const %s &other) const;" % row)
    if t["copyWith"]:
        params = ", ".join("Value<%s> %s = {}" % (field_type(by_field[f]), f) for f in t["copyWith"])
        out.append("    // A copy with the present values replaced; absent ones keep this row's value.")
        out.append("    %s copyWith(%s) const;" % (row, params))
    out.append("};\n")
    out.append("inline size_t qHash(const %s &row, size_t seed = 0)\n{\n    return row.hash(seed);\n}\n" % row)
    out.append("// Every field (Qt text and date-time values, numbers, std::optional of them) can be")
    out.append("// moved in memory as it is: lists of rows grow and shift by moving bytes.")
    out.append("Q_DECLARE_TYPEINFO(%s, Q_RELOCATABLE_TYPE);\n" % row)
    # Companion
    out.append("// Values to write into \"%s\": each absent (left alone) or present." % t["table"])
    out.append("struct %s {" % comp)
    out.append("    using Table = %s;" % desc)
    out.append("    using Row = %s;\n" % row)
    for c in cols:
        out.append("    Value<%s> %s{};" % (field_type(c), c["field"]))
    out.append("")
    out.append("    // The columns insert() takes besides the required ones; all absent unless given.")
    out.append("    struct InsertOptions {")
    for c in optional:
        out.append("        Value<%s> %s{};" % (field_type(c), c["field"]))
    out.append("    };\n")
    params = ["%s %s" % (field_type(c), c["field"]) for c in required]
    out.append("    static %s insert(%s);" % (comp, ", ".join(params + ["InsertOptions options"])))
    out.append("    static %s insert(%s);" % (comp, ", ".join(params)))
    out.append("    // The present values, in column order.")
    out.append("    SqlColumns toColumns() const;")
    out.append("    // The same by column index, and which columns are present.")
    out.append("    void writeValues(ColumnValues &values) const;")
    out.append("    quint64 carriedMask() const;")
    out.append("    QString toString() const;")
    out.append("    bool operator==(const %s &other) const = default;" % comp)
    out.append("};\n")
    # Description
    out.append('// The table "%s": metadata, row mapping, validation, and its columns for' % t["table"])
    out.append("// typed conditions (bound to the aliased name).")
    out.append("class %s {" % desc)
    out.append("public:")
    out.append("    using Row = %s;" % row)
    out.append("    using Companion = %s;\n" % comp)
    out.append("    explicit %s(QString aliasedName = %s, const void *database = nullptr);\n"
               % (desc, cpp_string(t["table"])))
    out.append("    static const TableInfo &tableInfo();")
    out.append("    static QString entityName() { return %s; }" % cpp_string(t["table"]))
    out.append("    const QString &aliasedName() const { return m_aliasedName; }")
    out.append("    // The metadata under the aliased name.")
    out.append("    TableInfo aliasedInfo() const { return tableInfo().createAlias(m_aliasedName); }")
    out.append("    %s createAlias(const QString &alias) const { return %s(alias, m_database); }" % (desc, desc))
    out.append("    static %s map(const SqlRow &row, const QString &prefix = {}) { return %s::fromRow(row, prefix); }"
               % (row, row))
    out.append("    // Throws InvalidDataException naming every column that fails.")
    out.append("    static void validateIntegrity(const %s &data, bool isInserting);" % comp)
    out.append("    static void validateIntegrity(const %s &data, bool isInserting);" % row)
    out.append("    bool operator==(const %s &other) const" % desc)
    out.append("    {")
    out.append("        return m_aliasedName == other.m_aliasedName && m_database == other.m_database;")
    out.append("    }")
    out.append("    size_t hash(size_t seed = 0) const;\n")
    out.append("private:")
    out.append("    QString m_aliasedName;")
    out.append("    const void *m_database;\n")
    out.append("public:")
    for c in cols:
        out.append("    Column<%s> %s;" % (base_type(c), c["field"]))
    out.append("};\n")
    out.append("inline size_t qHash(const %s &table, size_t seed = 0)\n{\n    return table.hash(seed);\n}" % desc)
    return "\n".join(out) + "\n"


def put_fields(cols, put):
    """Lines of a row member that puts every field (put(index, column) gives
    the statement), a null one only without nullToAbsent."""
    lines = []
    for i, c in enumerate(cols):
        if c["nullable"]:
            lines.append("    if (!nullToAbsent || %s) {\n        %s\n    }" % (c["field"], put(i, c)))
        else:
            lines.append("    " + put(i, c))
    if not any(c["nullable"] for c in cols):
        lines.append("    Q_UNUSED(nullToAbsent);")
    return lines


def generate_table_source(t):
    row, comp, desc = t["row"], t["companion"], t["description"]
    cols, required, optional, by_field = column_groups(t)
    out = [header_banner(t["source"], 'Members of the row class, companion and description of "%s".' % t["table"])]
    out.append('#include "core/database/tables/%s.h"\n' % t["table"])
    out.append('#include "core/database/sql/validation.h"\n')
    out.append("#include <QStringList>\n")
    # tableInfo
    out.append("const TableInfo &%s::tableInfo()\n{" % desc)
    out.append("    static const TableInfo info{")
    out.append("        .entityName = %s," % cpp_string(t["table"]))
    out.append("        .aliasedName = %s," % cpp_string(t["table"]))
    out.append("        .columns = {")
    for c in cols:
        out.append("            %s," % column_info_initializer(c))
    out.append("        },")
    out.append("        .primaryKey = {%s}," % ", ".join(cpp_string(k) for k in t["primaryKey"]))
    out.append("        .uniqueKeys = {%s}," % ", ".join(
        "QStringList{%s}" % ", ".join(cpp_string(k) for k in key) for key in t["uniqueKeys"]))
    out.append("    };")
    out.append("    return info;\n}\n")
    # description ctor
    inits = ["m_aliasedName(std::move(aliasedName))", "m_database(database)"]
    inits += ["%s(m_aliasedName, %s)" % (c["field"], cpp_string(c["name"])) for c in cols]
    out.append("%s::%s(QString aliasedName, const void *database)\n    : %s\n{\n}\n"
               % (desc, desc, ",\n      ".join(inits)))
    out.append("size_t %s::hash(size_t seed) const\n{" % desc)
    out.append("    return sqlrow::HashCombiner(seed).add(m_aliasedName).add(entityName())"
               ".add(reinterpret_cast<quintptr>(m_database)).result();\n}\n")
    for data in (comp, row):
        write = "data.writeValues(values)" if data == comp else "data.writeValues(values, true)"
        out.append("void %s::validateIntegrity(const %s &data, bool isInserting)\n{" % (desc, data))
        out.append("    ColumnValues values(%d);" % len(cols))
        out.append("    %s;" % write)
        out.append("    ::validateIntegrity(tableInfo(), values, isInserting, [&data] { return data.toString(); });\n}\n")
    # Row members
    out.append("%s %s::fromRow(const SqlRow &row, const QString &prefix)\n{" % (row, row))
    out.append("    %s result;" % row)
    for c in cols:
        out.append("    result.%s = sqlrow::readColumn<%s>(row, prefix, %s);"
                   % (c["field"], field_type(c), cpp_string(c["name"])))
    out.append("    return result;\n}\n")
    for signature, cells in (("fromCursor(const SqlCursor &row, int first)", "row"),
                             ("fromValues(const QList<SqlValue> &values, int first)", "values")):
        out.append("%s %s::%s\n{" % (row, row, signature))
        out.append("    %s result;" % row)
        if cells != "row":
            out.append("    const sqlrow::SqlValueRow row(values);")
        for i, c in enumerate(cols):
            out.append('    result.%s = sqlrow::readCell<%s>(row, first + %d, "%s");'
                       % (c["field"], field_type(c), i, c["name"]))
        out.append("    return result;\n}\n")
    out.append("SqlColumns %s::toColumns(bool nullToAbsent) const\n{" % row)
    out.append("    SqlColumns columns;")
    out += put_fields(cols, lambda i, c: "columns.insert(%s, sqlrow::toSqlValue(%s));"
                      % (cpp_string(c["name"]), c["field"]))
    out.append("    return columns;\n}\n")
    out.append("void %s::writeValues(ColumnValues &values, bool nullToAbsent) const\n{" % row)
    out += put_fields(cols, lambda i, c: "values.set(%d, sqlrow::columnValue(%s));" % (i, c["field"]))
    out.append("}\n")
    out.append("quint64 %s::carriedMask() const\n{" % row)
    out.append("    quint64 mask = 0;")
    for i, c in enumerate(cols):
        if c["nullable"]:
            out.append("    if (%s) {\n        mask |= ColumnValues::bit(%d);\n    }" % (c["field"], i))
        else:
            out.append("    mask |= ColumnValues::bit(%d);" % i)
    out.append("    return mask;\n}\n")
    out.append("QJsonObject %s::toJson() const\n{" % row)
    out.append("    QJsonObject json;")
    for c in cols:
        out.append("    json.insert(%s, sqlrow::jsonValue(%s));" % (cpp_string(c["field"]), c["field"]))
    out.append("    return json;\n}\n")
    out.append("QString %s::toString() const\n{" % row)
    out.append("    const QStringList fields{")
    for c in cols:
        out.append('        QStringLiteral("%s: ") + sqlrow::formatValue(%s),' % (c["field"], c["field"]))
    out.append("    };")
    out.append('    return QStringLiteral("%s(") + fields.join(QStringLiteral(", ")) + QLatin1Char(\')\');\n}\n' % row)
    out.append("size_t %s::hash(size_t seed) const\n{" % row)
    out.append("    return sqlrow::HashCombiner(seed)")
    for c in cols:
        out.append("        .add(%s)" % c["field"])
    out.append("        .result();\n}\n")
    out.append("bool %s::operator==(const %s &other) const\n{" % (row, row))
    out.append("    return " + "\n        && ".join(
        "sqlrow::sameValue(%s, other.%s)" % (c["field"], c["field"]) for c in cols) + ";\n}\n")
    if t["copyWith"]:
        params = ", ".join("Value<%s> %s" % (field_type(by_field[f]), f) for f in t["copyWith"])
        out.append("%s %s::copyWith(%s) const\n{" % (row, row, params))
        out.append("    %s copy = *this;" % row)
        for f in t["copyWith"]:
            out.append("    if (%s.isPresent()) {\n        copy.%s = %s.value();\n    }" % (f, f, f))
        out.append("    return copy;\n}\n")
    # Companion members
    params = ["%s %s" % (field_type(c), c["field"]) for c in required] + ["InsertOptions options"]
    out.append("%s %s::insert(%s)\n{" % (comp, comp, ", ".join(params)))
    out.append("    %s companion;" % comp)
    for c in required:
        out.append("    companion.%s = std::move(%s);" % (c["field"], c["field"]))
    for c in optional:
        out.append("    companion.%s = std::move(options.%s);" % (c["field"], c["field"]))
    out.append("    return companion;\n}\n")
    plain = ["%s %s" % (field_type(c), c["field"]) for c in required]
    out.append("%s %s::insert(%s)\n{" % (comp, comp, ", ".join(plain)))
    out.append("    return insert(%s);\n}\n" % ", ".join(["std::move(%s)" % c["field"] for c in required]
                                                         + ["InsertOptions{}"]))
    out.append("SqlColumns %s::toColumns() const\n{" % comp)
    out.append("    SqlColumns columns;")
    for c in cols:
        out.append("    if (%s.isPresent()) {\n        columns.insert(%s, sqlrow::toSqlValue(%s.value()));\n    }"
                   % (c["field"], cpp_string(c["name"]), c["field"]))
    out.append("    return columns;\n}\n")
    out.append("void %s::writeValues(ColumnValues &values) const\n{" % comp)
    for i, c in enumerate(cols):
        out.append("    if (%s.isPresent()) {\n        values.set(%d, sqlrow::columnValue(%s.value()));\n    }"
                   % (c["field"], i, c["field"]))
    out.append("}\n")
    out.append("quint64 %s::carriedMask() const\n{" % comp)
    out.append("    quint64 mask = 0;")
    for i, c in enumerate(cols):
        out.append("    if (%s.isPresent()) {\n        mask |= ColumnValues::bit(%d);\n    }" % (c["field"], i))
    out.append("    return mask;\n}\n")
    out.append("QString %s::toString() const\n{" % comp)
    out.append("    const auto show = [](const auto &v) {")
    out.append("        return v.isPresent() ? sqlrow::formatValue(v.value()) : sqlrow::absentMarker();")
    out.append("    };")
    out.append("    const QStringList fields{")
    for c in cols:
        out.append('        QStringLiteral("%s: ") + show(%s),' % (c["field"], c["field"]))
    out.append("    };")
    out.append('    return QStringLiteral("%s(") + fields.join(QStringLiteral(", ")) + QLatin1Char(\')\');\n}\n' % comp)
    return "\n".join(out)


def generate_enums(enums):
    out = [header_banner("enums.json", "Enumerations stored by value name, with their name tables.")]
    out.append('#pragma once\n\n#include "core/database/sql/enum_traits.h"\n')
    out.append("#include <array>\n#include <string_view>\n")
    for name, values in enums:
        out.append("enum class %s { %s };\n" % (name, ", ".join(values)))
        out.append("template <> struct EnumTraits<%s> {" % name)
        out.append('    static constexpr std::string_view typeName = "%s";' % name)
        out.append("    static constexpr std::array<std::string_view, %d> names{%s};"
                   % (len(values), ", ".join('"%s"' % v for v in values)))
        out.append("};\n")
    return "\n".join(out)


def generate_registry(tables, registry):
    present = sorted(tables, key=lambda t: registry.index(t["table"]))
    h = [header_banner("registry.json", "The tables that exist, in creation order, and their declared references.")]
    h.append('#pragma once\n\n#include "core/database/sql/table_info.h"\n\n#include <QList>\n#include <QStringList>\n')
    h.append("// Every declared table, in creation order.")
    h.append("const QList<const TableInfo *> &registeredTables();")
    h.append("// The declared table of that SQL name; null when none is.")
    h.append("const TableInfo *registeredTable(const QString &name);")
    h.append("// Every REFERENCES clause of the declared tables, in declaration order.")
    h.append("const QList<TableReference> &declaredReferences();")
    h.append("// All table names of the registry, declared or not yet, in creation order.")
    h.append("const QStringList &registryOrder();")
    s = [header_banner("registry.json", "Registry of the declared tables.")]
    s.append('#include "core/database/tables/registry.h"\n')
    s.append('#include "core/database/tables/all_tables.h"\n')
    s.append("const QList<const TableInfo *> &registeredTables()\n{")
    s.append("    static const QList<const TableInfo *> tables{")
    for t in present:
        s.append("        &%s::tableInfo()," % t["description"])
    s.append("    };\n    return tables;\n}\n")
    s.append("const TableInfo *registeredTable(const QString &name)\n{")
    s.append("    for (const TableInfo *table : registeredTables()) {")
    s.append("        if (table->entityName == name) {\n            return table;\n        }\n    }")
    s.append("    return nullptr;\n}\n")
    s.append("const QList<TableReference> &declaredReferences()\n{")
    s.append("    static const QList<TableReference> references{")
    for t in present:
        for c in t["columns"]:
            if c["reference"]:
                parent, parent_column, action = c["reference"]
                s.append("        {%s, %s, %s, %s, ReferenceAction::%s}," % (
                    cpp_string(t["table"]), cpp_string(c["name"]), cpp_string(parent), cpp_string(parent_column),
                    action))
    s.append("    };\n    return references;\n}\n")
    s.append("const QStringList &registryOrder()\n{")
    s.append("    static const QStringList names{")
    for name in registry:
        s.append("        %s," % cpp_string(name))
    s.append("    };\n    return names;\n}")
    all_h = [header_banner("registry.json", "Includes every declared table.")]
    all_h.append("#pragma once\n")
    for t in present:
        all_h.append('#include "core/database/tables/%s.h"' % t["table"])
    acc = [header_banner("registry.json", "One accessor per declared table, returning its description.")]
    acc.append('#pragma once\n\n#include "core/database/tables/all_tables.h"\n')
    acc.append("// Base of AppDatabase: descriptions carry the database object as their owner.")
    acc.append("class DatabaseTables {\npublic:")
    for t in present:
        acc.append("    %s %s() const { return %s(%s, this); }"
                   % (t["description"], t["accessor"], t["description"], cpp_string(t["table"])))
    acc.append("\nprotected:\n    DatabaseTables() = default;\n    ~DatabaseTables() = default;\n};")
    return ("\n".join(h) + "\n", "\n".join(s) + "\n", "\n".join(all_h) + "\n", "\n".join(acc) + "\n")


def generate_statements(tables):
    h = [header_banner("registry.json", "The typed SELECT of every declared table, instantiated once.")]
    h.append("#pragma once\n")
    h.append('#include "core/database/database_ops.h"')
    h.append('#include "core/database/tables/all_tables.h"\n')
    h.append("// Defined in <table>_statements.cpp; other files only call them.")
    for t in sorted(tables, key=lambda t: t["table"]):
        h.append("extern template class SelectStatement<%s>;" % t["description"])
    sources = {}
    for t in tables:
        c = [header_banner(t["table"] + ".json", "The one instantiation of the table's typed SELECT.")]
        c.append('#include "core/database/tables/table_statements.h"\n')
        c.append("template class SelectStatement<%s>;" % t["description"])
        sources[t["table"]] = "\n".join(c) + "\n"
    return "\n".join(h) + "\n", sources


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="output folder (core/database/tables of the build tree)")
    parser.add_argument("--registry", required=True)
    parser.add_argument("--enums", required=True)
    parser.add_argument("--stamp", help="file touched after a successful run")
    parser.add_argument("declarations", nargs="*")
    args = parser.parse_args()
    try:
        registry = load_registry(args.registry)
        enums = load_enums(args.enums)
        enum_map = dict(enums)
        tables = [load_table(p, enum_map, registry) for p in args.declarations]
        seen = {}
        for t in tables:
            for key in ("row", "companion", "description", "accessor"):
                other = seen.get((key, t[key]))
                if other:
                    raise DeclarationError("%s and %s both declare %s %r" % (other, t["source"], key, t[key]))
                seen[(key, t[key])] = t["source"]
    except DeclarationError as e:
        sys.stderr.write("error: table declaration: %s\n" % e)
        return 1

    os.makedirs(args.out, exist_ok=True)
    for t in tables:
        write_if_changed(os.path.join(args.out, t["table"] + ".h"), generate_table_header(t, enum_map))
        write_if_changed(os.path.join(args.out, t["table"] + ".cpp"), generate_table_source(t))
    write_if_changed(os.path.join(args.out, "enums.h"), generate_enums(enums))
    reg_h, reg_cpp, all_h, acc_h = generate_registry(tables, registry)
    write_if_changed(os.path.join(args.out, "registry.h"), reg_h)
    write_if_changed(os.path.join(args.out, "registry.cpp"), reg_cpp)
    write_if_changed(os.path.join(args.out, "all_tables.h"), all_h)
    write_if_changed(os.path.join(args.out, "database_tables.h"), acc_h)
    statements_h, statement_sources = generate_statements(tables)
    write_if_changed(os.path.join(args.out, "table_statements.h"), statements_h)
    for name, content in statement_sources.items():
        write_if_changed(os.path.join(args.out, name + "_statements.cpp"), content)
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
