/*
 * Turns stock items, target activities, an activity name and a search text into the filtered,
 * sorted rows of a list model. The setters keep the raw QML value beside its parsed form where the
 * two differ, then rebuild() recomputes the whole list inside a model reset. Changing the selected
 * article is the exception: it leaves the rows in place and only refreshes their highlight. The
 * static converters at the end produce the same map shapes that the setters read.
 */
#include "features/technician/presentation/widgets/product_options_model.h"

#include <algorithm>
#include <cmath>

namespace {

// The camelCase key wins whenever it is present, even with a null value. With neither key the
// result is an invalid QVariant, which reads as an empty text or 0.
QVariant field(const QVariantMap &map, const char *camel, const char *snake)
{
    const QString camelKey = QString::fromLatin1(camel);
    return map.contains(camelKey) ? map.value(camelKey) : map.value(QString::fromLatin1(snake));
}

// Blanks around the name are ignored but case counts; an unknown name gives none, just as an empty
// one does.
std::optional<TechnicianActivityType> activityNamed(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (TechnicianActivityType type : enumValues<TechnicianActivityType>()) {
        if (toName(type) == trimmed) {
            return type;
        }
    }
    return std::nullopt;
}

bool byCodeUnits(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

bool _isTargeted(const WarehouseStockItem &item, std::optional<TechnicianActivityType> activity,
                 const ArticleTargetActivityMap &targets)
{
    // Needed because two empty optionals compare equal: without it, an article whose target is
    // none would be starred whenever no activity is set.
    if (!activity) {
        return false;
    }
    const auto target = targets.constFind(item.articleCode);
    return target != targets.constEnd() && *target == activity;
}

QList<ProductOption> productOptions(const QList<WarehouseStockItem> &items, const QString &text,
                                    std::optional<TechnicianActivityType> activity,
                                    const ArticleTargetActivityMap &targets)
{
    const QString query = text.trimmed().toLower();
    QList<ProductOption> options;
    for (const WarehouseStockItem &item : items) {
        if (query.isEmpty() || item.articleName.toLower().contains(query) ||
            item.articleCode.toLower().contains(query)) {
            options.append({item, _isTargeted(item, activity, targets)});
        }
    }
    // Stable, so items with the same name and the same targeting keep the order in which the stock
    // list gave them.
    std::stable_sort(options.begin(), options.end(), [](const ProductOption &a, const ProductOption &b) {
        if (a.targeted != b.targeted) {
            return a.targeted;
        }
        return byCodeUnits(a.item.articleName, b.item.articleName);
    });
    return options;
}

QString roundedQuantityText(double quantity)
{
    if (!std::isfinite(quantity)) {
        return QStringLiteral("0");
    }
    // Half away from zero; never "-0".
    const double rounded = std::round(quantity);
    // Rounding -0.4 gives -0.0, which equals 0 and is replaced by plain 0.0 to print "0"; -2.5
    // prints "-3".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

ProductOptionsModel::ProductOptionsModel(QObject *parent) : QAbstractListModel(parent) {}

void ProductOptionsModel::setItems(const QVariant &items)
{
    m_itemsInput = items;
    m_items.clear();
    // A typed list is taken over as it is; anything else is read as a list of maps, where an entry
    // that is no map becomes an item with empty fields.
    if (items.metaType() == QMetaType::fromType<QList<WarehouseStockItem>>()) {
        m_items = items.value<QList<WarehouseStockItem>>();
    } else {
        for (const QVariant &entry : items.toList()) {
            const QVariantMap map = entry.toMap();
            WarehouseStockItem item;
            item.articleCode = field(map, "articleCode", "article_code").toString();
            item.articleName = field(map, "articleName", "article_name").toString();
            item.unit = field(map, "unit", "unit").toString();
            item.quantityOnHand = field(map, "quantityOnHand", "quantity_on_hand").toDouble();
            m_items.append(item);
        }
    }
    // Emitted before the rebuild, so a handler of inputChanged still sees the old rows and count.
    emit inputChanged();
    rebuild();
}

void ProductOptionsModel::setTargets(const QVariant &targets)
{
    m_targetsInput = targets;
    m_targets.clear();
    if (targets.metaType() == QMetaType::fromType<ArticleTargetActivityMap>()) {
        m_targets = targets.value<ArticleTargetActivityMap>();
    } else {
        const QVariantMap map = targets.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // An article with an empty or unknown activity name stays in the map with no target,
            // and is then never starred.
            m_targets.insert(it.key(), activityNamed(it.value().toString()));
        }
    }
    emit inputChanged();
    rebuild();
}

void ProductOptionsModel::setActivity(const QString &activity)
{
    if (activity != m_activity) {
        m_activity = activity;
        emit inputChanged();
        rebuild();
    }
}

void ProductOptionsModel::setSelectedArticleCode(const QString &code)
{
    if (code != m_selected) {
        m_selected = code;
        emit inputChanged();
        // An empty list has no last row to build the range from. Otherwise all rows are announced,
        // as both the old and the new selection may be anywhere among them.
        if (!m_options.isEmpty()) {
            emit dataChanged(index(0), index(count() - 1), {SelectedRole});
        }
    }
}

void ProductOptionsModel::setQuery(const QString &query)
{
    if (query != m_query) {
        m_query = query;
        emit inputChanged();
        rebuild();
    }
}

void ProductOptionsModel::rebuild()
{
    // Taken before the reset so that countChanged goes out only when the number of rows differs,
    // and after the new rows are in place.
    const int before = count();
    beginResetModel();
    m_options = productOptions(m_items, m_query, activityNamed(m_activity), m_targets);
    endResetModel();
    if (count() != before) {
        emit countChanged();
    }
}

int ProductOptionsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ProductOptionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const ProductOption &option = m_options[index.row()];
    switch (role) {
    case ArticleCodeRole:
        return option.item.articleCode;
    case ArticleNameRole:
    case Qt::DisplayRole:
        return option.item.articleName;
    case UnitRole:
        return option.item.unit;
    case QuantityTextRole:
        return roundedQuantityText(option.item.quantityOnHand);
    case TargetedRole:
        return option.targeted;
    case SelectedRole:
        // With nothing selected no row is highlighted, not even an item whose own code is empty.
        return !m_selected.isEmpty() && option.item.articleCode == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductOptionsModel::roleNames() const
{
    return {{ArticleCodeRole, "articleCode"},   {ArticleNameRole, "articleName"}, {UnitRole, "unit"},
            {QuantityTextRole, "quantityText"}, {TargetedRole, "targeted"},       {SelectedRole, "selected"}};
}

QVariantList ProductOptionsModel::itemsToVariant(const QList<WarehouseStockItem> &items)
{
    QVariantList list;
    for (const WarehouseStockItem &item : items) {
        list.append(QVariantMap{{QStringLiteral("articleCode"), item.articleCode},
                                {QStringLiteral("articleName"), item.articleName},
                                {QStringLiteral("unit"), item.unit},
                                {QStringLiteral("quantityOnHand"), item.quantityOnHand}});
    }
    return list;
}

QVariantMap ProductOptionsModel::targetsToVariant(const ArticleTargetActivityMap &targets)
{
    QVariantMap map;
    for (auto it = targets.constBegin(); it != targets.constEnd(); ++it) {
        // No target becomes a null value, which setTargets() reads back as none.
        map.insert(it.key(), it.value() ? QVariant(toName(*it.value())) : QVariant());
    }
    return map;
}
