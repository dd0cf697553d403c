// What committed writes changed, table by table, as the connection itself
// saw them: the tables come from SQLite's authorizer, never from the text of
// a statement or from a list its caller declares. The watched queries re-run
// from this; it says nothing about values.
//
// A typed write states its kind (insert, update, delete); raw SQL does not,
// and its tables count as written in an unknown way. A raw statement that
// changes something but no table's rows (CREATE, DROP, ALTER, VACUUM, a
// PRAGMA that sets a value) changes "everything".
#pragma once

#include <QHash>
#include <QString>

enum class UpdateKind { Insert, Update, Delete, Unknown };

// Delete and unknown outrank update, which outranks insert.
int updateKindRank(UpdateKind kind);

class TableChanges {
public:
    bool isEmpty() const { return m_tables.isEmpty() && !m_everything; }
    bool everything() const { return m_everything; }
    // Each written table once, with the strongest kind it was written by.
    const QHash<QString, UpdateKind> &tables() const { return m_tables; }

    void add(const QString &table, UpdateKind kind);
    void addEverything() { m_everything = true; }
    void merge(const TableChanges &other);
    void clear();

private:
    QHash<QString, UpdateKind> m_tables;
    bool m_everything = false;
};
