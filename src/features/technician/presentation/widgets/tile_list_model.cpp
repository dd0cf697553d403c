// Keeping the tiles of a list by key.
#include "features/technician/presentation/widgets/tile_list_model.h"

#include <QSet>

QObject *TileListModel::tileAt(int index) const
{
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index) : nullptr;
}

QObject *TileListModel::tileFor(const QString &key) const
{
    const qsizetype index = m_keys.indexOf(key);
    return index < 0 ? nullptr : m_tiles.at(index);
}

void TileListModel::reconcile(const QStringList &keys, const std::function<QObject *(int index)> &create,
                              const std::function<void(QObject *tile, int index)> &update)
{
    const qsizetype countBefore = m_tiles.size();
    // Rows are removed, moved and inserted one by one (never a reset), so
    // the delegates of the tiles that stay live on: a drag that started on
    // one of them goes on while the list changes around it.
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    for (qsizetype i = m_keys.size() - 1; i >= 0; --i) {
        if (!wanted.contains(m_keys.at(i))) {
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
            m_keys.removeAt(i);
            QObject *dropped = m_tiles.takeAt(i);
            endRemoveRows();
            // Its delegate may still be finishing a signal of it.
            dropped->deleteLater();
        }
    }
    for (int i = 0; i < keys.size(); ++i) {
        const qsizetype at = m_keys.indexOf(keys.at(i), i);
        if (at < 0) {
            QObject *made = create(i);
            made->setParent(this);
            beginInsertRows({}, i, i);
            m_keys.insert(i, keys.at(i));
            m_tiles.insert(i, made);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, i);
            m_keys.move(at, i);
            m_tiles.move(at, i);
            endMoveRows();
        }
        update(m_tiles.at(i), i);
    }
    if (m_tiles.size() != countBefore) {
        emit countChanged();
    }
}

int TileListModel::rowCount(const QModelIndex &parent) const
{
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
