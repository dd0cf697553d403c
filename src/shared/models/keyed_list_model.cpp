// Bringing a keyed list model to a new full list by its difference.
#include "shared/models/keyed_list_model.h"

#include "shared/models/keyed_diff.h"

namespace {

// Roles of its own start above Qt::UserRole (256): the first role name gets 257, the second 258.
// data subtracts the same base to get back to the index.
int roleId(qsizetype index)
{
    return Qt::UserRole + 1 + static_cast<int>(index);
}

} // namespace

KeyedListModel::KeyedListModel(const QStringList &roles, const QString &keyRole, QObject *parent)
    : QAbstractListModel(parent), m_roles(roles), m_keyRole(keyRole)
{
    Q_ASSERT(roles.contains(keyRole));
}

QVariantList KeyedListModel::list() const
{
    QVariantList list;
    list.reserve(m_rows.size());
    for (const QVariantMap &row : m_rows) {
        list.append(row);
    }
    return list;
}

bool KeyedListModel::setList(const QVariantList &rows)
{
    QList<QVariantMap> maps;
    maps.reserve(rows.size());
    for (const QVariant &row : rows) {
        maps.append(row.toMap());
    }
    return setRows(maps);
}

QString KeyedListModel::keyOf(const QVariantMap &row) const
{
    // Keys are compared as text, so an id given as the number 7 and one given as "7" are the same
    // row. Rows without the key role share the empty key.
    return row.value(m_keyRole).toString();
}

// m_rows and m_keys run in parallel, and each step changes both between its begin and end call.
// Example: held 1, 2, 3 and wanted 3, 1, 4 removes row 1 (key 2), moves row 1 up to 0 (key 3),
// updates rows 0 and 1, then inserts key 4 at row 2.
bool KeyedListModel::setRows(const QList<QVariantMap> &rows)
{
    const qsizetype countBefore = m_rows.size();
    QStringList newKeys;
    newKeys.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        newKeys.append(keyOf(row));
    }
    const bool changed = applyKeyedDiff(
        m_keys, newKeys,
        {.remove =
             [&](qsizetype first, qsizetype last) {
                 beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
                 m_rows.remove(first, last - first + 1);
                 m_keys.remove(first, last - first + 1);
                 endRemoveRows();
             },
         .insert =
             [&](qsizetype first, qsizetype last) {
                 beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
                 m_rows.insert(first, last - first + 1, QVariantMap());
                 m_keys.insert(first, last - first + 1, QString());
                 for (qsizetype at = first; at <= last; ++at) {
                     m_rows[at] = rows.at(at);
                     m_keys[at] = newKeys.at(at);
                 }
                 endInsertRows();
             },
         .move =
             [&](qsizetype from, qsizetype to) {
                 // Qt takes the destination as the row to insert before. For a move upwards that
                 // equals the final index, so `to` passes unchanged; a move downwards would need
                 // one more.
                 beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(to));
                 m_rows.move(from, to);
                 m_keys.move(from, to);
                 endMoveRows();
             },
         .update = [&](qsizetype at) { return updateRow(static_cast<int>(at), rows.at(at)); }});
    Q_ASSERT(m_rows.size() == rows.size());
    // Compared over the whole run, so one row replaced by another gives no countChanged, although
    // rows were removed and inserted.
    if (m_rows.size() != countBefore) {
        emit countChanged();
    }
    return changed;
}

bool KeyedListModel::updateRow(int at, const QVariantMap &row)
{
    QVariantMap &held = m_rows[at];
    QList<int> changedRoles;
    for (qsizetype r = 0; r < m_roles.size(); ++r) {
        if (held.value(m_roles.at(r)) != row.value(m_roles.at(r))) {
            changedRoles.append(roleId(r));
        }
    }
    // Stored even if no role differs, so that rows() and list() also hand out current values for
    // keys that are not roles. It has to follow the comparison, as `held` refers to the stored row
    // itself.
    held = row;
    if (changedRoles.isEmpty()) {
        return false;
    }
    const QModelIndex changed = index(at);
    emit dataChanged(changed, changed, changedRoles);
    return true;
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    const qsizetype r = role - roleId(0);
    // Built-in roles end here too: Qt::DisplayRole is 0, which gives r = -257 and an empty value.
    if (!index.isValid() || index.row() >= m_rows.size() || r < 0 || r >= m_roles.size()) {
        return {};
    }
    return m_rows.at(index.row()).value(m_roles.at(r));
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype r = 0; r < m_roles.size(); ++r) {
        names.insert(roleId(r), m_roles.at(r).toUtf8());
    }
    return names;
}
