// Bringing a keyed list model to a new full list by its difference.
#include "shared/models/keyed_list_model.h"

namespace {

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
    return row.value(m_keyRole).toString();
}

bool KeyedListModel::setRows(const QList<QVariantMap> &rows)
{
    const qsizetype countBefore = m_rows.size();
    QStringList newKeys;
    newKeys.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        newKeys.append(keyOf(row));
    }
    bool changed = removeSurplus(newKeys);

    // From here every kept row's key is still wanted, so each position
    // either holds its row already, takes it from further down, or starts a
    // run of rows that are new. `later` counts the kept rows of each key not
    // yet placed.
    QHash<QString, int> later;
    for (const QString &key : std::as_const(m_keys)) {
        ++later[key];
    }
    qsizetype i = 0;
    while (i < rows.size()) {
        const QString &key = newKeys.at(i);
        if (later.value(key) == 0) {
            qsizetype end = i + 1;
            while (end < rows.size() && later.value(newKeys.at(end)) == 0) {
                ++end;
            }
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
            m_rows.insert(i, end - i, QVariantMap());
            m_keys.insert(i, end - i, QString());
            for (qsizetype at = i; at < end; ++at) {
                m_rows[at] = rows.at(at);
                m_keys[at] = newKeys.at(at);
            }
            endInsertRows();
            changed = true;
            i = end;
            continue;
        }
        if (m_keys.at(i) != key) {
            const qsizetype from = m_keys.indexOf(key, i + 1);
            Q_ASSERT(from > i);
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(i));
            m_rows.move(from, i);
            m_keys.move(from, i);
            endMoveRows();
            changed = true;
        }
        --later[key];
        changed = updateRow(static_cast<int>(i), rows.at(i)) || changed;
        ++i;
    }
    Q_ASSERT(m_rows.size() == rows.size());
    if (m_rows.size() != countBefore) {
        emit countChanged();
    }
    return changed;
}

bool KeyedListModel::removeSurplus(const QStringList &newKeys)
{
    QHash<QString, int> wanted;
    for (const QString &key : newKeys) {
        ++wanted[key];
    }
    QList<bool> surplus(m_keys.size(), false);
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        int &left = wanted[m_keys.at(i)];
        if (left > 0) {
            --left;
        } else {
            surplus[i] = true;
        }
    }
    bool removed = false;
    for (qsizetype last = m_keys.size() - 1; last >= 0; --last) {
        if (!surplus.at(last)) {
            continue;
        }
        qsizetype first = last;
        while (first > 0 && surplus.at(first - 1)) {
            --first;
        }
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        m_rows.remove(first, last - first + 1);
        m_keys.remove(first, last - first + 1);
        endRemoveRows();
        removed = true;
        last = first;
    }
    return removed;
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
