// The options of the product search field: matching, order, stars, the
// rounded quantity, the highlight, and the QML inputs.
#include "features/technician/presentation/widgets/product_options_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Feeds small stock lists to the product options, first through the free functions productOptions
// and roundedQuantityText, then through ProductOptionsModel. Each option joins a stock item with a
// flag saying that its target is the current activity, and flagged options come before the others.
// The model holds items, targets, activity, selected code and query as separate inputs, and its
// rows have to follow whichever of them was set last.
WarehouseStockItem stockItem(const QString &code, const QString &name, double quantity = 1,
                             const QString &unit = QStringLiteral("g"))
{
    WarehouseStockItem item;
    item.articleCode = code;
    item.articleName = name;
    item.unit = unit;
    item.quantityOnHand = quantity;
    return item;
}

// Writes a targeted option as its name plus "*", so one list comparison checks the filter, the
// order and the star together.
QStringList namesOf(const QList<ProductOption> &options)
{
    QStringList names;
    for (const ProductOption &option : options) {
        names.append(option.item.articleName + (option.targeted ? QStringLiteral("*") : QString()));
    }
    return names;
}

TEST(ProductOptionsTest, MatchesAndOrders)
{
    const auto derat = TechnicianActivityType::derattizzazione;
    const auto larvae = TechnicianActivityType::antilarvale;
    // The items are not given in name order, so an output that merely kept the input order would
    // fail. "RAT" occurs in the code of one article and in the name of another, so both ways of
    // matching are needed to find the two.
    const QList<WarehouseStockItem> stock = {
        stockItem(QStringLiteral("ALF"), QStringLiteral("Alfa")),
        stockItem(QStringLiteral("ZET"), QStringLiteral("Zeta")),
        stockItem(QStringLiteral("BR-RAT-1"), QStringLiteral("Esca blocchi")),
        stockItem(QStringLiteral("PAS"), QStringLiteral("Pasta RATicida")),
        stockItem(QStringLiteral("lar"), QStringLiteral("antilarvale")),
    };
    // An article can have an activity, an entry without one (ALF), or no entry at all (BR-RAT-1
    // and PAS). The last two must behave alike: no star, and a place by name.
    const ArticleTargetActivityMap targets = {
        {QStringLiteral("ZET"), derat},
        {QStringLiteral("ALF"), std::nullopt},
        {QStringLiteral("lar"), larvae},
    };
    struct Case {
        const char *name;
        QString text;
        std::optional<TechnicianActivityType> activity;
        ArticleTargetActivityMap targets;
        QStringList expected;
    };
    // Names compare by character code, so "antilarvale" comes after "Zeta" unless a star lifts it
    // to the front. The lower-case "br-rat" finding BR-RAT-1 shows that the case of the text does
    // not matter.
    const Case cases[] = {
        {"name in any case, or code; spaces ignored",
         QStringLiteral("  RAT "),
         std::nullopt,
         targets,
         {QStringLiteral("Esca blocchi"), QStringLiteral("Pasta RATicida")}},
        {"targeted first: Zeta before Alfa",
         QString(),
         derat,
         targets,
         {QStringLiteral("Zeta*"), QStringLiteral("Alfa"), QStringLiteral("Esca blocchi"),
          QStringLiteral("Pasta RATicida"), QStringLiteral("antilarvale")}},
        {"no activity: by name only, lower case after upper case",
         QString(),
         std::nullopt,
         targets,
         {QStringLiteral("Alfa"), QStringLiteral("Esca blocchi"), QStringLiteral("Pasta RATicida"),
          QStringLiteral("Zeta"), QStringLiteral("antilarvale")}},
        {"another activity's target is not starred",
         QStringLiteral("a"),
         larvae,
         targets,
         {QStringLiteral("antilarvale*"), QStringLiteral("Alfa"), QStringLiteral("Esca blocchi"),
          QStringLiteral("Pasta RATicida"), QStringLiteral("Zeta")}},
        {"empty targets map",
         QString(),
         derat,
         {},
         {QStringLiteral("Alfa"), QStringLiteral("Esca blocchi"), QStringLiteral("Pasta RATicida"),
          QStringLiteral("Zeta"), QStringLiteral("antilarvale")}},
        {"code match", QStringLiteral("br-rat"), std::nullopt, targets, {QStringLiteral("Esca blocchi")}},
        {"nothing matches", QStringLiteral("xyz"), derat, targets, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(namesOf(productOptions(stock, c.text, c.activity, c.targets)), c.expected) << c.name;
    }
}

TEST(ProductOptionsTest, QuantityIsRoundedToAWholeNumber)
{
    // Halves go away from zero: 12.5 gives 13 and -2.5 gives -3, where rounding to even would give
    // 12 and -2. -0.4 must read "0", without the minus sign that a rounded negative zero can keep.
    const std::pair<double, const char *> cases[] = {
        {12.6, "13"}, {12.4, "12"}, {12.5, "13"}, {0, "0"}, {-0.4, "0"}, {-2.5, "-3"}, {1500, "1500"},
    };
    for (const auto &[quantity, text] : cases) {
        EXPECT_EQ(roundedQuantityText(quantity), QString::fromLatin1(text)) << quantity;
    }
}

TEST(ProductOptionsTest, ModelTakesQmlValuesAndFollowsTheQuery)
{
    ProductOptionsModel model;
    // Connected before the first setter, so the change from no rows to two is counted as well.
    QSignalSpy count(&model, &ProductOptionsModel::countChanged);
    // The two maps spell their keys differently, camel case and snake case, and one quantity is
    // fractional while the other is an integer. Both must give a full item.
    model.setItems(QVariantList{
        QVariantMap{
            {"articleCode", "ALF"}, {"articleName", "Alfa"}, {"unit", "kg"}, {"quantityOnHand", 12.6}},
        QVariantMap{
            {"article_code", "ZET"}, {"article_name", "Zeta"}, {"unit", "g"}, {"quantity_on_hand", 3}},
    });
    // The invalid QVariant is the QML form of an article that has no target activity.
    model.setTargets(QVariantMap{{"ZET", "derattizzazione"}, {"ALF", QVariant()}});
    model.setActivity(QStringLiteral("derattizzazione"));
    model.setSelectedArticleCode(QStringLiteral("ALF"));
    // Stops the test if a row is missing, since rows 0 and 1 are read next.
    ASSERT_EQ(model.count(), 2);
    const auto value = [&](int row, ProductOptionsModel::Role role) {
        return model.data(model.index(row), role);
    };
    // ZET was given second and sorts after Alfa by name, so it can be first only through its
    // target.
    EXPECT_EQ(value(0, ProductOptionsModel::ArticleCodeRole).toString(), QStringLiteral("ZET"));
    EXPECT_TRUE(value(0, ProductOptionsModel::TargetedRole).toBool());
    EXPECT_FALSE(value(0, ProductOptionsModel::SelectedRole).toBool());
    // Row 1 is ALF: its 12.6 kg is shown as 13, with the unit in a role of its own.
    EXPECT_EQ(value(1, ProductOptionsModel::QuantityTextRole).toString(), QStringLiteral("13"));
    EXPECT_EQ(value(1, ProductOptionsModel::UnitRole).toString(), QStringLiteral("kg"));
    // The highlight follows the article code and not a row number: ALF was given first but now
    // stands in row 1.
    EXPECT_TRUE(value(1, ProductOptionsModel::SelectedRole).toBool());

    model.setQuery(QStringLiteral(" zet"));
    EXPECT_EQ(model.count(), 1);
    // Clearing the text shows every item again.
    model.setQuery(QString());
    EXPECT_EQ(model.count(), 2);
    // At least three changes of the count: 0 to 2 with the items, 2 to 1 with the query, and 1 to
    // 2 when it is cleared. Further signals are allowed.
    EXPECT_GE(count.count(), 3);

    // The typed forms of the view models give the same.
    model.setItems(
        QVariant::fromValue(QList<WarehouseStockItem>{stockItem(QStringLiteral("A"), QStringLiteral("b")),
                                                      stockItem(QStringLiteral("B"), QStringLiteral("a"))}));
    // The activity set earlier still holds. By name alone article B, called "a", would come first,
    // so A in row 0 proves that the typed map was read.
    model.setTargets(QVariant::fromValue(
        ArticleTargetActivityMap{{QStringLiteral("A"), TechnicianActivityType::derattizzazione}}));
    EXPECT_EQ(value(0, ProductOptionsModel::ArticleCodeRole).toString(), QStringLiteral("A"));
    // The way back to QML: an activity becomes its name, and an article without one keeps its key
    // with an invalid value instead of being dropped.
    EXPECT_EQ(
        ProductOptionsModel::targetsToVariant({{QStringLiteral("A"), TechnicianActivityType::antilarvale},
                                               {QStringLiteral("B"), std::nullopt}}),
        (QVariantMap{{"A", "antilarvale"}, {"B", QVariant()}}));
}

} // namespace
