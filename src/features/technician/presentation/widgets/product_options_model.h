// The options of the product search field (ProductSearchField.qml): the
// stock items that match the typed text, the products meant for the current
// activity first (starred), each with its quantity on hand rounded to a
// whole number, the chosen product highlighted.
//
// From QML the inputs are plain values: `items` a list of maps with
// articleCode, articleName, unit and quantityOnHand (snake_case keys are
// read too) or a QList<WarehouseStockItem>; `targets` a map from article
// code to the name of its target activity ("derattizzazione"; null or
// empty for none) or an ArticleTargetActivityMap; `activity` an activity
// name, empty for none.
#pragma once

#include "core/database/app_database.h"
#include "core/interventions/intervention_providers.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One option of the list.
struct ProductOption {
    WarehouseStockItem item;
    bool targeted = false;
};

// Whether the item is meant for the activity: an activity is given and the
// targets name exactly it for the item's article code.
bool _isTargeted(const WarehouseStockItem &item, std::optional<TechnicianActivityType> activity,
                 const ArticleTargetActivityMap &targets);

// The options for the field's text: the text trimmed and lower-cased; all
// items when that is empty, else those whose name or code, lower-cased,
// contains it. Targeted items first, then by name, comparing UTF-16 code
// units (upper-case letters before lower-case ones).
QList<ProductOption> productOptions(const QList<WarehouseStockItem> &items, const QString &text,
                                    std::optional<TechnicianActivityType> activity,
                                    const ArticleTargetActivityMap &targets);

// The quantity on hand rounded to a whole number ("13" for 12.6).
QString roundedQuantityText(double quantity);

class ProductOptionsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant items READ items WRITE setItems NOTIFY inputChanged)
    Q_PROPERTY(QVariant targets READ targets WRITE setTargets NOTIFY inputChanged)
    Q_PROPERTY(QString activity READ activity WRITE setActivity NOTIFY inputChanged)
    Q_PROPERTY(
        QString selectedArticleCode READ selectedArticleCode WRITE setSelectedArticleCode NOTIFY inputChanged)
    // The field's text.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ArticleCodeRole = Qt::UserRole + 1,
        ArticleNameRole,
        UnitRole,
        QuantityTextRole,
        TargetedRole,
        SelectedRole,
    };

    explicit ProductOptionsModel(QObject *parent = nullptr);

    QVariant items() const { return m_itemsInput; }
    void setItems(const QVariant &items);
    QVariant targets() const { return m_targetsInput; }
    void setTargets(const QVariant &targets);
    QString activity() const { return m_activity; }
    void setActivity(const QString &activity);
    QString selectedArticleCode() const { return m_selected; }
    void setSelectedArticleCode(const QString &code);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int count() const { return static_cast<int>(m_options.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stock items and targets as the QML properties take them.
    static QVariantList itemsToVariant(const QList<WarehouseStockItem> &items);
    static QVariantMap targetsToVariant(const ArticleTargetActivityMap &targets);

signals:
    void inputChanged();
    void countChanged();

private:
    void rebuild();

    QVariant m_itemsInput;
    QVariant m_targetsInput;
    QList<WarehouseStockItem> m_items;
    ArticleTargetActivityMap m_targets;
    QString m_activity;
    QString m_selected;
    QString m_query;
    QList<ProductOption> m_options;
};
