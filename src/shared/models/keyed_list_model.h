// A list that grows with the company's data (clients, stock rows, approvals)
// as a list model for QML: each row is a map whose keys are the model's
// roles, identified by the value of one key role (the id). Bringing it to a
// new full list compares the rows by key and signals only the difference:
// the rows that left, those that came, those that moved and, for a row that
// stayed, the roles whose values changed. A row that stays is never reset,
// so QML keeps its delegate, the view its scroll position and a field in it
// its focus when a sync pull changes one row.
//
// Not for short fixed lists (menus, tabs): a plain property serves them.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view model of a screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `roles` are the keys of the rows QML reads (fixed for the model's
    // life, as views read the role names once); `keyRole`, one of them,
    // identifies a row.
    KeyedListModel(const QStringList &roles, const QString &keyRole, QObject *parent = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    // The rows as one list (as a whole-list property would hand them).
    QVariantList list() const;

    // Brings the model to `rows`, in that order, row by row. Rows that
    // share a key are matched in their order (the first with the first).
    // Returns whether anything changed.
    bool setRows(const QList<QVariantMap> &rows);
    // The same for a list of maps (as the screens build their rows).
    bool setList(const QVariantList &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QString keyOf(const QVariantMap &row) const;
    // Replaces the row at `at` by `row` (same key) and announces the roles
    // whose values differ.
    bool updateRow(int at, const QVariantMap &row);

    QStringList m_roles;
    QString m_keyRole;
    QList<QVariantMap> m_rows;
    QStringList m_keys;
};
