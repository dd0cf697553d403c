// What committed writes changed, table by table, as the connection itself
// saw them: the tables come from SQLite's authorizer, never from the text of
// a statement or from a list its caller declares, and the rows from SQLite's
// update hook. The watched queries re-run, or re-read the changed rows, from
// this; it says nothing about values.
//
// A typed write states its kind (insert, update, delete) and its rows are
// followed one by one. Raw SQL states neither: each table it writes counts as
// written in an unknown way, every row of it possibly changed ("whole"), and
// so does a table with more changed rows than are worth following, or one
// whose row ids a write changed. A raw statement that changes something but
// no table's rows (CREATE, DROP, ALTER, VACUUM, a PRAGMA that sets a value)
// changes "everything".
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

enum class UpdateKind { Insert, Update, Delete, Unknown };

// Delete and unknown outrank update, which outranks insert.
int updateKindRank(UpdateKind kind);

// The changes of one table.
struct TableChange {
    UpdateKind kind = UpdateKind::Insert;
    // Any row may have changed; rows is then empty.
    bool whole = false;
    // The row ids of the inserted, updated and deleted rows.
    QSet<qint64> rows;

    // Something may have changed.
    bool changed() const { return whole || !rows.isEmpty(); }
};

class TableChanges {
public:
    // Beyond this many changed rows a table counts as changed whole.
    static constexpr qsizetype kMaxRows = 1000;

    bool isEmpty() const { return m_tables.isEmpty() && !m_everything; }
    bool everything() const { return m_everything; }
    // Each written table once, with the strongest kind it was written by.
    const QHash<QString, TableChange> &tables() const { return m_tables; }

    void add(const QString &table, UpdateKind kind);
    void addRow(const QString &table, qint64 row);
    void addWhole(const QString &table);
    void addEverything() { m_everything = true; }
    void merge(const TableChanges &other);
    void clear();

private:
    QHash<QString, TableChange> m_tables;
    bool m_everything = false;
};
