// The catalogue of one office device for the articles screen's tests: the
// world of the master-data tests with helpers that name categories, add
// articles with or without a stock row and read an article back.
#pragma once

#include "master_data_world.h"

#include "features/office/presentation/providers/office_providers.h"

#include <optional>

struct ArticleRow {
    const char *code;
    const char *name;
    QString category;
    std::optional<double> stock = 50;
    double threshold = 10;
    double dose = 1;
    const char *ingredient = "";
};

// Creates the categories, in that order, through the repository.
inline void addCategories(MasterDataWorld &world, const QStringList &names)
{
    const auto repository = world.container.read(articleCategoryRepositoryProvider);
    for (const QString &name : names) {
        awaitTask(repository->create(MasterDataWorld::kCompany, name));
    }
}

// Creates the article with its stock row, then sets the row's quantity or
// removes the row (article.stock none).
inline void addArticle(MasterDataWorld &world, const ArticleRow &article)
{
    const QString code = QString::fromUtf8(article.code);
    awaitTask(world.container.read(articleRepositoryProvider)
                  ->create({.companyCode = MasterDataWorld::kCompany,
                            .code = code,
                            .name = QString::fromUtf8(article.name),
                            .category = article.category,
                            .unit = QStringLiteral("kg"),
                            .standardDose = article.dose,
                            .criticalStockThreshold = article.threshold,
                            .registrationNumber = QStringLiteral("PMC 19876"),
                            .activeIngredient = QString::fromUtf8(article.ingredient)}));
    const WarehouseStockItemsTable t;
    if (article.stock) {
        WarehouseStockItemsCompanion values;
        values.quantityOnHand = *article.stock;
        awaitTask(world.database()->update(values, t.articleCode.equals(code)));
    } else {
        awaitTask(world.database()->deleteWhere(t, t.articleCode.equals(code)));
    }
}

inline std::optional<ArticleCatalogItem> articleByCode(MasterDataWorld &world, const QString &code)
{
    const ArticleCatalogItemsTable t;
    return awaitTask(world.database()->select(t).where(t.code.equals(code)).getSingleOrNull());
}

inline QList<ArticleCategoryRow> categoryRows(MasterDataWorld &world)
{
    const ArticleCategoriesTable t;
    return awaitTask(world.database()->select(t).where(t.companyCode.equals(MasterDataWorld::kCompany)).get());
}
