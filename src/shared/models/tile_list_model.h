// The tiles of a list on a screen (activity tiles, station tiles) as a list
// model of their view models, one per key. Bringing the list to new keys
// keeps the view model of every key that stays (its state: an expanded
// list, text being typed) and only creates, moves and drops the others, row
// by row; no row of a key that stays is ever reset, so QML keeps its
// delegate (the focus of a field in one, a drag under way).
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class TileListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view model of a screen or tile")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TileRole = Qt::UserRole + 1, KeyRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(m_tiles.size()); }
    const QList<QObject *> &tiles() const { return m_tiles; }
    const QStringList &keys() const { return m_keys; }
    Q_INVOKABLE QObject *tileAt(int index) const;
    // The tile of the key, or nullptr.
    QObject *tileFor(const QString &key) const;

    // Brings the list to `keys`, in that order: create(i) makes the tile of
    // keys[i] (the model becomes its parent), update(tile, i) refreshes a
    // tile that stays. Tiles of keys no longer listed are deleted.
    void reconcile(const QStringList &keys, const std::function<QObject *(int index)> &create,
                   const std::function<void(QObject *tile, int index)> &update);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList m_keys;
    QList<QObject *> m_tiles;
};
