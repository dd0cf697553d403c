// Keeping the tiles of a list by key.
#include "shared/models/tile_list_model.h"

#include "shared/models/keyed_diff.h"

QObject *TileListModel::tileAt(int index) const
{
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index) : nullptr;
}

// Searches from the front, so of tiles that share a key the first is returned; an unknown key
// gives null.
QObject *TileListModel::tileFor(const QString &key) const
{
    const qsizetype index = m_keys.indexOf(key);
    return index < 0 ? nullptr : m_tiles.at(index);
}

// Tiles are matched by key: `create` is called for a position whose key is new, `update` for a
// tile that stays. A new tile gets no `update` in the same run, so `create` must hand it over
// complete, and not null. Both indexes are positions in the new `keys`.
void TileListModel::reconcile(const QStringList &keys, const std::function<QObject *(int index)> &create,
                              const std::function<void(QObject *tile, int index)> &update)
{
    const qsizetype countBefore = m_tiles.size();
    // Rows are removed, moved and inserted (never a reset), so the delegates
    // of the tiles that stay live on: a drag that started on one of them
    // goes on while the list changes around it.
    applyKeyedDiff(m_keys, keys,
                   {.remove =
                        [&](qsizetype first, qsizetype last) {
                            // Copied out first, because the removal below takes the pointers from
                            // the list and they are still needed for deletion.
                            const QList<QObject *> dropped = m_tiles.mid(first, last - first + 1);
                            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
                            m_keys.remove(first, last - first + 1);
                            m_tiles.remove(first, last - first + 1);
                            endRemoveRows();
                            // Their delegates may still be finishing a signal of theirs.
                            for (QObject *tile : dropped) {
                                tile->deleteLater();
                            }
                        },
                    .insert =
                        [&](qsizetype first, qsizetype last) {
                            QList<QObject *> made;
                            // The tiles are made before beginInsertRows, so `create` runs while
                            // the model is still consistent and may read it. Between the begin and
                            // end calls only the two lists are filled.
                            for (qsizetype at = first; at <= last; ++at) {
                                QObject *tile = create(static_cast<int>(at));
                                // The model owns its tiles: they go with it, or through
                                // deleteLater once their key has left.
                                tile->setParent(this);
                                made.append(tile);
                            }
                            beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
                            m_keys.insert(first, last - first + 1, QString());
                            m_tiles.insert(first, last - first + 1, nullptr);
                            for (qsizetype at = first; at <= last; ++at) {
                                m_keys[at] = keys.at(at);
                                // `made` counts from the start of the run: for rows 2 to 3, made 0
                                // goes to row 2 and made 1 to row 3.
                                m_tiles[at] = made.at(at - first);
                            }
                            endInsertRows();
                        },
                    .move =
                        [&](qsizetype from, qsizetype to) {
                            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                                          static_cast<int>(to));
                            m_keys.move(from, to);
                            m_tiles.move(from, to);
                            endMoveRows();
                        },
                    .update =
                        [&](qsizetype at) {
                            // No dataChanged is sent: the row keeps the same object and key, so a
                            // delegate learns of new contents through the tile's own signals. The
                            // returned true only feeds the result of applyKeyedDiff, which is not
                            // used here.
                            update(m_tiles.at(at), static_cast<int>(at));
                            return true;
                        }});
    if (m_tiles.size() != countBefore) {
        emit countChanged();
    }
}

int TileListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_tiles.size());
}

QVariant TileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size()) {
        return {};
    }
    switch (role) {
    case TileRole:
        return QVariant::fromValue(m_tiles.at(index.row()));
    case KeyRole:
        return m_keys.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> TileListModel::roleNames() const
{
    return {{TileRole, "tile"}, {KeyRole, "key"}};
}
